#!/usr/bin/env bash
# Builds the Debian package: a Release build with Debian's hardening flags, installed to
# /usr and packed by CPack (binaries stripped, dependencies from dpkg-shlibdeps, the
# copyright file and changelog of data/debian/), then checked by lintian, which must
# report no error and no warning. Prints the package's path as its last line.
#
#   scripts/build-deb.sh [BUILD_DIR]      (default build/deb)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/deb}

# Debian's compiler and linker flags, all hardening features on.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTW_BUILD_TESTS=OFF -DTW_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" >&2
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >&2)
deb=$(echo "$build"/packages/tidewell_*.deb)
[ -f "$deb" ] || { echo "no package was made" >&2; exit 1; }

# Informational tags are shown; errors and warnings fail. The package is native (this
# repository is its upstream), and its programs live in /usr/lib/tidewell/ with the
# files they read beside them (see README, Installation).
lintian --info --display-info --fail-on error,warning "$deb" >&2
echo "$deb"
