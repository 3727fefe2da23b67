#!/usr/bin/env bash
# Runs the benchmarks (never part of ctest) and prints their figures; BENCHMARKS.md
# records them. Builds the normal build first.
#   BUILD_DIR     the build to use (default build)
#   BENCH_QUICK=1 shorter runs, for trying the script out
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVURN_BUILD_TOOLS=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" >/dev/null

echo "== machine"
lscpu | grep -E '^(Model name|CPU\(s\)):' || true
grep MemTotal /proc/meminfo || true
uname -sr

if [ ! -x "$BUILD_DIR/vurn_bench" ]; then
  echo "run-benchmarks: $BUILD_DIR/vurn_bench was not built (Google Benchmark missing?)" >&2
  exit 1
fi
echo "== the show in the simulator (Google Benchmark)"
"$BUILD_DIR/vurn_bench" --benchmark_counters_tabular=true 2>/dev/null

if [ -x "$BUILD_DIR/vurn_present_bench" ]; then
  echo "== presenting a frame on an SDL window (dummy video driver, Google Benchmark)"
  "$BUILD_DIR/vurn_present_bench" 2>/dev/null
fi

echo "== vurn-sim from the command line: an hour of show at the default delay"
/usr/bin/time -f "wall %e s, cpu %U+%S s, peak rss %M KiB" "$BUILD_DIR/vurn-sim" --seconds 3600

echo "== vurn-sim: peak memory over a day of Kid-Secure typing, against no key"
if [ "${BENCH_QUICK:-0}" = 1 ]; then
  python3 bench/vurn_sim_memory.py "$BUILD_DIR/vurn-sim" --seconds 2400
else
  python3 bench/vurn_sim_memory.py "$BUILD_DIR/vurn-sim"
fi

if [ -x "$BUILD_DIR/vurn" ]; then
  echo "== vurn under Xvfb"
  if [ "${BENCH_QUICK:-0}" = 1 ]; then
    python3 bench/vurn_xvfb.py "$BUILD_DIR/vurn" --cpu-seconds 5 --presses 5 --starts 2 --soak-minutes 2
  else
    python3 bench/vurn_xvfb.py "$BUILD_DIR/vurn" --cpu-seconds 30 --presses 30 --starts 5
  fi
  echo "== vurn on two monitors (Xorg's dummy driver)"
  if ! command -v Xorg >/dev/null || [ "$(id -u)" != 0 ]; then
    echo "skipped: needs Xorg with its dummy driver, run as root"
  elif [ "${BENCH_QUICK:-0}" = 1 ]; then
    python3 bench/vurn_monitors.py "$BUILD_DIR/vurn" --seconds 3 --phases a
  else
    python3 bench/vurn_monitors.py "$BUILD_DIR/vurn" --seconds 10
  fi
  echo "== vurn on Wayland (headless sway, software GL)"
  if [ "${BENCH_QUICK:-0}" = 1 ]; then
    python3 bench/vurn_sway.py "$BUILD_DIR/vurn" --cpu-seconds 3
  else
    python3 bench/vurn_sway.py "$BUILD_DIR/vurn" --cpu-seconds 15
  fi
else
  echo "== vurn was not built: no figures for the real program"
fi

# The browser build in headless Chromium (needs emscripten, chromium, node and npm).
if command -v emcmake >/dev/null && [ -x /usr/bin/chromium ] && command -v npm >/dev/null; then
  echo "== the browser build in headless Chromium"
  tools/build-web.sh "$BUILD_DIR/web-bench" >/dev/null
  mkdir -p "$BUILD_DIR/web-bench/npm"
  cp package.json package-lock.json "$BUILD_DIR/web-bench/npm/"
  (cd "$BUILD_DIR/web-bench/npm" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  if [ "${BENCH_QUICK:-0}" = 1 ]; then
    NODE_PATH="$BUILD_DIR/web-bench/npm/node_modules" node bench/web_bench.js "$BUILD_DIR/web-bench/web" --starts 2 --cpu-seconds 5
  else
    NODE_PATH="$BUILD_DIR/web-bench/npm/node_modules" node bench/web_bench.js "$BUILD_DIR/web-bench/web" --starts 5 --cpu-seconds 30
  fi
else
  echo "== no emscripten, chromium or npm: no figures for the browser build"
fi
