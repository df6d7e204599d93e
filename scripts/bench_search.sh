#!/usr/bin/env bash
# Prints the search's speed on this machine: nodes per second of
# `muravo-tools search DEPTH` over a fixed list of positions from real games
# (ply 50 of every game in tests/data/games, the end of every 20th game of
# tests/data/perft.txt), once with zero weights and once with the random
# weights of `make-fv --random 1`. The node totals are the search's signature:
# they change only when the search, the generators or the evaluation do.
# Figures only: nothing here passes or fails on speed. Each search is its own
# process, so the weight file is loaded 42 times: about 5 minutes in all, and
# as much again for a profile.
#
#   scripts/bench_search.sh            DEPTH=7 (plies) by default
#   PROFILE=perf scripts/bench_search.sh       also prints the top of a perf profile
#   PROFILE=callgrind scripts/bench_search.sh  the same with valgrind's callgrind
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
TOOLS=$PWD/$BUILD_DIR/muravo-tools
DEPTH=${DEPTH:-7}
PROFILE=${PROFILE:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# 1. The positions, as USI move lists from the start position.
python3 - >"$WORK/positions.txt" <<'PY'
import glob, re

def csa_to_usi(path, plies):
    """The first `plies` moves of a CSA game in USI text, cut before the first
    unpromoted pawn, bishop or rook move touching the promotion zone: the engine
    always promotes those pieces, so it would refuse the move."""
    board = {}  # (file, rank) -> piece name, from the standard start
    back = ["KY", "KE", "GI", "KI", "OU", "KI", "GI", "KE", "KY"]
    for f in range(1, 10):
        board[(f, 1)] = back[f - 1]; board[(f, 9)] = back[f - 1]
        board[(f, 3)] = "FU"; board[(f, 7)] = "FU"
    board[(8, 2)] = "HI"; board[(2, 2)] = "KA"; board[(2, 8)] = "HI"; board[(8, 8)] = "KA"
    promoted = {"TO", "NY", "NK", "NG", "UM", "RY"}
    letters = {"FU": "P", "KY": "L", "KE": "N", "GI": "S", "KI": "G", "KA": "B", "HI": "R"}
    moves = []
    for line in open(path):
        m = re.match(r"^([+-])(\d)(\d)(\d)(\d)([A-Z]{2})", line)
        if not m:
            continue
        f0, r0, f1, r1, piece = int(m[2]), int(m[3]), int(m[4]), int(m[5]), m[6]
        zone = (lambda r: r <= 3) if m[1] == "+" else (lambda r: r >= 7)
        if f0 != 0 and piece in ("FU", "KA", "HI") and (zone(r0) or zone(r1)):
            break
        to = "%d%s" % (f1, "abcdefghi"[r1 - 1])
        if f0 == 0:
            moves.append("%s*%s" % (letters[piece], to))
        else:
            before = board.pop((f0, r0))
            promote = piece in promoted and before not in promoted
            moves.append("%d%s%s%s" % (f0, "abcdefghi"[r0 - 1], to, "+" if promote else ""))
        board[(f1, r1)] = piece
        if len(moves) == plies:
            break
    return moves

for path in sorted(glob.glob("tests/data/games/*.csa")):
    print(" ".join(csa_to_usi(path, 50)))
lines = [l for l in open("tests/data/perft.txt") if not l.startswith("#")]
for line in lines[::20]:
    print(line.rstrip("\n").split("\t")[-1])
PY
# Keep the lines the tool accepts: the engine always promotes a pawn, bishop or
# rook that can, so some recorded moves of other engines are not its moves.
while read -r line; do
  # shellcheck disable=SC2086
  if "$TOOLS" search 0 --quiet $line >/dev/null 2>&1; then echo "$line"; fi
done <"$WORK/positions.txt" >"$WORK/accepted.txt"
mv "$WORK/accepted.txt" "$WORK/positions.txt"
count=$(wc -l <"$WORK/positions.txt")

# 2. Random weights (the default keys are the tool's own).
"$TOOLS" make-fv "$WORK/fv.bin" --random 1 >/dev/null 2>&1

# 3. One search per position; the figures come from the search's own lines.
run() {
  local label=$1
  shift
  local nodes=0 ms=0 line out
  while read -r line; do
    # shellcheck disable=SC2086
    out=$("$TOOLS" search "$DEPTH" "$@" $line)
    nodes=$((nodes + $(awk '/^bestmove/ { print $NF }' <<<"$out")))
    ms=$((ms + $(awk -F'[= ]' '/^time=/ { printf "%d", $2 * 1000 }' <<<"$out")))
  done <"$WORK/positions.txt"
  awk -v l="$label" -v n="$nodes" -v ms="$ms" -v c="$count" -v d="$DEPTH" 'BEGIN {
    printf "%-15s %d positions, depth %d: %d nodes in %d ms of search, %.0f nodes/s\n",
           l, c, d, n, ms, (ms > 0 ? n * 1000 / ms : 0) }'
}
run "zero weights" 
run "random weights" --fv "$WORK/fv.bin"

# 4. Optional profile of the search alone (start-up work and the kernel are
#    left out of the shares: loading fv.bin and filling tables is not search).
START_UP='^(load_evaluation|init_king_area|_GLOBAL__sub_I_.*|clear_eval_cache|tt_clear|__mem(set|cpy|move).*|init_geometry|generate_hash_keys|install_weight_file|derive_move_worth|main|tool_search|clear_counter_moves)$'
if [ -n "$PROFILE" ]; then
  sample=$(sed -n '1~4p' "$WORK/positions.txt")
  case "$PROFILE" in
    perf)
      : >"$WORK/all.txt"
      while read -r line; do
        # shellcheck disable=SC2086
        perf record -q -o "$WORK/perf.data" "$TOOLS" search "$((DEPTH + 2))" --quiet --fv "$WORK/fv.bin" $line >/dev/null 2>&1
        perf report -i "$WORK/perf.data" --no-children --stdio --sort symbol 2>/dev/null |
          awk '$2 == "[.]" { sub("%", "", $1); $2 = ""; name = $0; sub(/^[0-9.]+ +/, "", name); sub(/ +- +- *$/, "", name); print $1 "\t" name }' >>"$WORK/all.txt"
      done <<<"$sample"
      echo "top of the profile (perf, self time of the search at depth $((DEPTH + 2)), random weights, $(wc -l <<<"$sample") positions):"
      awk -F'\t' -v skip="$START_UP" '$2 !~ skip { sum[$2] += $1; total += $1 } END {
             for (s in sum) printf "%6.2f%%  %s\n", 100 * sum[s] / total, s }' "$WORK/all.txt" |
        sort -rn | head -25
      ;;
    callgrind)
      line=$(head -1 <<<"$sample")
      # Only root_search and what it calls is counted.
      # shellcheck disable=SC2086
      valgrind --tool=callgrind --toggle-collect='root_search*' --callgrind-out-file="$WORK/cg.out" \
        "$TOOLS" search "$DEPTH" --quiet --fv "$WORK/fv.bin" $line >/dev/null 2>&1
      echo "top of the profile (callgrind, instructions of root_search, first position):"
      callgrind_annotate "$WORK/cg.out" 2>/dev/null | grep -E '^ *[0-9,]+ ' | head -25
      ;;
  esac
fi
