#!/usr/bin/env bash
# Builds Vurn and starts the show; arguments go to vurn (for example --windowed, or 500).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target vurn
exec "$BUILD_DIR/vurn" "$@"
