#!/usr/bin/env bash
# Builds the engine without some of the standard search's features, for a match that
# measures what they are worth:
#   scripts/search_variant.sh OUT FEATURE...
# FEATURE: null-move reductions shallow-pruning node-futility singular aspiration
#          mate-at-nodes iir quiet-checks continuation check-extension
# One build folder (build-variant) serves every variant: a new mask recompiles the
# search alone. OUT gets the executable.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: scripts/search_variant.sh OUT [FEATURE...]" >&2
  exit 2
fi
out=$1
shift
mask=0
for f in "$@"; do
  case $f in
    null-move) bit=1 ;;
    reductions) bit=2 ;;
    shallow-pruning) bit=4 ;;
    node-futility) bit=8 ;;
    singular) bit=16 ;;
    aspiration) bit=32 ;;
    mate-at-nodes) bit=64 ;;
    iir) bit=128 ;;
    quiet-checks) bit=256 ;;
    continuation) bit=512 ;;
    check-extension) bit=1024 ;;
    *) echo "search_variant.sh: unknown feature '$f'" >&2; exit 2 ;;
  esac
  mask=$((mask | bit))
done
cmake -S . -B build-variant -DCMAKE_BUILD_TYPE=Release -DMURAVO_TESTS=OFF -DMURAVO_MPI=OFF \
  -DMURAVO_SEARCH_WITHOUT=$mask >/dev/null
cmake --build build-variant --target muravo -j "${JOBS:-1}" >/dev/null
cp build-variant/muravo "$out"
echo "$out: standard search without mask $mask (${*:-nothing})"
