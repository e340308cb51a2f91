#!/usr/bin/env bash
# The README's screenshots: builds the program, lays out a sample Windows system in a
# fresh temporary folder, and runs the screenshot tool under Xvfb, which walks through a
# run (review declined, then a run confirmed to the report) and saves each window as the
# X server shows it into docs/screenshots/. Then the same for the Windows program
# (tidewell.exe, cross-built with MinGW) under Wine in a virtual desktop of its own, in
# English and Japanese: docs/screenshots/win-*.png. Your own files and trash are never
# touched.
#
#   scripts/screenshots.sh [--linux-only | --windows-only]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
linux=1
windows=1
case "${1:-}" in
  --linux-only) windows=0 ;;
  --windows-only) linux=0 ;;
  "") ;;
  *) echo "usage: $0 [--linux-only | --windows-only]" >&2; exit 2 ;;
esac

build=${BUILD_DIR:-build/release}
if [ $linux = 1 ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target tw_screenshots tidewell-cli tw_catalogs -j 2
fi

sample=$(mktemp -d "${TMPDIR:-/tmp}/tidewell-shots.XXXXXX")
trap 'rm -rf "$sample"' EXIT
bash scripts/make-sample-system.sh "$sample" >/dev/null
# Two more systems for the chooser: a game's Proton prefix in the Steam library of the
# sample's home, and a bottle that is no prefix (listed greyed with why).
steam="$sample/home/.local/share/Steam/steamapps"
pfx="$steam/compatdata/620/pfx"
mkdir -p "$pfx/dosdevices" "$pfx/drive_c/windows" "$pfx/drive_c/users/steamuser"
ln -s ../drive_c "$pfx/dosdevices/c:"
: >"$pfx/system.reg"
: >"$pfx/user.reg"
printf '"AppState"\n{\n\t"appid"\t\t"620"\n\t"name"\t\t"Portal 2"\n}\n' >"$steam/appmanifest_620.acf"
# Something for a run over every system to find in the game's prefix.
mkdir -p "$pfx/drive_c/Program Files/Portal 2/bin"
head -c 180000 /dev/zero >"$pfx/drive_c/Program Files/Portal 2/bin/crash_0612.dmp"
head -c 4096 /dev/zero >"$pfx/drive_c/Program Files/Portal 2/bin/shadercache.tmp"
mkdir -p "$sample/home/.local/share/bottles/bottles/Old"
printf 'Name: Old games\n' >"$sample/home/.local/share/bottles/bottles/Old/bottle.yml"
export WINEPREFIX="$sample" HOME="$sample/home" XDG_DATA_HOME="$sample/home/.local/share"
export USER=tester
mkdir -m 700 "$sample/run"
export XDG_RUNTIME_DIR="$sample/run"
settings="$sample/system.dat"

out=docs/screenshots
mkdir -p "$out"
if [ $linux = 1 ]; then
  # The settings as a first start writes them, the review on.
  "$build/bin/tidewell-cli" /f "$settings" settings >/dev/null
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
    "$build/bin/tw_screenshots" "$out" "$settings"
fi

if [ $windows = 1 ]; then
  win=${WIN_BUILD_DIR:-build/mingw64}
  cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DTW_BUILD_GUI=OFF \
    -DTW_BUILD_BENCH=OFF >/dev/null
  cmake --build "$win" --target tidewell tidewell-cli tw_winshots tw_branding tw_catalogs -j 2
  # A sample of its own: the Linux tour's confirmed run deleted what the first one held.
  wsample=$(mktemp -d "${TMPDIR:-/tmp}/tidewell-winshots.XXXXXX")
  trap 'rm -rf "$sample" "$wsample"' EXIT
  bash scripts/make-sample-system.sh "$wsample" >/dev/null
  export WINEPREFIX="$wsample" HOME="$wsample/home" XDG_DATA_HOME="$wsample/home/.local/share"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  rm -f "$wsample/.update-timestamp"  # "disable" would stop wineboot
  wineboot -u >/dev/null 2>&1
  wineserver -w
  tw=$wsample/zroot/tw
  mkdir -p "$tw" "$wsample/zroot/shots"
  cp -r "$win"/bin/{tidewell.exe,tidewell-cli.exe,tw_winshots.exe,lamecore.dll,logo.png,locale} "$tw/"
  # Fresh settings of a first start, whatever the Linux tour changed, in English; and in
  # Japanese.
  wine 'Z:\tw\tidewell-cli.exe' /f 'Z:\tw\system.dat' settings >/dev/null
  sed -i 's/ Language="[^"]*"/ Language="en"/' "$tw/system.dat"
  sed 's/ Language="en"/ Language="ja"/' "$tw/system.dat" >"$tw/ja.dat"
  grep -q 'Language="ja"' "$tw/ja.dat"
  # Wine's virtual desktop draws the frames and captions (there is no window manager).
  # For the Japanese pictures only: Wine draws menu bars and captions in Tahoma, which has
  # no Japanese letters (they show as boxes); IPAGothic (fonts-ipafont-gothic) stands in
  # for it as a font link, which takes over its Latin letters too.
  xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
    wine explorer /desktop=shots,900x700 "Z:\\tw\\tw_winshots.exe" "Z:\\shots" "Z:\\tw\\system.dat" "" all &&
    for face in Tahoma "Tahoma Bold"; do
      wine reg add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink" \
        /v "$face" /t REG_MULTI_SZ /d "ipag.ttf,IPAGothic" /f >/dev/null 2>&1
    done &&
    wine explorer /desktop=shots,900x700 "Z:\\tw\\tw_winshots.exe" "Z:\\shots" "Z:\\tw\\ja.dat" -ja some'
  wineserver -k 2>/dev/null || true
  cp "$wsample"/zroot/shots/win-*.png "$out/"
fi
ls -l "$out"
