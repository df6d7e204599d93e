#!/usr/bin/env bash
# Prints the evaluation's figures on this machine: the load time of a weight
# file that is already in the page cache against a sequential read of the same
# file (dd bs=16M), the peak resident memory after loading (tool and engine),
# and the cost per call of evaluate_full, evaluate_incremental (miss and hit),
# evaluation_delta, estimate_move_value and the standard mode's stage terms
# (stage_value) over the positions of real games.
# Figures only: nothing here passes or fails on speed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
TOOLS=$PWD/$BUILD_DIR/muravo-tools
ENGINE=$PWD/$BUILD_DIR/muravo
RUNS=${RUNS:-3}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"$TOOLS" make-keys "$WORK/hashv.bin" >/dev/null 2>&1
"$TOOLS" make-fv "$WORK/fv.bin" --random 1 --keys "$WORK/hashv.bin" 2>/dev/null
cat "$WORK/fv.bin" >/dev/null  # into the page cache

best() { sort -g | head -1; }
dd_ms=$(for _ in $(seq "$RUNS"); do
  dd if="$WORK/fv.bin" of=/dev/null bs=16M 2>&1 | awk '/copied/ { print $(NF-3) * 1000 }'
done | best)
for _ in $(seq "$RUNS"); do
  "$TOOLS" eval --bench --fv "$WORK/fv.bin" --keys "$WORK/hashv.bin"
done >"$WORK/load.txt"
load_ms=$(awk '$1 == "load_ms" { print $2 }' "$WORK/load.txt" | best)
kind=$(awk '$1 == "weight_image" { print $2 }' "$WORK/load.txt" | head -1)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
echo "weight file: $(stat -c %s "$WORK/fv.bin") bytes, best of $RUNS runs"
echo "sequential read (dd bs=16M):        ${dd_ms} ms"
echo "load_evaluation:                    ${load_ms} ms (x$(ratio "$load_ms" "$dd_ms") of dd; file ${kind})"

if [ -x "$ENGINE" ] && command -v /usr/bin/time >/dev/null; then
  engine_kb=$(cd "$WORK" && { printf 'usi\nisready\nquit\n' | /usr/bin/time -f '%M' "$ENGINE" >/dev/null 2>"$WORK/engine.err" || true; } && tail -1 "$WORK/engine.err")
  echo "engine peak resident after usi: $((engine_kb / 1024)) MB"
fi

echo "per call, over tests/data/perft.txt and tests/data/games:"
"$TOOLS" eval --bench --fv "$WORK/fv.bin" --keys "$WORK/hashv.bin" tests/data/perft.txt tests/data/games/*.csa
