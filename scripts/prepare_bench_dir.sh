#!/usr/bin/env bash
# Fills DIR with what "muravo CUI" reads: the default keys, a zero fv.bin and the default
# records and book of data/, plus the log directory.
#   scripts/prepare_bench_dir.sh TOOLS DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools=$1
dir=$2
mkdir -p "$dir/log"
"$tools" make-keys "$dir/hashv.bin" >/dev/null
"$tools" make-fv "$dir/fv.bin" --zero >/dev/null
cp "$root/data/records2.csa" "$root/data/book.bin" "$dir/"
