#!/usr/bin/env bash
# The desktop file and the AppStream metainfo as the build made them from data/*.in and
# the catalogs: the desktop's own checks pass (any remark of desktop-file-validate, any
# error or warning of appstreamcli, and any other remark than the two named below fail),
# this version has a release entry with a description, and every catalog's language
# translates every text.
#
#   desktop_files_check.sh DESKTOP METAINFO VERSION DATE CODE...
set -euo pipefail
desktop=$1
metainfo=$2
version=$3
date=$4
shift 4
codes=("$@")
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$out" ] || fail "desktop-file-validate: $out"

# Accepted remarks: the id keeps its capital letter (it names the desktop file, the icons
# and the window's Wayland id), and <developer> is newer than this appstreamcli, which
# still reads <developer_name> beside it.
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate failed"
echo "$out"
remarks=$(echo "$out" | grep -E '^[EWIP]: ' |
  grep -vE '^P: [^ ]+ cid-contains-uppercase-letter |^I: [^ ]+ unknown-tag developer$' || true)
[ -z "$remarks" ] || fail "appstreamcli remarks: $remarks"

python3 - "$desktop" "$metainfo" "$version" "$date" "${codes[@]}" <<'PY' || fail "translations or release"
import sys
import xml.etree.ElementTree as ET

desktop, metainfo, version, date, *codes = sys.argv[1:]
LANG = "{http://www.w3.org/XML/1998/namespace}lang"
bad = []
keys = {}
for line in open(desktop, encoding="utf-8"):
    if "=" in line and not line.startswith("#"):
        k, v = line.rstrip("\n").split("=", 1)
        keys[k] = v
for code in codes:
    for key in ("GenericName", "Comment", "Keywords"):
        if not keys.get(f"{key}[{code}]"):
            bad.append(f"desktop file: no {key}[{code}]")
    if keys.get(f"Name[{code}]"):
        bad.append(f"desktop file: the product's name is translated into {code}")

root = ET.parse(metainfo).getroot()

def untranslated(parent, tag):
    return [e for e in parent.findall(tag) if LANG not in e.attrib]

def check(parent, tag, where):
    """Each text of the template has a sibling in every language."""
    english = untranslated(parent, tag)
    if not english:
        bad.append(f"metainfo: no {where}")
    for code in codes:
        n = len([e for e in parent.findall(tag) if e.get(LANG) == code])
        if n != len(english):
            bad.append(f"metainfo: {where}: {n} of {len(english)} in {code}")

check(root, "summary", "summary")
check(root.find("description"), "p", "description")
for shot in root.iter("screenshot"):
    check(shot, "caption", "screenshot caption")
if root.find("name").get(LANG) or len(root.findall("name")) != 1:
    bad.append("metainfo: the product's name is translated")
release = [r for r in root.iter("release") if r.get("version") == version]
if not release:
    bad.append(f"metainfo: no release {version}")
else:
    if release[0].get("date") != date:
        bad.append(f"metainfo: release {version} is dated {release[0].get('date')}, not {date}")
    d = release[0].find("description")
    if d is None:
        bad.append(f"metainfo: release {version} has no description")
    else:
        check(d, "p", f"release {version} description")
for e in bad:
    print(e, file=sys.stderr)
sys.exit(1 if bad else 0)
PY

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "desktop files valid and translated into ${codes[*]}"
