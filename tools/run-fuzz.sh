#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang and runs each one for a bounded time,
# starting from its seed corpus in fuzz/corpus/<target>/ (which it never writes to).
#   FUZZ_SECONDS   time per target (default 20)
#   FUZZ_CXX       the clang to build with (default clang++-14)
#   FUZZ_BUILD_DIR where to build (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-20}
CXX_COMPILER=${FUZZ_CXX:-clang++-14}

cmake -S fuzz -B "$BUILD_DIR" -DCMAKE_CXX_COMPILER="$CXX_COMPILER" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

status=0
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  binary="$BUILD_DIR/$target"
  if [ ! -x "$binary" ]; then
    # A seed folder whose target fuzz/CMakeLists.txt does not build.
    echo "== $target: not built here, skipped"
    continue
  fi
  found="$BUILD_DIR/found/$target"  # inputs the run discovers go here
  mkdir -p "$found"
  log="$BUILD_DIR/$target.log"
  echo "== $target: ${SECONDS_EACH}s from $(find "$seeds" -type f | wc -l) seeds"
  # -timeout: one input taking longer than this is a hang and fails the run.
  if "$binary" -max_total_time="$SECONDS_EACH" -timeout=5 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$BUILD_DIR/$target-" \
      "$found" "$seeds" >"$log" 2>&1; then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+.*DONE' "$log" || true
  else
    echo "run-fuzz: $target FAILED (log $log):" >&2
    tail -40 "$log" >&2
    status=1
  fi
done
exit $status
