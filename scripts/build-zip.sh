#!/usr/bin/env bash
# The package for Windows users: cross-builds tidewell.exe and tidewell-cli.exe with
# MinGW-w64 for x86_64 and i686 and packs each program folder (the programs, the branding
# file, the logo, the catalogs, the licence) into a zip with CPack, in build/packages/.
#
#   scripts/build-zip.sh [x86_64] [i686]      (both without an argument)
set -euo pipefail
cd "$(dirname "$0")/.."
arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(x86_64 i686)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
mkdir -p build/packages
for arch in "${arches[@]}"; do
  dir=build/zip-$arch
  # Optimised, and warnings stay warnings: GCC 12 reports false -Wrestrict overlaps inside
  # the standard library at -O3 (the checked builds are the unoptimised ones).
  cmake -S . -B "$dir" -G Ninja --no-warn-unused-cli -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE="${TW_ZIP_BUILD_TYPE-Release}" -DTW_WERROR=OFF -DTW_BUILD_GUI=OFF \
    -DTW_BUILD_BENCH=OFF -DTW_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
  (cd "$dir" && cpack -G ZIP >/dev/null)
  zip=$(ls "$dir"/packages/tidewell-*-windows-"$arch".zip)
  # Everything the programs read beside themselves is in it.
  listing=$(unzip -Z1 "$zip")
  for f in tidewell.exe tidewell-cli.exe lamecore.dll logo.png LICENSE.txt \
    locale/ja/LC_MESSAGES/default.mo; do
    grep -q "/$f\$" <<<"$listing" || { echo "$zip lacks $f" >&2; exit 1; }
  done
  cp "$zip" build/packages/
  echo "build/packages/$(basename "$zip")"
done
