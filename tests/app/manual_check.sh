#!/usr/bin/env bash
# The manual pages: groff (and man, as lintian runs it) has nothing to say about them, and
# each names every command and option that the program's --help lists, with the same
# exit codes as --help and the README's table for that program.
#
#   manual_check.sh MAN_DIR README PROGRAM...
set -euo pipefail
mandir=$1
readme=$2
shift 2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

for program in "$@"; do
  name=$(basename "$program")
  page=$mandir/$name.1
  [ -f "$page" ] || { fail "no manual page $page"; continue; }
  out=$(groff -ww -z -t -man -Tutf8 "$page" 2>&1) || fail "$name.1: groff failed"
  [ -z "$out" ] || fail "$name.1: groff: $out"
  if command -v man >/dev/null; then
    out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
      fail "$name.1: man failed"
    [ -z "$out" ] || fail "$name.1: man: $out"
  fi

  help=$("$program" --help) || { fail "$name --help: exit $?"; continue; }
  python3 "$(dirname "$0")/manual_check.py" "$name" "$page" "$readme" <<<"$help" || fail "$name: the manual or the README differs from --help"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "manual pages checked: $*"
