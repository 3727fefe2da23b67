#!/usr/bin/env bash
# Installs the Debian packages Vurn needs.
#   tools/install-deps.sh          what building and running needs (tools/debian-packages.txt)
#   tools/install-deps.sh --test   that, plus what the tests add (tools/debian-packages-test.txt)
#                                  and the Windows build's tools
#   tools/install-deps.sh --windows  what tools/build-windows.sh needs (tools/debian-packages-windows.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
lists=(tools/debian-packages.txt)
case "${1:-}" in
  "") ;;
  --test) lists+=(tools/debian-packages-test.txt tools/debian-packages-windows.txt) ;;
  --windows) lists=(tools/debian-packages-windows.txt) ;;
  -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
  *) echo "install-deps.sh: unknown option ${1:0:60} (try --help)" >&2; exit 2 ;;
esac
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
wanted=$(cat "${lists[@]}")
missing=$(for p in $wanted; do
  # A Node.js from outside Debian brings its own npm, which Debian's npm package
  # conflicts with: an npm that runs is as good as the package.
  if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
done)
if [ -n "$missing" ]; then
  $SUDO apt-get update
  # shellcheck disable=SC2086
  $SUDO apt-get install -y $missing
fi
