#!/usr/bin/env bash
# End-to-end test of tidewell-cli over several Windows systems, on a fixture home that
# holds a Wine prefix (~/.wine), two Proton prefixes in two Steam libraries (the second
# one outside the home, listed by libraryfolders.vdf), a Lutris prefix and a bottle,
# each a sample system made by scripts/make-sample-system.sh:
#   "systems" lists all five with their names, and reports hostile ones with a reason;
#   "--all-systems preview" totals them, each system's part as "--system" gives it;
#   the Proton prefixes' profile (steamuser) is found;
#   a drive of one prefix that leads into another is not searched;
#   "--all-systems clean" leaves everything outside the prefixes' drives as it was.
#
#   cli_systems_end_to_end.sh PATH/TO/tidewell-cli SOURCE_DIR
set -euo pipefail

CLI=$1
SRC=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect_rc() {
  local want=$1 got=0
  shift
  "$@" >"$tmp/out" 2>"$tmp/err" || got=$?
  if [ "$got" != "$want" ]; then
    fail "exit code $got, wanted $want: $*"
    sed 's/^/  stderr: /' "$tmp/err" >&2
  fi
}

home=$tmp/home
mkdir -p "$home"
sample() { bash "$SRC/scripts/make-sample-system.sh" "$1"; }
# A Proton prefix's user is steamuser, whatever the Unix user is called.
protonize() {
  mv "$1/drive_c/users/tester" "$1/drive_c/users/steamuser"
  sed -i 's/users\\\\tester/users\\\\steamuser/g' "$1/user.reg"
  printf '\n[Volatile Environment] 1700000000\n"USERNAME"="steamuser"\n' >>"$1/user.reg"
}

# ~/.wine
wine=$home/.wine
sample "$wine"
# Steam: the library in the home (also reached as ~/.steam/steam), and one on "another disk".
steam=$home/.local/share/Steam
lib2=$tmp/disk/SteamLibrary
mkdir -p "$steam/steamapps/compatdata/220" "$lib2/steamapps/compatdata/400" "$home/.steam"
ln -s ../.local/share/Steam "$home/.steam/steam"
sample "$steam/steamapps/compatdata/220/pfx"
protonize "$steam/steamapps/compatdata/220/pfx"
sample "$lib2/steamapps/compatdata/400/pfx"
protonize "$lib2/steamapps/compatdata/400/pfx"
cat >"$steam/steamapps/libraryfolders.vdf" <<EOF
"libraryfolders"
{
	"0"
	{
		"path"		"$steam"
		"label"		""
		"apps"
		{
			"220"		"1"
		}
	}
	"1"
	{
		"path"		"$lib2"
		"apps"
		{
			"400"		"1"
		}
	}
}
EOF
printf '"AppState"\n{\n\t"appid"\t\t"220"\n\t"name"\t\t"Half-Life 2"\n}\n' \
  >"$steam/steamapps/appmanifest_220.acf"
printf '"AppState"\n{\n\t"appid"\t\t"400"\n\t"name"\t\t"Portal"\n}\n' \
  >"$lib2/steamapps/appmanifest_400.acf"
# Lutris
lutris=$home/Games/the-witcher-3
sample "$lutris"
mkdir -p "$home/.config/lutris/games"
cat >"$home/.config/lutris/games/the-witcher-3-1612345678.yml" <<EOF
game:
  exe: $lutris/drive_c/witcher3.exe
  prefix: $lutris
system: {}
wine:
  version: lutris-7.2-2-x86_64
EOF
# Bottles
bottle=$home/.local/share/bottles/bottles/Gaming
sample "$bottle"
printf 'Name: My Bottle\nPath: Gaming\nRunner: soda-7.0-9\n' >"$bottle/bottle.yml"
# A drive of ~/.wine that leads into the Lutris prefix: another system's, never searched.
ln -s "$lutris/drive_c" "$wine/dosdevices/e:"

export HOME=$home USER=tester LANG=C LC_ALL=C
export XDG_DATA_HOME=$home/.local/share
unset WINEPREFIX
cfg=$tmp/system.dat
"$CLI" /f "$cfg" settings >/dev/null
sed -i 's|<Drive>C</Drive>|<Drive>C</Drive><Drive>E</Drive>|' "$cfg"
grep -q '<Drive>E</Drive>' "$cfg" || fail "could not tick drive E in the settings"

