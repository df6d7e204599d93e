#!/usr/bin/env bash
# Builds everything, prepares the engine's working directory run/ with its
# default data and starts the engine there (USI on stdin/stdout).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build -j"$(nproc)" >&2
mkdir -p run/log
[ -f run/hashv.bin ] || build/muravo-tools make-keys run/hashv.bin >&2
[ -f run/fv.bin ] || build/muravo-tools make-fv run/fv.bin --zero >&2
if [ -f data/book.bin ] && [ ! -f run/book.bin ]; then cp data/book.bin run/book.bin; fi
if [ -f data/records2.csa ] && [ ! -f run/records2.csa ]; then cp data/records2.csa run/records2.csa; fi
# The standard USI mode: the GUI's clock, pondering and options.
[ -f run/setting.txt ] || printf 'Muravo\nUSI\n' > run/setting.txt
cd run
exec ../build/muravo "$@"
