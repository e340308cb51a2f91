#!/usr/bin/env bash
# tidewell-cli on a prefix that Wine itself made (wineboot --init), as a new user would
# meet one: Z: leads to the host's root and is never searched, not even when the
# settings tick it; each junk file is listed once whichever steps reach it; what a clean
# reports as freed is what left the disk; a file that stays says why; a settings file
# that cannot be read is neither used nor written over.
#
#   wine_prefix_check.sh PATH/TO/tidewell-cli
set -euo pipefail
CLI=$1
command -v wineboot >/dev/null || { echo "wineboot is missing: skipped"; exit 77; }
tmp=$(mktemp -d)
cleanup() {
  WINEPREFIX=$tmp/pfx wineserver -k 2>/dev/null || true
  [ -n "${holder:-}" ] && kill "$holder" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
mkdir -p "$tmp/home"
export HOME=$tmp/home
export XDG_DATA_HOME=$tmp/home/.local/share XDG_CONFIG_HOME=$tmp/home/.config
export WINEPREFIX=$tmp/pfx USER=tester LANG=C LC_ALL=C DISPLAY= WAYLAND_DISPLAY=
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A first start of Wine on a machine has been seen to fail once; try again once.
wineboot --init >/dev/null 2>&1 || wineboot --init >/dev/null 2>&1
wineserver -w
[ "$(readlink "$WINEPREFIX/dosdevices/z:")" = / ] || fail "Wine made no z: -> / here"

C=$WINEPREFIX/drive_c
mkdir -p "$C/users/tester/Temp" "$C/busy"
for i in 1 2 3; do
  head -c $((1000 * i)) /dev/zero >"$C/users/tester/Temp/junk$i.tmp"  # Temp: two steps reach it
  head -c $((100 * i)) /dev/zero >"$C/windows/temp/wer$i.tmp"      # "temp" and "Temp"
  printf x >"$C/busy/b$i.tmp"
done
cfg=$tmp/system.dat
"$CLI" /f "$cfg" settings >/dev/null

# Z: exists, is not ticked, and a settings file that ticks it does not make it searched.
grep -q '<Drive>Z</Drive>' "$cfg" && fail "Z: is ticked by default"
sed 's|<Drive>C</Drive>|<Drive>C</Drive><Drive>Z</Drive>|' "$cfg" >"$tmp/z.dat"
timeout 300 "$CLI" /f "$tmp/z.dat" preview --json >"$tmp/preview.json" 2>"$tmp/err" ||
  fail "preview: exit code $?"
python3 - "$tmp/preview.json" "$WINEPREFIX" <<'PY' || fail "preview"
import json, os, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
entries = [r for r in rows if "path" in r and not r.get("skipped") and not r.get("summary")]
bad = []
skips = [r for r in rows if r.get("skipped") and r.get("drive") == "Z"]
if len(skips) != 1 or skips[0]["host"] != "/": bad.append("Z: not reported as refused: %r" % skips)
for e in entries:
    if not e["path"].upper().startswith("C:\\"): bad.append("outside the prefix: " + e["path"])
low = [e["path"].lower() for e in entries]
if len(low) != len(set(low)): bad.append("a path listed twice: %r" % sorted(low))
for n in ("junk1.tmp", "wer1.tmp", "b1.tmp"):
    if sum(1 for p in low if p.endswith("\\" + n)) != 1: bad.append("not listed once: " + n)
if bad:
    print("\n".join(bad), file=sys.stderr)
    sys.exit(1)
PY

# A full run: what it says it freed is what left the disk; locked files stay with why.
python3 -c '
import fcntl, sys, time
held = [open(p) for p in sys.argv[2:]]
for f in held: fcntl.flock(f, fcntl.LOCK_EX)
open(sys.argv[1], "w").close()
time.sleep(300)' "$tmp/locked" "$C"/busy/b{1,2,3}.tmp &
holder=$!
for _ in $(seq 200); do [ -e "$tmp/locked" ] && break; sleep 0.05; done
before=$(du -sb --apparent-size "$C" | cut -f1)
rc=0
"$CLI" /f "$cfg" clean --json >"$tmp/clean.json" 2>"$tmp/err" || rc=$?
[ "$rc" = 5 ] || fail "clean with locked files: exit code $rc, wanted 5"
after=$(du -sb --apparent-size "$C" | cut -f1)
python3 - "$tmp/clean.json" "$((before - after))" <<'PY' || fail "clean totals"
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
summary = rows[-1]
gone = int(sys.argv[2])
files = [r for r in rows[:-1] if r.get("kind") == "File"]
bad = []
# Folders count as 0 in the list but take their own blocks on disk: files only.
freed = sum(r["size"] for r in files if r["deleted"])
if summary["freed"] != sum(r["size"] for r in rows[:-1] if r["deleted"]): bad.append("summary freed")
if freed != gone and abs(freed - gone) > 4096 * sum(1 for r in rows[:-1] if r["kind"] != "File" and r["deleted"]):
    bad.append("reported %d bytes freed, %d left the disk" % (freed, gone))
busy = [r for r in rows[:-1] if "\\busy\\" in r.get("path", "")]
if len(busy) != 3 or any(r["deleted"] or r.get("reason") != "in-use" for r in busy):
    bad.append("locked files: %r" % busy)
if summary["failed"] != 3: bad.append("summary failed: %r" % summary)
if bad:
    print("\n".join(bad), file=sys.stderr)
    sys.exit(1)
PY
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
holder=

# A settings file that is there but cannot be read is neither used nor replaced.
mkdir "$tmp/folder.dat"
rc=0
"$CLI" /f "$tmp/folder.dat" settings >/dev/null 2>"$tmp/err" || rc=$?
[ "$rc" = 6 ] || fail "unreadable settings: exit code $rc, wanted 6"
[ -d "$tmp/folder.dat" ] || fail "unreadable settings replaced"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "wine prefix check: all passed"
