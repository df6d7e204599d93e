#!/usr/bin/env bash
# Compares the speed of two builds of the engine on the node-count benchmark
# ("muravo CUI" on the default data) in one run, so that a busy machine treats
# both alike: instructions per node under callgrind (repeatable under load) and
# wall-clock nodes per second (runs alternate between the builds; the best run
# of each is shown). Also prints the top of each build's callgrind profile.
# Figures only: nothing here passes or fails on speed.
#
#   scripts/bench_speed.sh [COMMIT]     COMMIT defaults to HEAD~1
#
# The current tree is built in BUILD_DIR (default build); COMMIT is built in a
# temporary worktree with the same build type. Both read the same data files.
# Environment: RUNS (wall-clock runs per build, default 3), CALLGRIND=0 skips
# the callgrind runs (each takes minutes), TOP (profile lines, default 12).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BASE=${1:-HEAD~1}
BUILD_DIR=${BUILD_DIR:-build}
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$ROOT/$BUILD_DIR ;; esac
RUNS=${RUNS:-3}
CALLGRIND=${CALLGRIND:-1}
TOP=${TOP:-12}
WORK=$(mktemp -d)
BASE_TREE=$WORK/tree
cleanup() {
  git -C "$ROOT" worktree remove --force "$BASE_TREE" >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

base_rev=$(git rev-parse --short "$BASE^{commit}")
echo "current: $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- . ':!scripts' || echo ' + uncommitted changes') ($BUILD_DIR)"
echo "base:    $base_rev ($BASE)"

# 1. The two builds.
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" -j2 --target muravo muravo-tools >/dev/null
git worktree add --detach "$BASE_TREE" "$base_rev" >/dev/null 2>&1
cmake -S "$BASE_TREE" -B "$WORK/build-base" -DCMAKE_BUILD_TYPE=Release -DMURAVO_TESTS=OFF >/dev/null
cmake --build "$WORK/build-base" -j2 --target muravo >/dev/null
current=$BUILD_DIR/muravo
base=$WORK/build-base/muravo

# 2. One run folder for both, filled by the current tools.
"$ROOT/scripts/prepare_bench_dir.sh" "$BUILD_DIR/muravo-tools" "$WORK/run"

# Prints "nodes seconds" of one benchmark run.
bench_once() {
  (cd "$WORK/run" && "$1" CUI | tr -d '\r') |
    awk -F'[= ]' '/node=/ { n = $NF } /^time=/ { t = $2 } END { print n, t }'
}

# 3. Wall clock, alternating.
: >"$WORK/wall.txt"
for _ in $(seq "$RUNS"); do
  for name in base current; do
    exe=$base
    [ "$name" = current ] && exe=$current
    echo "$name $(bench_once "$exe")" >>"$WORK/wall.txt"
  done
done
echo
echo "wall clock, best of $RUNS runs each (same run, alternating):"
for name in base current; do
  awk -v who="$name" '$1 == who { if (best == "" || $3 < best) { best = $3; n = $2 } }
    END { printf "  %-8s nodes %d  time %.3f s  %.0f nodes/s\n", who, n, best, n / best }' "$WORK/wall.txt"
done
awk '$1 == "base" { if (b == "" || $3 < b) b = $3 } $1 == "current" { if (c == "" || $3 < c) c = $3 }
  END { printf "  current/base time: %.3f\n", c / b }' "$WORK/wall.txt"

# 4. Instructions per node and the profile.
if [ "$CALLGRIND" != 0 ]; then
  echo
  for name in base current; do
    exe=$base
    [ "$name" = current ] && exe=$current
    out=$WORK/cg.$name.out
    nodes=$(cd "$WORK/run" && valgrind --tool=callgrind --callgrind-out-file="$out" "$exe" CUI 2>/dev/null |
      sed -n 's/.*node=\([0-9][0-9]*\).*/\1/p' | tail -1)
    total=$(awk '/^summary:/ { print $2 }' "$out")
    awk -v who="$name" -v i="$total" -v n="$nodes" 'BEGIN {
      printf "callgrind %-8s %.0f instructions, %d nodes, %.0f instructions per node\n", who, i, n, i / n }'
    echo "$total" >"$WORK/ir.$name"
    callgrind_annotate "$out" 2>/dev/null | grep -E '^ *[0-9,]+ \(' | head -"$TOP" |
      sed -E 's/ \[[^]]*\]$//; s/^/    /'
  done
  awk -v b="$(cat "$WORK/ir.base")" -v c="$(cat "$WORK/ir.current")" 'BEGIN {
    printf "current/base instructions: %.3f\n", c / b }'
fi
