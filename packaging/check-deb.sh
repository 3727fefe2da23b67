#!/usr/bin/env bash
# Builds the Debian package from a build directory, shows its control data, installs it
# with apt as a user would, runs what it installed, and removes it again.
# Needs root (or sudo) and changes the system while it runs:
#   packaging/check-deb.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-${BUILD_DIR:-build}}")
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive

(cd "$BUILD" && rm -f vurn_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD"/vurn_*.deb)
echo "== $deb"
dpkg-deb -I "$deb"

fail() { echo "check-deb: $*" >&2; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libpng16-16 libgif7; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
if dpkg-deb -c "$deb" | grep -q '\./usr/bin/vurn$'; then
  grep -q 'libsdl2-2.0-0' <<<"$depends" || fail "Depends lacks libsdl2-2.0-0: $depends"
fi

$SUDO apt-get install -y "$deb"
trap '$SUDO apt-get remove -y vurn >/dev/null' EXIT
echo "== installed files"
dpkg -L vurn
echo "== running them"
if [ -x /usr/bin/vurn ]; then
  env -u DISPLAY -u WAYLAND_DISPLAY vurn --version
fi
vurn-sim --polls 10
echo "vurn-sim --polls 10: status $?"
desktop-file-validate /usr/share/applications/vurn.desktop /usr/share/xsessions/vurn.desktop
man -w vurn vurn-sim
echo "check-deb: all good; removing the package again"
