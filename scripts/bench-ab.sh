#!/usr/bin/env bash
# The finder's walk, one build against another, in the same hyperfine run: the names-only
# floor, then each build's bench_scan with the synchronous status and without it, on the
# benchmark tree on tmpfs and on disk. First a gate: both builds and the floor report the
# same hits with the same sizes. With --cold, only the tree on disk, with the page cache
# dropped before each run (as root).
#
#   scripts/bench-ab.sh [--cold] OLD_BIN_DIR NEW_BIN_DIR   (each a Release build's bin/ folder)
#
# Environment: RUNS (15; 7 with --cold), TW_BENCH_TMPFS (/dev/shm/tw-ab), TW_BENCH_DISK
# (/var/tmp/tw-ab).
set -euo pipefail
cold=0
if [ "${1:-}" = --cold ]; then
  cold=1
  shift
fi
[ $# -eq 2 ] || { echo "usage: $0 [--cold] OLD_BIN_DIR NEW_BIN_DIR" >&2; exit 2; }
OLD=$(cd "$1" && pwd) NEW=$(cd "$2" && pwd)
trees=("${TW_BENCH_TMPFS:-/dev/shm/tw-ab}" "${TW_BENCH_DISK:-/var/tmp/tw-ab}")
timing=(--warmup 3)
runs=${RUNS:-15}
if [ "$cold" = 1 ]; then
  if [ "$(id -u)" != 0 ] || ! [ -w /proc/sys/vm/drop_caches ]; then
    echo "--cold needs root, to drop the page cache" >&2
    exit 2
  fi
  trees=("${TW_BENCH_DISK:-/var/tmp/tw-ab}")
  timing=(--prepare "sh -c 'sync; echo 3 > /proc/sys/vm/drop_caches'")
  runs=${RUNS:-7}
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for where in "${trees[@]}"; do
  root=$where/tree-20000-200000
  if [ ! -f "$root.expected" ]; then
    rm -rf "$root" "$root.expected" "$root.masks"
    mkdir -p "$where"
    "$NEW/bench_gen_tree" "$root" --dirs 20000 --files 200000 --seed 1 >/dev/null
  fi
  "$OLD/bench_scan" --root "$root" --print 2>/dev/null | LC_ALL=C sort >"$tmp/old.txt"
  "$NEW/bench_scan" --root "$root" --print 2>/dev/null | LC_ALL=C sort >"$tmp/new.txt"
  "$NEW/bench_floor" -m target -p "$root" 2>/dev/null | cut -f2 | sed "s|^$root/||" |
    LC_ALL=C sort >"$tmp/floor.paths"
  cut -f2 "$tmp/new.txt" | sed "s|^$root/||" | LC_ALL=C sort >"$tmp/new.paths"
  if ! cmp -s "$tmp/old.txt" "$tmp/new.txt" || ! cmp -s "$tmp/new.paths" "$root.expected" ||
    ! cmp -s "$tmp/floor.paths" "$root.expected"; then
    echo "GATE FAILED on $where: the builds or the floor report other hits" >&2
    exit 1
  fi
  echo "gate passed on $where: both builds and the floor report the same $(wc -l <"$root.expected") hits"
  hyperfine -N "${timing[@]}" --runs "$runs" --export-json "$tmp/ab.json" --style basic \
    -n floor "$NEW/bench_floor -m names $root" \
    -n old-sync "$OLD/bench_scan --root $root --status=sync" \
    -n new-sync "$NEW/bench_scan --root $root --status=sync" \
    -n old-none "$OLD/bench_scan --root $root --status=none" \
    -n new-none "$NEW/bench_scan --root $root --status=none" >"$tmp/ab.log" 2>&1
  python3 - "$tmp/ab.json" <<'PY'
import json, statistics, sys
res = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
med = {k: statistics.median(r["times"]) * 1000 for k, r in res.items()}
f = med["floor"]
print("  " + ", ".join("%s %.0f ms (x%.2f, cpu/wall %.2f)" % (
    k, v, v / f, (res[k]["user"] + res[k]["system"]) / res[k]["mean"]) for k, v in med.items()))
print("  new/old: with status %.3f, without %.3f" % (med["new-sync"] / med["old-sync"],
                                                      med["new-none"] / med["old-none"]))
PY
done
