#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands there, then runs the
# installed binaries from it.
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION WITH_VURN(0|1)
set -uo pipefail
BUILD=$(realpath "${1:?build dir}")
SRC=$(realpath "${2:?source dir}")
VERSION=${3:?version}
WITH_VURN=${4:?0 or 1}
PREFIX=$(mktemp -d)
LOG=$(mktemp)
trap 'rm -rf "$PREFIX" "$LOG"' EXIT

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"

cmake --install "$BUILD" --prefix "$PREFIX" >"$LOG" 2>&1
check "cmake --install succeeds" test $? -eq 0 || cat "$LOG"

expected=(
  games/vurn-sim
  share/applications/org.vurn.vurn.desktop
  share/xsessions/org.vurn.vurn.desktop
  share/icons/hicolor/48x48/apps/vurn.png
  share/icons/hicolor/128x128/apps/vurn.png
  share/icons/hicolor/256x256/apps/vurn.png
  share/man/man6/vurn.6.gz
  share/man/man6/vurn-sim.6.gz
  share/doc/vurn/README.md
  share/doc/vurn/FONT-LICENSE
  share/doc/vurn/copyright
  share/doc/vurn/changelog.gz
  share/doc/vurn/changelog.Debian.gz
  share/lintian/overrides/vurn
  share/metainfo/org.vurn.vurn.metainfo.xml
)
if [ "$WITH_VURN" = 1 ]; then expected+=(games/vurn); fi
for f in "${expected[@]}"; do
  check "$f is installed and not empty" test -s "$PREFIX/$f"
done
# Nothing else: no test binaries, no libraries, no headers.
unexpected=$(cd "$PREFIX" && find . -type f | sed 's|^\./||' | sort |
  comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
check "nothing installed beyond the list (got: $unexpected)" test -z "$unexpected"

for f in games/vurn-sim games/vurn; do
  [ -e "$PREFIX/$f" ] || continue
  check "$f is executable" test -x "$PREFIX/$f"
done

# The installed binaries run on their own, away from the build tree.
cd "$PREFIX"
"$PREFIX/games/vurn-sim" --polls 10 --trace "$PREFIX/t.txt"
check "installed vurn-sim runs (status 0)" test $? -eq 0
check "installed vurn-sim shows the title" grep -q ' title 3000$' "$PREFIX/t.txt"
if [ "$WITH_VURN" = 1 ]; then
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$PREFIX/games/vurn" --version 2>&1)
  check "installed vurn --version works without a display" test $? -eq 0
  check "vurn --version names $VERSION (got: $out)" grep -q -- "$VERSION" <<<"$out"
fi

# Icons: PNGs of the size their folder says.
for size in 48 128 256; do
  got=$(identify -format '%m %wx%h' "$PREFIX/share/icons/hicolor/${size}x${size}/apps/vurn.png" 2>&1)
  check "icon ${size}x${size} is a PNG of that size (got: $got)" test "$got" = "PNG ${size}x${size}"
done

# Desktop entries, as installed: valid, and pointing at what was installed.
for f in share/applications/org.vurn.vurn.desktop share/xsessions/org.vurn.vurn.desktop; do
  check "$f passes desktop-file-validate" desktop-file-validate "$PREFIX/$f"
done
check "the menu entry's icon is installed under that name" \
  bash -c "grep -qx 'Icon=vurn' '$PREFIX/share/applications/org.vurn.vurn.desktop' && test -e '$PREFIX/share/icons/hicolor/48x48/apps/vurn.png'"
check "the login session runs the vurn of this prefix" \
  grep -qx "Exec=$PREFIX/games/vurn --kid-secure" "$PREFIX/share/xsessions/org.vurn.vurn.desktop"

# Manual pages: compressed, the version filled in, and they render without warnings.
for page in vurn vurn-sim; do
  gz="$PREFIX/share/man/man6/$page.6.gz"
  check "$page.6.gz is gzip" gzip -t "$gz"
  check "$page.6 carries version $VERSION" bash -c "zcat '$gz' | grep -q '^\.TH .*\"Vurn $VERSION\"'"
  check "$page.6 has no unfilled @VARIABLE@" bash -c "! zcat '$gz' | grep -q '@[A-Z_]*@'"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$gz" 2>&1 >/dev/null)
  check "installed $page.6 renders without warnings ($warnings)" test -z "$warnings"
done

# The changelogs: Debian's names its package version, the upstream one is NEWS.
check "changelog.Debian.gz names version $VERSION-1" \
  bash -c "zcat '$PREFIX/share/doc/vurn/changelog.Debian.gz' | head -1 | grep -q '^vurn ($VERSION-1) '"
check "changelog.gz is NEWS" bash -c "zcat '$PREFIX/share/doc/vurn/changelog.gz' | cmp -s - '$SRC/NEWS'"
check "NEWS starts with version $VERSION" bash -c "head -1 '$SRC/NEWS' | grep -q '^Vurn $VERSION '"
check "the copyright file is machine-readable" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$PREFIX/share/doc/vurn/copyright"

check "README.md is the project's own" cmp -s "$SRC/README.md" "$PREFIX/share/doc/vurn/README.md"
check "FONT-LICENSE is the font's licence" \
  cmp -s "$SRC/src/platform/model/FONT-LICENSE" "$PREFIX/share/doc/vurn/FONT-LICENSE"

echo "install_test: $passes passed, $failures failed"
test "$failures" -eq 0
