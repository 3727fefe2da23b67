#!/usr/bin/env bash
# The manual pages: they render without a warning, have the sections a reader looks for,
# and document exactly the options that the programs' --help lists.
#   man_pages_test.sh MAN_DIR PATH-TO-vurn-sim [PATH-TO-vurn]
set -uo pipefail
MAN_DIR=${1:?dir of the built vurn.6 and vurn-sim.6}
SIM=${2:?vurn-sim}
VURN=${3:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"

options_of() { grep -o -- '--[a-z][a-z-]*' | sort -u; }

page_check() {  # page_check PAGE PROGRAM SECTION...
  local page=$1 program=$2
  shift 2
  local src=$MAN_DIR/$page.6
  check "$page.6 exists" test -s "$src"
  local warnings
  warnings=$(groff -man -ww -z "$src" 2>&1)
  check "$page.6: groff -ww finds nothing ($warnings)" test -z "$warnings"
  warnings=$(LC_ALL=C MANWIDTH=80 man --warnings -l "$src" 2>&1 >"$WORK/$page.txt")
  check "$page.6: man --warnings finds nothing ($warnings)" test -z "$warnings"
  for section in "$@"; do
    check "$page.6 has the section $section" grep -qx "$section" "$WORK/$page.txt"
  done
  # Options: what the page documents and what the program's --help lists, both ways.
  "$program" --help | options_of >"$WORK/$page.help"
  sed -n '/^OPTIONS$/,/^[A-Z]/p' "$WORK/$page.txt" | options_of | grep -vx -- '--' >"$WORK/$page.doc"
  local missing extra
  missing=$(comm -23 "$WORK/$page.help" "$WORK/$page.doc" | tr '\n' ' ')
  extra=$(comm -13 "$WORK/$page.help" "$WORK/$page.doc" | tr '\n' ' ')
  check "$page.6 documents every option of --help (missing: $missing)" test -z "$missing"
  check "$page.6 documents no option that --help lacks (extra: $extra)" test -z "$extra"
}

page_check vurn-sim "$SIM" NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES
if [ -n "$VURN" ]; then
  page_check vurn "$VURN" NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "KID-SECURE MODE" \
    "EXIT STATUS" FILES
  # The synopsis, the forms a reader scans first, has every option too.
  sed -n '/^SYNOPSIS$/,/^[A-Z]/p' "$WORK/vurn.txt" | options_of | grep -vx -- '--' >"$WORK/synopsis"
  missing=$(comm -23 "$WORK/vurn.help" "$WORK/synopsis" | tr '\n' ' ')
  check "vurn.6: the SYNOPSIS names every option of --help (missing: $missing)" test -z "$missing"
  # The one file vurn keeps between runs: the note of GNOME's settings it holds shut.
  check "vurn.6: FILES names the note of GNOME's settings" bash -c "sed -n '/^FILES$/,/^[A-Z]/p' '$WORK/vurn.txt' | grep -q 'gnome-settings-held'"
fi

echo "man_pages_test: $passes passed, $failures failed"
test "$failures" -eq 0
