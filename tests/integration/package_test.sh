#!/usr/bin/env bash
# The Debian package as cpack makes it from this build, checked by lintian with every
# tag it knows (pedantic and informational ones too: the hardening flags, stripped
# binaries, the copyright file, the changelog), and its control data. It builds in a
# private folder, so it runs beside the other install tests.
#   package_test.sh BUILD_DIR VERSION
set -uo pipefail
BUILD=$(realpath "${1:?build dir}")
VERSION=${2:?version}
for tool in cpack lintian dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"

if ! (cd "$BUILD" && cpack -G DEB -B "$WORK") >"$WORK/cpack.log" 2>&1; then
  echo "FAIL: cpack"
  cat "$WORK/cpack.log"
  exit 1
fi
deb=$(find "$WORK" -maxdepth 1 -name 'vurn_*.deb')
check "cpack made vurn_${VERSION}-1_*.deb (got: $deb)" \
  test "$(basename "$deb" | sed 's/_[^_]*\.deb$//')" = "vurn_${VERSION}-1"

# lintian warns once that it runs as root (as CI does); that is no finding.
lintian --pedantic --info --fail-on error,warning,info,pedantic "$deb" >"$WORK/lintian.txt" 2>&1
status=$?
findings=$(grep -v 'running with root privileges is not recommended' "$WORK/lintian.txt")
check "lintian --pedantic finds nothing (status $status): $findings" \
  bash -c "[ '$status' = 0 ] && [ -z \"\$1\" ]" _ "$findings"

deb_field() { dpkg-deb -f "$deb" "$1"; }
check "Version is $VERSION-1 (got $(deb_field Version))" test "$(deb_field Version)" = "$VERSION-1"
check "Section is games (got $(deb_field Section))" test "$(deb_field Section)" = games
contents=$(dpkg-deb -c "$deb")
check "the programs are in /usr/games" grep -q ' \./usr/games/vurn-sim$' <<<"$contents"
check "nothing is in /usr/bin" bash -c '! grep -q " \./usr/bin/" <<<"$1"' _ "$contents"

echo "package_test: $passes passed, $failures failed"
test "$failures" -eq 0
