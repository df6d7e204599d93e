#!/usr/bin/env bash
# Builds everything, prepares the engine's working directory run/ with its
# default data and starts the engine there (USI on stdin/stdout).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build -j"$(nproc)" >&2
mkdir -p run/log
[ -f run/hashv.bin ] || build/muravo-tools make-keys run/hashv.bin >&2
# The learned weights: expanded when missing and again when the shipped ones have changed
# since the last expansion (the stamp holds the sums it was made from).
if [ ! -f run/fv.bin ] || ! cmp -s data/learned-weights.sha256 run/.learned-weights.sha256; then
  build/muravo-tools expand-weights run/fv.bin >&2
  cp data/learned-weights.sha256 run/.learned-weights.sha256
fi
if [ -f data/book.bin ] && [ ! -f run/book.bin ]; then cp data/book.bin run/book.bin; fi
if [ -f data/records2.csa ] && [ ! -f run/records2.csa ]; then cp data/records2.csa run/records2.csa; fi
# The standard USI mode: the GUI's clock, pondering and options.
[ -f run/setting.txt ] || printf 'Muravo\nUSI\n' > run/setting.txt
cd run
exec ../build/muravo "$@"
