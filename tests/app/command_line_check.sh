#!/usr/bin/env bash
# What both programs answer with no display at all: --help, -h, /? and --version on
# standard output with exit 0 (the argument after /f stays a path); and the desktop app,
# where no display can be reached, says so in one line and ends with its own exit code
# instead of Qt's abort: no DISPLAY or WAYLAND_DISPLAY, a display nobody serves, and, when
# Xvfb is installed, an X server that refuses the connection.
#
#   command_line_check.sh TIDEWELL TIDEWELL_CLI VERSION
set -euo pipefail
gui=$1
cli=$2
version=$3
no_display_rc=3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
tmp=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
mkdir -m 700 "$tmp/run"

# PROGRAM ARG...: run with a bare environment (no display of any kind) plus VAR=VALUE
# words in $extra; sets rc, out, err.
extra=()
run() {
  rc=0
  env -i PATH=/usr/bin:/bin HOME="$tmp" XDG_RUNTIME_DIR="$tmp/run" WINEPREFIX="$tmp/none" \
    ${ASAN_OPTIONS+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    ${TSAN_OPTIONS+TSAN_OPTIONS="$TSAN_OPTIONS"} "${extra[@]}" \
    timeout 60 "$@" >"$tmp/out" 2>"$tmp/err" || rc=$?
  out=$(cat "$tmp/out")
  err=$(cat "$tmp/err")
}

for program in "$gui" "$cli"; do
  name=$(basename "$program")
  for word in --help -h '/?'; do
    run "$program" "$word"
    [ "$rc" = 0 ] || fail "$name $word: exit $rc"
    [[ $out == "Usage: $name "* ]] || fail "$name $word: no usage on stdout: ${out:0:80}"
    [ -z "$err" ] || fail "$name $word wrote to stderr: $err"
  done
  run "$program" --version
  [ "$rc" = 0 ] || fail "$name --version: exit $rc"
  [ "$(head -1 "$tmp/out")" = "$name (Tidewell) $version" ] || fail "$name --version: $(head -1 "$tmp/out")"
  [ -z "$err" ] || fail "$name --version wrote to stderr: $err"
done
# The other arguments keep their meaning: /f takes the next word as its path.
run "$cli" /f --help
[ "$rc" = 2 ] || fail "tidewell-cli /f --help: exit $rc, want 2 (no command)"
run "$cli" /f x.dat preview --version
[ "$rc" = 0 ] && [[ $out == "tidewell-cli (Tidewell) "* ]] || fail "tidewell-cli ... --version: exit $rc"
run "$gui" /autorun --help
[ "$rc" = 0 ] && [[ $out == "Usage: tidewell "* ]] || fail "tidewell /autorun --help: exit $rc"

# NAME WANT: the last run ended for want of a display, in one line naming WANT.
expect_no_display() {
  [ "$rc" = "$no_display_rc" ] || fail "$1: exit $rc, want $no_display_rc"
  [ -z "$out" ] || fail "$1: wrote to stdout: $out"
  [ "$(wc -l <"$tmp/err")" = 1 ] || fail "$1: not one line on stderr: $err"
  [[ $err == "tidewell: "*"$2"*"; tidewell-cli works without a display" ]] || fail "$1: stderr: $err"
}
run "$gui"
expect_no_display "no display" "DISPLAY and WAYLAND_DISPLAY are not set"
run "$gui" /f --version
expect_no_display "/f --version is a path" "DISPLAY and WAYLAND_DISPLAY are not set"
# A display nobody serves: the highest number an X server would take.
extra=(DISPLAY=:65000)
run "$gui" /autorun
expect_no_display "DISPLAY=:65000" "DISPLAY=:65000"
extra=(WAYLAND_DISPLAY=nobody-here QT_QPA_PLATFORM=wayland)
run "$gui"
expect_no_display "WAYLAND_DISPLAY=nobody-here" "WAYLAND_DISPLAY=nobody-here"

# An X server that refuses us: it wants a cookie we do not have.
if command -v Xvfb >/dev/null && command -v xauth >/dev/null; then
  xauth -q -f "$tmp/server.auth" add :0 . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" 2>/dev/null
  : >"$tmp/client.auth"
  exec 3>"$tmp/displayfd"
  Xvfb -displayfd 3 -auth "$tmp/server.auth" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 100); do
    [ -s "$tmp/displayfd" ] && break
    sleep 0.1
  done
  n=$(tr -d '\n' <"$tmp/displayfd")
  if [ -n "$n" ]; then
    extra=(DISPLAY=":$n" XAUTHORITY="$tmp/client.auth")
    run "$gui"
    expect_no_display "an X server that refuses" "DISPLAY=:$n"
  else
    fail "Xvfb did not start"
  fi
else
  echo "note: no Xvfb here; an X server that refuses is not checked" >&2
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "command line checks passed"
