#!/usr/bin/env bash
# Rebuilds the default data in data/ from the game records in the repository:
#   data/records2.csa  the benchmark's games: the fixture games of tests/data/games
#   data/book.bin      the opening book (default keys): the fixture games and the
#                      self-play games of data/selfplay-labelled.txt, moves played twice or more
#   scripts/make_data.sh [TOOLS]
set -euo pipefail
cd "$(dirname "$0")/.."
tools=${1:-build/muravo-tools}
export LC_ALL=C  # a fixed file order
"$tools" csa-to-records data/records2.csa tests/data/games/*.csa
"$tools" make-book data/book.bin --min-count 2 tests/data/games/*.csa data/selfplay-labelled.txt
