#!/usr/bin/env bash
# Builds the Debian package (scripts/build-deb.sh), installs it with dpkg, checks the
# installed programs, manual page and shell completion from /usr, and removes it again,
# leaving the machine as it was. Needs root, as CI is.
#
#   scripts/test-deb.sh [BUILD_DIR]       (default build/deb)
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" = 0 ] || { echo "test-deb.sh installs a package: run it as root" >&2; exit 1; }
if dpkg-query -W tidewell >/dev/null 2>&1; then
  echo "a tidewell package is installed already; not touching it" >&2
  exit 1
fi

deb=$(bash scripts/build-deb.sh "$@" | tail -1)
version=$(dpkg-deb -f "$deb" Version)
echo "== installing $deb"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
tmp=$(mktemp -d)
removed=0
cleanup() {
  [ "$removed" = 1 ] || dpkg -P tidewell >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
# Its libraries are those the build used, so dpkg alone installs it.
dpkg -i "$deb" >/dev/null || { echo "FAIL: dpkg -i $deb" >&2; exit 1; }

for p in tidewell tidewell-cli; do
  [ "$(command -v $p)" = /usr/bin/$p ] || fail "$p is not /usr/bin/$p"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/$p --version 2>&1) || fail "/usr/bin/$p --version: exit $?"
  [ "$(head -1 <<<"$out")" = "$p (Tidewell) $version" ] || fail "/usr/bin/$p --version: $out"
  out=$(MANWIDTH=80 man -P cat $p 2>&1) || fail "man $p: exit $?"
  grep -q "^NAME" <<<"$out" || fail "man $p shows no page: ${out:0:200}"
done
# bash-completion's loader finds the installed completion.
got=$(bash --norc --noprofile -c \
  'source /usr/share/bash-completion/bash_completion && _completion_loader tidewell-cli
   complete -p tidewell-cli && COMP_WORDS=(tidewell-cli "") COMP_CWORD=1 && _tidewell_cli &&
   echo "${COMPREPLY[*]}"' 2>&1) || fail "bash completion: $got"
[ "$got" = "complete -F _tidewell_cli tidewell-cli
preview clean settings systems /f --json --system --all-systems --help --version" ] ||
  fail "bash completion offers: $got"
# The installed console front end on the sample system, as a user would start it.
bash scripts/make-sample-system.sh "$tmp/sys" >/dev/null
out=$(HOME=$tmp/home XDG_CONFIG_HOME= WINEPREFIX=$tmp/sys tidewell-cli preview 2>&1) ||
  fail "tidewell-cli preview: $out"
grep -q 'entries, ' <<<"$out" || fail "tidewell-cli preview shows no summary"
# The desktop app without a display says so and exits 3.
rc=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME=$tmp/home tidewell 2>&1) || rc=$?
[ "$rc" = 3 ] || fail "tidewell with no display: exit $rc: $out"

echo "== removing"
dpkg -P tidewell >/dev/null
removed=1
for path in /usr/bin/tidewell /usr/bin/tidewell-cli /usr/lib/tidewell /usr/share/doc/tidewell \
  /usr/share/man/man1/tidewell.1.gz /usr/share/bash-completion/completions/tidewell-cli; do
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "$path is left after dpkg -P"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "Debian package $deb installs, works and removes cleanly"
