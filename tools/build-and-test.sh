#!/usr/bin/env bash
# Builds everything and runs every test (unit tests and the binaries' integration tests).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DVURN_BUILD_TOOLS=ON -DVURN_WERROR="${VURN_WERROR:-OFF}"
cmake --build "$BUILD_DIR" -j"$(nproc)"
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j"$(nproc)"

# Evidence beyond the tests (VURN_EVIDENCE=OFF skips it): the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a bounded time,
# and an hour of show in the simulator, in the normal build and under the sanitizers.
if [ "${VURN_EVIDENCE:-ON}" != OFF ]; then
  # -O1 with line tables builds in half the time of -O2 -g; Debug keeps assert() on.
  ASAN_DIR=${ASAN_BUILD_DIR:-build-asan}
  cmake -S . -B "$ASAN_DIR" -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DVURN_WERROR="${VURN_WERROR:-OFF}" -DVURN_SANITIZE=ON -DVURN_BUILD_SDL=OFF -DVURN_BUILD_TOOLS=ON
  cmake --build "$ASAN_DIR" -j"$(nproc)"
  ctest --test-dir "$ASAN_DIR" --output-on-failure --no-tests=error -j"$(nproc)"
  tools/run-fuzz.sh
  BUILD_DIR="$BUILD_DIR" tools/run-soak.sh --hours 1 --held-minutes 2
  # The sanitizers' own frames want more stack than the show does.
  BUILD_DIR="$ASAN_DIR" SOAK_STACK_KIB=1024 tools/run-soak.sh --hours 1 --held-minutes 1
fi
