#!/usr/bin/env bash
# Builds the browser folder with emscripten, installs the test's npm packages
# (npm ci, from package-lock.json) and runs browser_test.js, tablet_test.js and
# audit_test.js (Lighthouse and axe-core) in headless Chromium, then real_keys_test.js
# with real X keys into browsers with windows.
#   run_browser_tests.sh SOURCE_DIR WORK_DIR VURN_SIM
# Exit 77 (skipped) when emscripten, Chromium or node is not installed.
set -euo pipefail
src=$1 work=$2 sim=$3
chromium=${CHROMIUM:-/usr/bin/chromium}
for tool in emcmake node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (tools/install-deps.sh --test installs it)"
    exit 77
  fi
done
if [ ! -x "$chromium" ]; then
  echo "skipped: $chromium is not installed (tools/install-deps.sh --test installs it)"
  exit 77
fi
mkdir -p "$work/npm"
JOBS=${JOBS:-4} "$src/tools/build-web.sh" "$work/build" >"$work/build.log" 2>&1 || {
  tail -40 "$work/build.log"
  exit 1
}
cp "$src/package.json" "$src/package-lock.json" "$work/npm/"
# A private X server for the case that needs a window (full screen), when Xvfb is there.
if command -v Xvfb >/dev/null; then
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
  xvfb=$!
  exec 3>&-
  trap 'kill "$xvfb" 2>/dev/null' EXIT
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  if [ -s "$work/display" ]; then export VURN_TEST_DISPLAY=":$(cat "$work/display")"; fi
fi
# A window manager on it, for full screen and the keyboard's focus as a desktop has them.
if [ -n "${VURN_TEST_DISPLAY:-}" ] && command -v openbox >/dev/null; then
  DISPLAY=$VURN_TEST_DISPLAY openbox >"$work/openbox.log" 2>&1 &
  openbox=$!
  trap 'kill "$openbox" "$xvfb" 2>/dev/null' EXIT
fi
(cd "$work/npm" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
export CHROMIUM=$chromium NODE_PATH="$work/npm/node_modules"
status=0
node "$src/tests/web/browser_test.js" "$work/build/web" "$sim" || status=1
node "$src/tests/web/tablet_test.js" "$work/build/web" || status=1
node "$src/tests/web/audit_test.js" "$work/build/web" || status=1
# Real keys need the X server, xdotool and the window manager (the test skips without).
DISPLAY=${VURN_TEST_DISPLAY:-} node "$src/tests/web/real_keys_test.js" "$work/build/web" || status=1
exit $status
