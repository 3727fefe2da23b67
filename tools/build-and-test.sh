#!/usr/bin/env bash
# Builds everything and runs every test: the unit and integration tests (ctest), then the
# evidence stages: the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# the fuzz targets for a bounded time, and an hour of show in the simulator, in the
# normal build and under the sanitizers.
#
# Each stage prints one line saying what it does and about how long it takes, and one
# with its result; its own output goes to a log in BUILD_DIR/test-logs/, shown when the
# stage fails. The last line sums up the whole run: "vurn tests: N passed, N failed".
#   VURN_EVIDENCE=OFF  only the build and ctest (skips the sanitizer, fuzz and soak stages)
#   VURN_WINDOWS=OFF   skips the Windows build and its tests under wine
#   VURN_WERROR=ON     warnings are errors (as in CI)
#   BUILD_DIR, ASAN_BUILD_DIR, WINDOWS_BUILD_DIR  the build folders (default build,
#                      build-asan, build-windows)
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ASAN_DIR=${ASAN_BUILD_DIR:-build-asan}
WINDOWS_DIR=${WINDOWS_BUILD_DIR:-build-windows}
LOGS=$BUILD_DIR/test-logs
mkdir -p "$LOGS"
JOBS=$(nproc)
passed=0
failed=0
skipped=0
began=$SECONDS

# What a failed stage's log says: of a ctest run, everything but the passing tests; of a
# build, the compiler's messages; of anything else, its end.
failure_excerpt() {
  if grep -qE '^[0-9]+% tests passed' "$1"; then
    grep -vE '^ *(Start +[0-9]+: |[0-9]+/[0-9]+ Test +#[0-9]+: .* +Passed +[0-9.]+ sec$)' "$1" | tail -n 100
  elif grep -qE '(error|warning):' "$1"; then
    grep -E -A4 '(error|warning):' "$1" | head -n 60
  else
    tail -n 40 "$1"
  fi
}

# stage NAME ABOUT WHAT COMMAND...: announces the stage, runs COMMAND with its output in
# LOGS/NAME.log, and on failure shows what matters of that log.
stage() {
  local name=$1 about=$2 what=$3
  shift 3
  local log=$LOGS/$name.log t0=$SECONDS
  echo "== $what (about $about)"
  if "$@" >"$log" 2>&1; then
    STAGE_OK=1
  else
    STAGE_OK=0
    echo "   FAILED after $((SECONDS - t0)) s; what matters of $log:"
    failure_excerpt "$log" | sed 's/^/   | /'
  fi
  STAGE_SECONDS=$((SECONDS - t0))
}

# Configuring and building are no tests, but when they fail, the tests behind them count
# as one failure.
gate() {
  if [ "$STAGE_OK" = 1 ]; then
    echo "   ok in ${STAGE_SECONDS} s"
  else
    failed=$((failed + 1))
  fi
}

# A stage that gives no counts of its own (a soak) counts as one check.
one() {
  if [ "$STAGE_OK" = 1 ]; then
    passed=$((passed + 1))
    echo "   ok in ${STAGE_SECONDS} s${1:+: $1}"
  else
    failed=$((failed + 1))
  fi
}

# The counts of a ctest run, from its summary; a run that gave none failed as a whole.
ctest_counts() {
  local log=$LOGS/$1.log
  local line total bad skip
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$line" ]; then
    failed=$((failed + 1))
    return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/^[0-9]+% tests passed, ([0-9]+) .*/\1/' <<<"$line")
  skip=$(grep -cE '^\s+[0-9]+ - .* \(Skipped\)$' "$log")
  passed=$((passed + total - bad - skip))
  failed=$((failed + bad))
  skipped=$((skipped + skip))
  echo "   $((total - bad - skip)) passed, $bad failed, $skip skipped, in ${STAGE_SECONDS} s"
}

