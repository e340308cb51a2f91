#!/usr/bin/env bash
# The Found files review with an accessibility client attached, against the same without:
# bench_dialogs --steps (open, sort, tick, filter, Next) under Xvfb on a private session
# bus, first with the accessibility bridge off, then with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1,
# at-spi2-core's bus running and bench_a11y_listener taking every event as a screen reader
# would, then the same with a client that lists the whole tree at each event (--walk).
# Prints the medians and the ratios on/off. Called by scripts/bench.sh --dialogs-only.
#
#   scripts/bench-a11y.sh BIN_DIR ENTRIES RUNS OUT_DIR
set -euo pipefail

if [ "${1:-}" = --inside ]; then
  shift
  bin=$1 entries=$2 runs=$3 out=$4
  /usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
  launcher=$!
  trap 'kill $launcher 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
      --method org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
    sleep 0.1
  done
  steps() { "$bin/bench_dialogs" --steps --entries "$entries" --runs "$runs" 2>/dev/null | awk '$1 == "step" { print $2, $3 }'; }
  steps >"$out/a11y-off.txt"
  for mode in reader walker; do
    args=()
    [ $mode = walker ] && args=(--walk)
    "$bin/bench_a11y_listener" "${args[@]}" >"$out/a11y-$mode-listener.txt" 2>/dev/null &
    listener=$!
    for _ in $(seq 100); do grep -q ready "$out/a11y-$mode-listener.txt" && break; sleep 0.1; done
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 steps >"$out/a11y-$mode.txt"
    kill -TERM $listener
    wait $listener || true
  done
  exit 0
fi

bin=$1 entries=$2 runs=$3 out=$4
mkdir -p "$out"
# A runtime folder of its own, so that the accessibility bus is this run's alone.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR=$runtime xvfb-run -a -s "-screen 0 1280x1024x24" \
  dbus-run-session -- bash "$0" --inside "$bin" "$entries" "$runs" "$out" >/dev/null 2>&1

echo "== Found files review with an accessibility client, $entries entries, median of $runs runs (ms)"
printf '%-8s %10s %10s %10s %10s %10s\n' step off reader on/off walker on/off
while read -r step off; do
  reader=$(awk -v s="$step" '$1 == s { print $2 }' "$out/a11y-reader.txt")
  walker=$(awk -v s="$step" '$1 == s { print $2 }' "$out/a11y-walker.txt")
  r=$(awk -v a="$reader" -v b="$off" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  w=$(awk -v a="$walker" -v b="$off" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-8s %10s %10s %10s %10s %10s\n' "$step" "$off" "$reader" "$r" "$walker" "$w"
done <"$out/a11y-off.txt"
for mode in reader walker; do
  echo "listener ($mode): $(grep -v ready "$out/a11y-$mode-listener.txt" || true)"
done
echo "target: sort, tick and next with the reader attached within 3x of off"
