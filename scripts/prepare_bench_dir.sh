#!/usr/bin/env bash
# Fills DIR with what "muravo CUI" reads: the default keys, the learned fv.bin and param.h_
# (expanded from data/learned-weights.mrw and checked against its sums) and the default
# records and book of data/, plus the log directory.
#   scripts/prepare_bench_dir.sh TOOLS DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tools=$1
dir=$2
mkdir -p "$dir/log"
"$tools" make-keys "$dir/hashv.bin" >/dev/null
"$tools" expand-weights "$dir/fv.bin" --weights "$root/data/learned-weights.mrw" \
  --sums "$root/data/learned-weights.sha256" >/dev/null
cp "$root/data/records2.csa" "$root/data/book.bin" "$dir/"