real() { (cd "$1" && pwd -P); }
declare -A want=(
  ["$(real "$wine")"]="wine Wine"
  ["$(real "$steam")/steamapps/compatdata/220/pfx"]="steam Half-Life 2"
  ["$(real "$lib2")/steamapps/compatdata/400/pfx"]="steam Portal"
  ["$(real "$lutris")"]="lutris the-witcher-3"
  ["$(real "$bottle")"]="bottles My Bottle"
)
for p in "${!want[@]}"; do echo "$p=${want[$p]}"; done >"$tmp/want"

# --- systems: all five, with their names
expect_rc 0 "$CLI" systems --json
cp "$tmp/out" "$tmp/systems.json"
python3 - "$tmp/systems.json" "$tmp/want" <<'EOF' || fail "systems --json"
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
want = dict(l.rstrip("\n").split("=", 1) for l in open(sys.argv[2], encoding="utf-8"))
systems = [r for r in rows if "name" in r]
got = {r["path"]: "%s %s" % (r["source"], r["name"]) for r in systems}
assert got == want, (got, want)
assert all(r["usable"] for r in systems), systems
assert not [r for r in rows if r.get("note")], rows
assert rows[-1] == {"summary": True, "command": "systems", "systems": 5, "usable": 5}, rows[-1]
EOF
expect_rc 0 "$CLI" systems
for name in Wine "Half-Life 2" Portal the-witcher-3 "My Bottle"; do
  grep -qF "$name" "$tmp/out" || fail "systems does not name $name"
done
grep -q '^5 systems found, 5 can be cleaned' "$tmp/out" || fail "systems total: $(tail -1 "$tmp/out")"

# --- --all-systems preview: per system as --system gives it, and a total
expect_rc 0 "$CLI" /f "$cfg" --all-systems preview --json
cp "$tmp/out" "$tmp/all.json"
mkdir "$tmp/single"
i=0
for p in "${!want[@]}"; do
  i=$((i + 1))
  expect_rc 0 "$CLI" /f "$cfg" --system "$p" preview --json
  cp "$tmp/out" "$tmp/single/$i.json"
  printf '%s' "$p" >"$tmp/single/$i.path"
done
python3 - "$tmp/all.json" "$tmp/single" "$tmp/want" <<'EOF' || fail "--all-systems preview --json"
import glob, json, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
singles = []
for f in glob.glob(sys.argv[2] + "/*.json"):
    path = open(f[:-5] + ".path", encoding="utf-8").read()
    for l in open(f, encoding="utf-8"):
        r = json.loads(l)
        if "kind" in r:
            r["system"] = path
            singles.append(r)
want = dict(l.rstrip("\n").split("=", 1) for l in open(sys.argv[3], encoding="utf-8"))
entries = [r for r in rows if "kind" in r]
sums = [r for r in rows if r.get("summary")]
total = rows[-1]
assert total.get("total") and total["systems"] == 5, total
assert sorted(s["system"] for s in sums) == sorted(want), sums
for s in sums:
    mine = [e for e in entries if e["system"] == s["system"]]
    assert s["entries"] == len(mine) > 0, (s, len(mine))
    assert s["size"] == sum(e["size"] for e in mine), s
    assert "%s %s" % (s["source"], s["name"]) == want[s["system"]], s
assert total["entries"] == len(entries) == sum(s["entries"] for s in sums), total
assert total["size"] == sum(e["size"] for e in entries), total
key = lambda e: (e["system"], e["path"], e["group_id"], e["size"])
assert sorted(map(key, entries)) == sorted(map(key, singles)), "all-systems differs from --system"
# Drive E: of ~/.wine leads into the Lutris prefix: not searched.
assert not [e for e in entries if e["path"].upper().startswith("E:")], "drive E searched"
# The Proton prefixes' profile is steamuser's.
for s in sums:
    mine = [e for e in entries if e["system"] == s["system"]]
    temp = [e for e in mine if e["group"] == "Temporary directory"]
    user = "steamuser" if s["source"] == "steam" else "tester"
    assert temp and all(e["path"].startswith("C:\\users\\%s\\Temp\\" % user) or
                        e["path"].startswith("C:\\windows\\") for e in temp), (s["name"], temp[:3])
EOF
expect_rc 0 "$CLI" /f "$cfg" --all-systems preview
grep -q '^== Half-Life 2 (Steam): ' "$tmp/out" || fail "no heading for Half-Life 2"
grep -q '^Total over 5 systems: [0-9]* entries' "$tmp/out" || fail "no total: $(tail -1 "$tmp/out")"

