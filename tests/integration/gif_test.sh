#!/usr/bin/env bash
# vurn-sim --gif through the binary: frame count, frame times, picture size, file size,
# and the errors of its options.
#   gif_test.sh PATH-TO-vurn-sim
set -uo pipefail
SIM=$(realpath "${1:?vurn-sim}")
WORK=$(mktemp -d)
cd "$WORK" || exit 1
trap 'rm -rf "$WORK"' EXIT

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"

frames() { identify "$1" | wc -l; }
hundredths() { identify -format '%T\n' "$1" | awk '{s += $1} END {print s}'; }
canvases() { identify -format '%Wx%H\n' "$1" | sort -u | tr '\n' ' '; }

# Phase B adds dots at every step, so each of the 20 frame times of 2 s has its own picture.
"$SIM" --key @5:b --seconds 2 --gif "$WORK/b.gif"
check "a 2 s run exits 0" test $? -eq 0
check "it is a GIF89a" bash -c "head -c 6 '$WORK/b.gif' | grep -qx GIF89a"
check "20 frames at the default 10 per second (got $(frames "$WORK/b.gif"))" test "$(frames "$WORK/b.gif")" -eq 20
check "they last 2 s (got $(hundredths "$WORK/b.gif") hundredths)" test "$(hundredths "$WORK/b.gif")" -eq 200
check "every frame on a 640x480 canvas (got $(canvases "$WORK/b.gif"))" test "$(canvases "$WORK/b.gif")" = "640x480 "
check "the first frame covers the whole picture" test "$(identify -format '%wx%h' "$WORK/b.gif[0]")" = 640x480

"$SIM" --key @5:b --seconds 2 --fps 4 --gif "$WORK/b4.gif"
check "--fps 4: 8 frames (got $(frames "$WORK/b4.gif"))" test "$(frames "$WORK/b4.gif")" -eq 8
check "--fps 4: still 2 s" test "$(hundredths "$WORK/b4.gif")" -eq 200

# Mode 13h is presented at 640x480 too, and a stretch of show time with nothing drawn
# (phase U's one-second pauses) costs no extra frames.
"$SIM" --key @5:u --seconds 6 --gif "$WORK/u.gif"
check "mode 13h: a 640x480 canvas" test "$(canvases "$WORK/u.gif")" = "640x480 "
check "mode 13h: 6 s of show" test "$(hundredths "$WORK/u.gif")" -eq 600
check "held pictures merge into fewer than 60 frames (got $(frames "$WORK/u.gif"))" test "$(frames "$WORK/u.gif")" -lt 60

# The last frame is the screen at the stop: the same picture as --png, stretched to 4:3.
"$SIM" --key @5:d --seconds 3 --gif "$WORK/d.gif" --png "$WORK/d.png"
convert "$WORK/d.gif" -coalesce "$WORK/d-frames.png" 2>/dev/null
last=$(ls "$WORK"/d-frames*.png | sort -t- -k2 -V | tail -1)
"$SIM" --key @5:d --seconds 2.900000001 --png "$WORK/d29.png"
convert "$WORK/d29.png" -filter point -resize '640x480!' "$WORK/d29-4x3.png"
diff_pixels=$(compare -metric AE "$last" "$WORK/d29-4x3.png" null: 2>&1)
check "the frame at 2.9 s is the screen just after 2.9 s (differs in $diff_pixels pixels)" test "$diff_pixels" = 0

# Every phase held for ten seconds stays well under a few megabytes.
for p in a b c d e f g h i j k l m n o p q r s t u v w x y; do
  "$SIM" --key "@5:$p" --seconds 10 --trace "$WORK/t.txt" --gif "$WORK/p.gif"
  check "phase $p starts on its key" grep -q " phase ${p^^}$" "$WORK/t.txt"
  size=$(stat -c %s "$WORK/p.gif")
  check "phase $p: 10 s of GIF under 3 MB (got $size bytes)" test "$size" -lt 3000000
done

# Errors: a bad --fps is a bad option (status 2); an unwritable file is status 1.
for bad in "--fps 0" "--fps 51" "--fps ten" "--gif"; do
  # shellcheck disable=SC2086
  "$SIM" --polls 1 $bad >"$WORK/out" 2>"$WORK/err"
  status=$?
  check "'$bad' gives status 2" test "$status" -eq 2
  check "'$bad' gives one line on stderr" test "$(wc -l <"$WORK/err")" -eq 1
done
"$SIM" --polls 1 --gif "$WORK/no/such/dir/x.gif" >"$WORK/out" 2>"$WORK/err"
check "an unwritable GIF gives status 1" test $? -eq 1
check "and says which file" grep -q "no/such/dir/x.gif" "$WORK/err"

echo "gif_test: $passes passed, $failures failed"
test "$failures" -eq 0
