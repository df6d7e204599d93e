#!/usr/bin/env bash
# Perft 5 from the start position: muravo-tools against Fairy-Stockfish on this machine.
# Prints each side's node count, wall time (process start to end, both alike) and nodes
# per second. Fairy-Stockfish counts every legal form of a move, so the comparison uses
# `perft --all-forms` (19,861,490 nodes); the generators' own count is shown as well.
# Usage: scripts/bench_perft.sh [DEPTH]   (builds the release tree first)
set -euo pipefail
cd "$(dirname "$0")/.."
DEPTH=${1:-5}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target muravo-tools >/dev/null
TOOLS=build/muravo-tools

now() { date +%s.%N; }
report() {  # name nodes start end
  awk -v name="$1" -v nodes="$2" -v t0="$3" -v t1="$4" 'BEGIN {
    t = t1 - t0; printf "%-32s nodes %12d  time %7.3f s  %12.0f nodes/s\n", name, nodes, t, nodes / t }'
}

t0=$(now); nodes=$("$TOOLS" perft "$DEPTH" 2>/dev/null | tail -1 | cut -d' ' -f2); t1=$(now)
report "muravo perft (generated moves)" "$nodes" "$t0" "$t1"
t0=$(now); ours=$("$TOOLS" perft "$DEPTH" --all-forms 2>/dev/null | tail -1 | cut -d' ' -f2); t1=$(now)
report "muravo perft --all-forms" "$ours" "$t0" "$t1"
ours_time=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')

FS=$(command -v fairy-stockfish || echo /usr/games/fairy-stockfish)
if [ ! -x "$FS" ]; then
  echo "fairy-stockfish not installed (apt-get install fairy-stockfish)"
  exit 0
fi
t0=$(now)
theirs=$(printf 'usi\nposition startpos\ngo perft %s\nquit\n' "$DEPTH" | "$FS" 2>/dev/null |
  awk '/^Nodes searched/ { print $3 }')
t1=$(now)
report "fairy-stockfish go perft" "$theirs" "$t0" "$t1"
fs_time=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
[ "$ours" = "$theirs" ] || echo "node counts differ: $ours against $theirs"
awk -v a="$ours_time" -v b="$fs_time" 'BEGIN { printf "muravo takes %.2f of fairy-stockfish'"'"'s time (target: at most 0.50)\n", a / b }'
