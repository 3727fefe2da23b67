#!/usr/bin/env bash
# Follows the README on a fresh Debian 12 system, as a new user would: a minimal
# Debian 12 made by debootstrap, with this source tree copied in (as committed, no build
# folders), then
#   1. the run command's install, `tools/install-deps.sh`, after which nothing of the
#      test lists (tools/debian-packages-test*.txt) may be installed;
#   2. the run command's build, `tools/build-and-run.sh --version` (no display needed);
#   3. the package round trip of "Installing": the Release build, cpack, apt install,
#      both programs run from /usr/games, apt remove;
#   4. with --test, the test command `tools/install-deps.sh --test && tools/build-and-test.sh`.
# Needs root, debootstrap (Debian package debootstrap) and Debian's archive; takes about
# four minutes, fifteen with --test. The system is made in a temporary folder and removed.
#   tools/check-fresh-machine.sh [--test] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."
with_tests=0
keep=0
for a in "$@"; do
  case "$a" in
    --test) with_tests=1 ;;
    --keep) keep=1 ;;
    -h|--help) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "check-fresh-machine.sh: unknown option ${a:0:60} (try --help)" >&2; exit 2 ;;
  esac
done
[ "$(id -u)" = 0 ] || { echo "check-fresh-machine.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null ||
  { echo "check-fresh-machine.sh: needs debootstrap (apt-get install debootstrap)" >&2; exit 1; }
MIRROR=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

ROOT=$(mktemp -d /var/tmp/vurn-fresh.XXXXXX)
chmod 755 "$ROOT"  # the fresh system's /: tests that run as an unprivileged user read it
LOG=$ROOT.log
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  if [ "$keep" = 1 ]; then echo "kept $ROOT (log $LOG)"; else rm -rf "$ROOT" "$LOG"; fi
}
trap cleanup EXIT
fail() {
  echo "check-fresh-machine: FAILED: $*" >&2
  echo "check-fresh-machine: the end of the log ($LOG):" >&2
  tail -n 60 "$LOG" | sed 's/^/   | /' >&2
  keep=1
  exit 1
}
step() {  # step DESCRIPTION COMMAND...
  local what=$1 t0=$SECONDS
  shift
  echo "== $what" | tee -a "$LOG"
  "$@" >>"$LOG" 2>&1 || fail "$what"
  echo "   ok in $((SECONDS - t0)) s"
}
inside() {  # inside COMMAND: runs a shell command in the fresh system, in the source tree
  chroot "$ROOT" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    DEBIAN_FRONTEND=noninteractive bash -c "cd /src && $1"
}

step "a minimal Debian 12 (debootstrap, about two minutes)" \
  debootstrap --variant=minbase bookworm "$ROOT" "$MIRROR"
for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$ROOT/$m"
  mounted+=("$ROOT/$m")
done
cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
# The source as committed: what a fresh clone holds.
mkdir "$ROOT/src"
step "the source tree, as committed" bash -c "git archive HEAD | tar -x -C '$ROOT/src'"

installed_mib() { inside "dpkg-query -W -f='\${Installed-Size}\n' | awk '{ k += \$1 } END { print int(k / 1024) }'"; }
before=$(installed_mib)
step "the run command's packages: tools/install-deps.sh" inside "tools/install-deps.sh"
after=$(installed_mib)
# Packages of the test list may come in as dependencies of the run list's (python3 with
# the SDL headers), but none may be asked for.
asked=$(inside 'apt-mark showmanual | sort | comm -12 - <(sort tools/debian-packages-test.txt tools/debian-packages-test-bare.txt)')
[ -z "$asked" ] || fail "the run command asked for packages of the test list: $asked"
echo "   its packages take $((after - before)) MiB installed; nothing of the test list was asked for"
step "the run command builds and starts vurn: tools/build-and-run.sh --version" \
  inside 'tools/build-and-run.sh --version | grep -x "vurn [0-9.]*"'

step "the package, built as the README says" inside '
  cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
  cmake --build build-deb -j"$(nproc)" && (cd build-deb && cpack -G DEB)'
step "apt installs it" inside 'apt-get install -y ./build-deb/vurn_*.deb'
step "the installed programs run" inside '
  /usr/games/vurn --version && /usr/games/vurn-sim --polls 10 &&
  test -s /usr/share/metainfo/org.vurn.vurn.metainfo.xml &&
  test -s /usr/share/doc/vurn/copyright'
step "apt removes it again" inside 'apt-get remove -y vurn && ! test -e /usr/games/vurn'

if [ "$with_tests" = 1 ]; then
  step "the test command: tools/install-deps.sh --test && tools/build-and-test.sh (about ten minutes)" \
    inside 'tools/install-deps.sh --test && tools/build-and-test.sh'
  echo "   $(grep -E '^vurn tests: [0-9]+ passed, [0-9]+ failed$' "$LOG" | tail -1)"
fi
echo "check-fresh-machine: all good"