summary() {
  if [ "$skipped" -gt 0 ]; then
    echo "($skipped skipped; the ctest logs say why)"
  fi
  echo "whole run: $((SECONDS - began)) s; logs in $LOGS/"
  echo "vurn tests: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

# ctest STAGE DIR: the tests of one build folder. It refuses a run with no test at all.
run_ctest() { ctest --test-dir "$1" --output-on-failure --no-tests=error -j"$JOBS"; }

# Configures with testing on whatever an earlier build left in the cache.
stage configure "10 s" "configuring $BUILD_DIR (RelWithDebInfo, tests and tools on)" \
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DVURN_BUILD_TOOLS=ON -DVURN_WERROR="${VURN_WERROR:-OFF}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
gate
[ "$STAGE_OK" = 1 ] || summary
stage build "1 minute" "building the programs and the tests" cmake --build "$BUILD_DIR" -j"$JOBS"
gate
[ "$STAGE_OK" = 1 ] || summary
# The names in what the change touches (.clang-tidy), against the build's compile commands.
stage tidy "10 s" "the names in the changed sources (clang-tidy)" tools/tidy-changed.sh "$BUILD_DIR"
stage ctest "5 minutes" "unit and integration tests (ctest)" run_ctest "$BUILD_DIR"
ctest_counts ctest

# The Windows build: cross-built (its dependencies from Debian's sources the first time),
# then its programs, unit tests and installer under wine.
if [ "${VURN_WINDOWS:-ON}" = ON ]; then
  stage windows-build "3 minutes" "cross-building for Windows into $WINDOWS_DIR" \
    env VURN_WINDOWS_TESTS=ON VURN_WERROR="${VURN_WERROR:-OFF}" JOBS="$JOBS" tools/build-windows.sh "$WINDOWS_DIR"
  gate
  if [ "$STAGE_OK" = 1 ]; then
    stage windows-ctest "2 minutes" "the Windows programs, tests and installer under wine" \
      run_ctest "$WINDOWS_DIR/cmake"
    ctest_counts windows-ctest
  fi
else
  echo "== the Windows stages are skipped (VURN_WINDOWS=OFF)"
fi

if [ "${VURN_EVIDENCE:-ON}" = OFF ]; then
  echo "== the sanitizer, fuzz and soak stages are skipped (VURN_EVIDENCE=OFF)"
  summary
fi

# -O1 with line tables builds in half the time of -O2 -g; Debug keeps assert() on.
stage asan-configure "10 s" "configuring $ASAN_DIR (AddressSanitizer and UBSan)" \
  cmake -S . -B "$ASAN_DIR" -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DVURN_WERROR="${VURN_WERROR:-OFF}" -DVURN_SANITIZE=ON -DVURN_BUILD_SDL=OFF -DVURN_BUILD_TOOLS=ON
gate
if [ "$STAGE_OK" = 1 ]; then
  stage asan-build "1 minute" "building under the sanitizers" cmake --build "$ASAN_DIR" -j"$JOBS"
  gate
  if [ "$STAGE_OK" = 1 ]; then
    stage asan-ctest "30 s" "the tests again under the sanitizers" run_ctest "$ASAN_DIR"
    ctest_counts asan-ctest
  fi
fi

# Each fuzz target is one check; run-fuzz.sh names the ones that fail.
stage fuzz "1 minute" "the fuzz targets, 20 s each" tools/run-fuzz.sh
ran=$(grep -cE '^== [a-z_]+: [0-9]+s from ' "$LOGS/fuzz.log")
bad=$(grep -cE '^run-fuzz: [a-z_]+ FAILED' "$LOGS/fuzz.log")
if [ "$ran" -eq 0 ]; then
  failed=$((failed + 1))  # not even built
else
  passed=$((passed + ran - bad))
  failed=$((failed + bad))
  # A failure that names no target (the build, the seeds) still fails the stage.
  if [ "$STAGE_OK" = 0 ] && [ "$bad" -eq 0 ]; then failed=$((failed + 1)); fi
  echo "   $((ran - bad)) of $ran targets found nothing, in ${STAGE_SECONDS} s"
fi

# The soaks' last line is their verdict and figures.
stage soak "10 s" "soak: an hour of show, and phases held, in the simulator" \
  env BUILD_DIR="$BUILD_DIR" tools/run-soak.sh --hours 1 --held-minutes 2
one "$(tail -1 "$LOGS/soak.log")"
# The sanitizers' own frames want more stack than the show does.
stage asan-soak "10 s" "the same soak under the sanitizers" \
  env BUILD_DIR="$ASAN_DIR" SOAK_STACK_KIB=1024 tools/run-soak.sh --hours 1 --held-minutes 1
one "$(tail -1 "$LOGS/asan-soak.log")"
summary