# --- WINEPREFIX keeps working as before. Without the other systems known, its run also
# searches drive E (into the Lutris prefix); on C: it finds what --system finds.
WINEPREFIX=$wine expect_rc 0 "$CLI" /f "$cfg" preview --json
grep '"kind"' "$tmp/out" | grep -v '"path":"E:' | sort >"$tmp/c.wineprefix"
expect_rc 0 "$CLI" /f "$cfg" --system "$wine" preview --json
grep '"kind"' "$tmp/out" | sort >"$tmp/c.system"
[ -s "$tmp/c.system" ] || fail "--system found nothing"
cmp -s "$tmp/c.wineprefix" "$tmp/c.system" || fail "WINEPREFIX and --system differ on C:"

# --- hostile and unusable systems are reported, never used
ln -s / "$home/.local/share/bottles/bottles/rootlink"
mkdir -p "$home/.local/share/bottles/bottles/empty"
mkdir -p "$home/.var/app/com.valvesoftware.Steam/data/Steam/steamapps"
head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' ' ' \
  >"$home/.var/app/com.valvesoftware.Steam/data/Steam/steamapps/libraryfolders.vdf"
expect_rc 0 "$CLI" systems --json
python3 - "$tmp/out" <<'EOF' || fail "hostile systems"
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
by = {r["path"].rsplit("/", 1)[-1]: r for r in rows if "name" in r}
assert by["rootlink"]["usable"] is False and by["rootlink"]["reason"] == "link-outside-home", by["rootlink"]
assert by["empty"]["usable"] is False and by["empty"]["reason"] == "not-prefix", by["empty"]
notes = [r for r in rows if r.get("note")]
assert [n["reason"] for n in notes] == ["too-large"], notes
assert notes[0]["path"].endswith("data/Steam/steamapps/libraryfolders.vdf"), notes
assert rows[-1]["usable"] == 5 and rows[-1]["systems"] == 7, rows[-1]
EOF
expect_rc 3 "$CLI" /f "$cfg" --system "$home/.local/share/bottles/bottles/rootlink" preview
grep -q 'leads out of your home folder' "$tmp/err" || fail "rootlink: $(cat "$tmp/err")"
expect_rc 3 "$CLI" /f "$cfg" --system "$tmp/nothing" preview
grep -q 'does not exist' "$tmp/err" || fail "missing system: $(cat "$tmp/err")"
expect_rc 2 "$CLI" /f "$cfg" --all-systems settings

# --- --all-systems clean: the junk goes, nothing outside the drives changes
snapshot() {
  (cd "$tmp" && find . -path ./snap -prune -o -path ./out -prune -o -path ./err -prune -o \
    -path '*/drive_c' -prune -o -path ./home/.local/share/Trash -prune -o \
    -printf '%p %y %s %i %m %T@\n' | sort)
}
mkdir "$tmp/snap"
snapshot >"$tmp/snap/before"
expect_rc 0 "$CLI" /f "$cfg" --all-systems clean --json
cp "$tmp/out" "$tmp/snap/clean.json"
python3 - "$tmp/snap/clean.json" <<'EOF' || fail "--all-systems clean --json"
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
total = rows[-1]
assert total.get("total") and total["systems"] == 5 and total["deleted"] > 0, total
skipped = [r for r in rows if r.get("system_skipped")]
assert sorted(r["reason"] for r in skipped) == ["link-outside-home", "not-prefix"], skipped
EOF
snapshot >"$tmp/snap/after"
diff "$tmp/snap/before" "$tmp/snap/after" >"$tmp/snap/diff" ||
  fail "clean changed things outside the drives: $(head -5 "$tmp/snap/diff")"
# Each system lost its junk: what a preview finds now is less than before, in every one.
expect_rc 0 "$CLI" /f "$cfg" --all-systems preview --json
python3 - "$tmp/all.json" "$tmp/out" <<'EOF' || fail "preview after clean"
import json, sys
def parts(f):
    return {r["system"]: r["entries"] for r in map(json.loads, open(f, encoding="utf-8"))
            if r.get("summary")}
before, after = parts(sys.argv[1]), parts(sys.argv[2])
assert before.keys() == after.keys() and all(after[s] < before[s] for s in before), (before, after)
EOF

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "cli_systems_end_to_end: all checks passed"
