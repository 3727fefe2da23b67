#!/usr/bin/env bash
# Builds Vurn for web browsers with Debian's emscripten.
#   tools/build-web.sh [BUILD_DIR]   (default build-web)
# The static folder is then BUILD_DIR/web: serve it with any static web server and open
# index.html, or open BUILD_DIR/web/vurn-offline.html straight from the disk.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help) sed -n '2,5s/^# \{0,1\}//p' "$0"; exit 0 ;;
  -*) echo "build-web.sh: unknown option ${1:0:60} (try --help)" >&2; exit 2 ;;
esac
BUILD_DIR=${1:-build-web}
if ! command -v emcmake >/dev/null; then
  echo "build-web.sh: emcmake not found: install Debian's emscripten package" >&2
  exit 1
fi
# Debian's emscripten runs its own JavaScript tools with the system's node modules.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DVURN_WERROR="${VURN_WERROR:-OFF}"
cmake --build "$BUILD_DIR" -j"${JOBS:-$(nproc)}"
echo "build-web.sh: the static folder is $BUILD_DIR/web"
