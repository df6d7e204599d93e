#!/usr/bin/env bash
# Runs the node-count benchmark ("muravo CUI") on the default data in a scratch working
# directory and compares its node count with engine/bench/signature.txt.
#   scripts/check_signature.sh [ENGINE_COMMAND [TOOLS]]
# ENGINE_COMMAND may carry a launcher ("wine build-win/muravo.exe"); relative paths are
# taken from the current directory. --update writes the count found into the signature.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
update=0
if [ "${1:-}" = "--update" ]; then update=1; shift; fi
engine_command=${1:-$root/build/muravo}
tools=${2:-$root/build/muravo-tools}

# Absolute paths for every word of the command that names an existing file.
read -r -a engine <<<"$engine_command"
for i in "${!engine[@]}"; do
  if [ -e "${engine[$i]}" ]; then engine[$i]=$(cd "$(dirname "${engine[$i]}")" && pwd)/$(basename "${engine[$i]}"); fi
done
case $tools in /*) ;; *) tools=$PWD/$tools ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/prepare_bench_dir.sh" "$tools" "$work"

output=$(cd "$work" && "${engine[@]}" CUI | tr -d '\r')
nodes=$(printf '%s\n' "$output" | sed -n 's/.*node=\([0-9][0-9]*\).*/\1/p' | tail -n 1)
seconds=$(printf '%s\n' "$output" | sed -n 's/^time=\([0-9.]*\).*/\1/p' | tail -n 1)
if [ -z "$nodes" ]; then
  echo "check_signature: no node count in the output of '$engine_command CUI':" >&2
  printf '%s\n' "$output" >&2
  exit 1
fi
expected=$(grep -v '^#' "$root/engine/bench/signature.txt" | head -n 1 | tr -d '[:space:]')
if [ "$update" = 1 ]; then
  printf '# Node count of "muravo CUI" on data/records2.csa with the learned weights (data/learned-weights.mrw) and the default keys.\n%s\n' \
    "$nodes" >"$root/engine/bench/signature.txt"
  echo "signature set to $nodes"
  exit 0
fi
if [ "$nodes" != "$expected" ]; then
  echo "check_signature: $engine_command: node=$nodes, expected $expected" >&2
  exit 1
fi
nps=$(awk -v n="$nodes" -v t="${seconds:-0}" 'BEGIN { if (t > 0) printf "%.0f", n / t; else print "?" }')
echo "signature ok: node=$nodes time=${seconds:-?} nps=$nps ($engine_command)"
