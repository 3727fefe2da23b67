#!/usr/bin/env bash
# Installs the Debian packages Vurn needs.
#   tools/install-deps.sh          what building and running needs (tools/debian-packages.txt)
#   tools/install-deps.sh --test   that, plus what the tests add (tools/debian-packages-test.txt,
#                                  and tools/debian-packages-test-bare.txt without the
#                                  packages they recommend) and the Windows build's tools
#   tools/install-deps.sh --windows  what tools/build-windows.sh needs (tools/debian-packages-windows.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
lists=(tools/debian-packages.txt)
# The desktops' shells under test recommend the rest of their desktop, a display manager
# among it, which a test machine must not get: these come without their recommends.
bare=()
case "${1:-}" in
  "") ;;
  --test)
    lists+=(tools/debian-packages-test.txt tools/debian-packages-windows.txt)
    bare=(tools/debian-packages-test-bare.txt)
    ;;
  --windows) lists=(tools/debian-packages-windows.txt) ;;
  -h|--help) sed -n '2,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "install-deps.sh: unknown option ${1:0:60} (try --help)" >&2; exit 2 ;;
esac
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
# missing LIST...: the packages of the lists that are not installed.
missing() {
  local p
  for p in $(cat "$@"); do
    # A Node.js from outside Debian brings its own npm, which Debian's npm package
    # conflicts with: an npm that runs is as good as the package.
    if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}
with=$(missing "${lists[@]}")
without=""
[ "${#bare[@]}" -eq 0 ] || without=$(missing "${bare[@]}")
if [ -n "$with$without" ]; then
  $SUDO apt-get update
  # shellcheck disable=SC2086
  [ -z "$with" ] || $SUDO apt-get install -y $with
  # shellcheck disable=SC2086
  [ -z "$without" ] || $SUDO apt-get install -y --no-install-recommends $without
fi
