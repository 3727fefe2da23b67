#!/usr/bin/env bash
# Renders the gallery with vurn-sim: for each phase A to Y an animated GIF of the phase
# held for a few seconds of show time (started by its key during the title, as a child
# would), one contact sheet of all 25, and a few stills at full size (screenshot-*.png). The files in docs/gallery/ are committed; to
# regenerate them after a change to the show, build and run this again:
#   tools/make-gallery.sh [PATH-TO-vurn-sim]
# A phase that is not built yet is left out (its tile says so); run again once it is.
# Needs ImageMagick (convert, montage).
set -euo pipefail
cd "$(dirname "$0")/.."
SIM=${1:-${BUILD_DIR:-build}/vurn-sim}
HOLD=${HOLD:-10}  # seconds of show time in each GIF
OUT=docs/gallery
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

# The contact sheet shows each phase as it stands at the end of its GIF, except where
# that moment says little: W ends each pass on a black screen, so it is caught mid-wipe,
# and O's line is caught halfway down its first sweep, with the title still below it.
declare -A still_at=([o]=0.9 [w]=1.2)
# A few of the tiles at full size are the software-centre listing's screenshots.
declare -A screenshot=([s]=1 [x]=1 [y]=1)

tiles=()
for p in a b c d e f g h i j k l m n o p q r s t u v w x y; do
  P=${p^^}
  "$SIM" --key "@5:$p" --seconds "$HOLD" --trace "$WORK/$p.txt" --gif "$WORK/$p.gif" \
    --png "$WORK/$p.png"
  if grep -q " phase $P$" "$WORK/$p.txt"; then
    mv "$WORK/$p.gif" "$OUT/$p.gif"
    if [ -n "${still_at[$p]:-}" ]; then
      "$SIM" --key "@5:$p" --seconds "${still_at[$p]}" --png "$WORK/$p.png"
    fi
    # The picture as the window shows it: 4:3, mode 13h stretched by nearest pixels.
    convert "$WORK/$p.png" -filter point -resize '640x480!' "$WORK/tile-$p.png"
    echo "phase $P: $OUT/$p.gif ($(stat -c %s "$OUT/$p.gif") bytes)"
    if [ -n "${screenshot[$p]:-}" ]; then
      convert "$WORK/tile-$p.png" -strip -define png:exclude-chunks=date,time "$OUT/screenshot-$p.png"
    fi
  else
    rm -f "$OUT/$p.gif"
    convert -size 640x480 xc:'#202020' -fill '#909090' -pointsize 40 -gravity center \
      -annotate +0+0 "not built yet" "$WORK/tile-$p.png"
    echo "phase $P: not built yet, left out"
  fi
  tiles+=(-label "$P" "$WORK/tile-$p.png")
done

# Five by five, in the order of the letters.
montage "${tiles[@]}" -tile 5x5 -geometry 256x192+6+6 -background '#101010' -fill white \
  -pointsize 18 "$WORK/sheet.png"
# No metadata, so that an unchanged show gives an unchanged file.
convert "$WORK/sheet.png" -strip -define png:exclude-chunks=date,time "$OUT/contact-sheet.png"
echo "wrote $OUT/contact-sheet.png"
