#!/usr/bin/env bash
# Soaks the show in the simulator (vurn-soak) under a small stack limit, so a stack that
# grew with the length of the show would crash the run instead of hiding in 8 MiB.
#   tools/run-soak.sh --hours 24 --held-minutes 60     the full soak (a few minutes)
#   tools/run-soak.sh --hours 1 --held-minutes 2       the CI soak
#   BUILD_DIR      the build holding vurn-soak (default build)
#   SOAK_STACK_KIB the stack limit in KiB (default 64; the show needs a few KiB)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
ulimit -s "${SOAK_STACK_KIB:-64}"
exec "$BUILD_DIR/vurn-soak" "$@"
