#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz and runs each
# for SECONDS (default 30), starting from the seed corpus in fuzz/corpus/<name>.
# Inputs found are kept in build-fuzz/corpus/<name>, never in the source tree;
# a crash leaves its input in build-fuzz/artifacts/ and makes the script fail.
#   bash scripts/fuzz.sh [SECONDS] [TARGET ...]     e.g. bash scripts/fuzz.sh 3600 sfen
set -uo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-30}
shift || true
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
# The readers that take a path get a scratch file per input: keep it in memory.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=${TMPDIR:-/dev/shm}
mkdir -p "$BUILD_DIR"
if ! { CXX=${FUZZ_CXX:-clang++} cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DMURAVO_FUZZ=ON -DMURAVO_TESTS=OFF &&
       cmake --build "$BUILD_DIR" -j"$(nproc)" --target fuzz_targets; } >"$BUILD_DIR/build.log" 2>&1; then
  tail -40 "$BUILD_DIR/build.log"
  echo "fuzz: the targets did not build"
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi
mkdir -p "$BUILD_DIR/artifacts"
failed=0
for name in "${targets[@]}"; do
  work="$BUILD_DIR/corpus/$name"
  mkdir -p "$work"
  log="$BUILD_DIR/$name.log"
  # stdout/stderr of the code under test are closed (-close_fd_mask=3); the
  # fuzzer's own lines and sanitizer reports still reach the log.
  "$BUILD_DIR/${name}_fuzz" "$work" "fuzz/corpus/$name" -max_total_time="$SECONDS_EACH" \
    -timeout=10 -rss_limit_mb=4096 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$BUILD_DIR/artifacts/$name-" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ $status -eq 0 ]; then
    echo "fuzz $name: ok, ${runs:-?} runs in ${SECONDS_EACH} s"
  else
    failed=$((failed + 1))
    echo "fuzz $name: FAILED (exit $status), see $log"
    grep -E 'ERROR|SUMMARY|runtime error|fuzz check failed|invariant|Test unit written' "$log" | head -20
  fi
done
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
[ $failed -eq 0 ]
