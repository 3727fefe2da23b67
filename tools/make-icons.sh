#!/usr/bin/env bash
# Makes the application icon from one of the show's own pictures: phase X's lattice of
# sliding bars, rendered by vurn-sim, presented at 4:3, cropped square and scaled down.
# Writes packaging/icons/vurn-{48,128,192,256,512}.png (192 and 512 are the sizes an
# installed web page's manifest needs) and packaging/windows/vurn.ico (16, 24, 32, 48
# and 256 pixels: the sizes Windows' Start menu, taskbar, Explorer and Apps list take),
# which are committed; run it again after
# a change to the show's drawing or palette (needs ImageMagick and a built vurn-sim):
#   tools/make-icons.sh [PATH-TO-vurn-sim]
set -euo pipefail
cd "$(dirname "$0")/.."
SIM=${1:-${BUILD_DIR:-build}/vurn-sim}
OUT=packaging/icons
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The start time of day picks the colours; this one gives five bright ones.
"$SIM" --clock 2000 --key @5:x --seconds 20 --png "$WORK/x.png"
# Mode 13h: 320x200 shown at 640x480 (nearest pixels), then the lattice's square; for
# the largest icon the same square from 1280x960, so that it is scaled down too.
convert "$WORK/x.png" -filter point -resize '640x480!' -crop 448x448+96+16 +repage "$WORK/square.png"
convert "$WORK/x.png" -filter point -resize '1280x960!' -crop 896x896+192+32 +repage "$WORK/square-big.png"
mkdir -p "$OUT"
for size in 48 128 192 256 512; do
  square=$WORK/square.png
  [ "$size" -le 448 ] || square=$WORK/square-big.png
  # Box filtering keeps the one-pixel-wide gaps of the lattice visible at small sizes;
  # no metadata, so that the files stay the same from run to run.
  convert "$square" -filter box -resize "${size}x${size}" -strip \
    -define png:exclude-chunks=date,time "$OUT/vurn-$size.png"
done
# Windows' icon: the small sizes as bitmaps, 256 as a PNG inside the file, as Windows
# wants them.
ico=()
for size in 16 24 32 48 256; do
  convert "$WORK/square.png" -filter box -resize "${size}x${size}" -strip "$WORK/ico-$size.png"
  ico+=("$WORK/ico-$size.png")
done
convert "${ico[@]}" packaging/windows/vurn.ico
echo "wrote $OUT/vurn-48.png, vurn-128.png, vurn-192.png, vurn-256.png, vurn-512.png and packaging/windows/vurn.ico"
