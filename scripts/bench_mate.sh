#!/usr/bin/env bash
# Compares our df-pn mate solver with libosl's (muravo-mate-oracle) on a file of
# labelled mate positions, with the same time per position, one solver at a time.
# Prints, by known mate length (1-3, 5-7, 9-13, 15+ plies, no mate): positions,
# solved by each, median and max time of each; then nodes per second of each, and
# whether ours solved every mate up to 13 plies in under 1 s. Figures only.
#
#   scripts/bench_mate.sh [FILE] [MS]   defaults: data/mate_bench.txt, 2000 ms
# Most positions solve in milliseconds: about a minute a file on a loaded 2-core machine; the
# per-solver outputs are kept in $OUT_DIR when it is set.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
FILE=${1:-data/mate_bench.txt}
MS=${2:-2000}
WORK=${OUT_DIR:-$(mktemp -d)}
[ -n "${OUT_DIR:-}" ] || trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK"
for exe in muravo-tools muravo-mate-oracle; do
  if [ ! -x "$BUILD_DIR/$exe" ]; then
    echo "bench_mate: $BUILD_DIR/$exe is missing (the oracle needs libosl-dev and libboost-dev)" >&2
    exit 2
  fi
done
# A run with a bad position or a faulty line ends with status 1; its figures still count.
"$BUILD_DIR/muravo-tools" mate --ms "$MS" --file "$FILE" >"$WORK/ours.txt" || [ $? -eq 1 ]
"$BUILD_DIR/muravo-mate-oracle" --ms "$MS" --file "$FILE" >"$WORK/oracle.txt" || [ $? -eq 1 ]
python3 scripts/mate_compare.py "$WORK/ours.txt" "$WORK/oracle.txt" "$FILE" "$MS"
