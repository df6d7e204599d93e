#!/usr/bin/env bash
# The MPI builds, each as two ranks against one: a few self-play games must
# merge to the same bytes, a rerun after a removed chunk must play only that
# chunk and give the same bytes again, check-positions must pass them, and
# training on them must write the same weights. Used by CI; takes about a
# minute on two cores.
#
#   scripts/mpi_smoke.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
MPIRUN=(mpirun --oversubscribe)
[ "$(id -u)" = 0 ] && MPIRUN+=(--allow-run-as-root)
# Small searches and short games: the point is the bytes, not the play.
ARGS=(--games 6 --chunk-games 1 --seed 3 --nodes 1500 --max-plies 80 --book data/book.bin)

"${MPIRUN[@]}" -np 2 "$BUILD/muravo-datagen-mpi" selfplay --out "$WORK/two" "${ARGS[@]}" --merge "$WORK/two.shard"
"${MPIRUN[@]}" -np 1 "$BUILD/muravo-datagen-mpi" selfplay --out "$WORK/one" "${ARGS[@]}" --merge "$WORK/one.shard"
cmp "$WORK/one.shard" "$WORK/two.shard"
echo "1 and 2 ranks: identical ($(stat -c %s "$WORK/one.shard") bytes)"

rm "$WORK"/two/games-000000003-000000004.shard
"${MPIRUN[@]}" -np 2 "$BUILD/muravo-datagen-mpi" selfplay --out "$WORK/two" "${ARGS[@]}" --merge "$WORK/again.shard" \
  2>&1 | tee "$WORK/again.log"
grep -q "^1 games in 1 chunks played (5 chunks done before)" "$WORK/again.log"
cmp "$WORK/one.shard" "$WORK/again.shard"
echo "rerun after a lost chunk: played that chunk only, identical"

"$BUILD/muravo-tools" check-positions "$WORK/one.shard"

for np in 1 2; do
  "${MPIRUN[@]}" -np $np "$BUILD/muravo-tools-mpi" learn-shards "$WORK/one.shard" --out "$WORK/w$np.mrw" \
    --epochs 2 --batch 64 --threads 1 --holdout-every 3 --min-ply 0 --off both-kings
done
cmp "$WORK/w1.mrw" "$WORK/w2.mrw"
echo "training as 1 and 2 ranks: identical weights"
