#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Tidewell.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-14-dev clang-format libgtest-dev libgmock-dev
          gettext python3 attr fd-find hyperfine coreutils findutils
          # bench.sh reads peak memory with /usr/bin/time, and times the trash against gio.
          time libglib2.0-bin
          qt6-base-dev libgl-dev xvfb xauth fonts-dejavu-core librsvg2-bin
          # Japanese interface texts need a font with their glyphs.
          fonts-ipafont-gothic
          # The notification test's private session bus; the review bench with an
          # accessibility client: the accessibility bus, and gdbus to wait for it.
          at-spi2-core dbus-daemon
          # Checks of the desktop file and the AppStream metainfo.
          desktop-file-utils appstream
          # The manual pages (groff, man) and the shell completion (the shells, and
          # bash-completion's loader) are checked too.
          groff-base man-db bash-completion zsh fish
          # The Debian package: dpkg-shlibdeps and dpkg-buildflags, and its checker.
          dpkg-dev lintian
          # The Windows build: MinGW-w64 cross compilers, GoogleTest sources, Wine 8.
          # (wine32 installs, but 32-bit programs need a kernel that runs i386 binaries.)
          g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools googletest
          wine wine64 file
          # The zips for Windows users: CPack packs them, build-zip.sh checks their lists.
          unzip)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
