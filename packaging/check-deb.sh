#!/usr/bin/env bash
# Builds the Debian package from a build directory, checks it with lintian, installs it
# with apt as a user would, runs what it installed, and removes it again. It prints the
# package's control data and a line per step; the tools' own chatter goes to a log that
# is shown only when a step fails. Any failure ends it with status 1.
# Needs root (or sudo) and changes the system while it runs:
#   packaging/check-deb.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-${BUILD_DIR:-build}}")
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
LOG=$(mktemp)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then $SUDO apt-get remove -y vurn >>"$LOG" 2>&1 || true; fi
  rm -f "$LOG"
}
trap cleanup EXIT

fail() {
  echo "check-deb: FAILED: $*" >&2
  if [ -s "$LOG" ]; then echo "check-deb: the log of that step:" >&2; cat "$LOG" >&2; fi
  exit 1
}
step() {  # step DESCRIPTION COMMAND...: runs COMMAND with its output in the log
  local what=$1
  shift
  : >"$LOG"
  "$@" >>"$LOG" 2>&1 || fail "$what"
  echo "check-deb: $what: ok"
}

step "cpack builds the package" bash -c "cd '$BUILD' && rm -f vurn_*.deb && cpack -G DEB"
debs=("$BUILD"/vurn_*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "expected one vurn_*.deb in $BUILD, got: ${debs[*]}"
deb=${debs[0]}
echo "== $deb"
dpkg-deb -I "$deb"

# Read the whole listing first: a reader that stops early (grep -q) breaks dpkg-deb's pipe.
contents=$(dpkg-deb -c "$deb") || fail "dpkg-deb cannot list $deb"
depends=$(dpkg-deb -f "$deb" Depends) || fail "dpkg-deb cannot read the control data"
for lib in libc6 libstdc++6 libpng16-16 libgif7; do
  grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
with_vurn=0
if grep -q ' \./usr/games/vurn$' <<<"$contents"; then
  with_vurn=1
  grep -q 'libsdl2-2.0-0' <<<"$depends" || fail "Depends lacks libsdl2-2.0-0: $depends"
fi
grep -q ' \./usr/games/vurn-sim$' <<<"$contents" || fail "the package lacks /usr/games/vurn-sim"

# Every tag lintian knows, pedantic and informational ones included, fails the check.
step "lintian --pedantic finds nothing" \
  lintian --pedantic --info --fail-on error,warning,info,pedantic "$deb"

installed=1
step "apt installs it" $SUDO apt-get install -y "$deb"
if [ "$with_vurn" = 1 ]; then
  step "vurn --version runs" env -u DISPLAY -u WAYLAND_DISPLAY /usr/games/vurn --version
fi
step "vurn-sim runs" /usr/games/vurn-sim --polls 10
step "the desktop entries are valid" desktop-file-validate \
  /usr/share/applications/org.vurn.vurn.desktop /usr/share/xsessions/org.vurn.vurn.desktop
step "the software-centre listing is valid" \
  appstreamcli validate --pedantic --no-net /usr/share/metainfo/org.vurn.vurn.metainfo.xml
step "man finds both manual pages" man -w vurn vurn-sim
step "apt removes it" $SUDO apt-get remove -y vurn
installed=0
step "nothing of it is left" bash -c '! dpkg -s vurn 2>/dev/null | grep -q "^Status: install ok"'
echo "check-deb: all good"
