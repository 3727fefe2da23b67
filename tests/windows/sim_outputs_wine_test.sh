#!/usr/bin/env bash
# vurn-sim.exe's output files under wine: a file that is there already is replaced by
# the whole new one (Windows renames onto an existing name only when told to), nothing
# is left beside it, two options naming one file, in either slash, are refused, and
# names in other scripts than Latin are written as given (Windows hands a program its
# command line in the ANSI code page unless the program asks for UTF-8).
set -uo pipefail
WINE_RUN=${1:?usage: sim_outputs_wine_test.sh PATH-TO-wine-run PATH-TO-vurn-sim.exe}
SIM=${2:?usage: sim_outputs_wine_test.sh PATH-TO-wine-run PATH-TO-vurn-sim.exe}

# shellcheck source=../integration/lib/vurn_test.sh
. "$(dirname "$0")/../integration/lib/vurn_test.sh"
WORK=$(mktemp -d)
trap clean_up EXIT
export DISPLAY=
sim() { "$WINE_RUN" "$SIM" "$@"; }
png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ]; }

echo "an old file" >"$WORK/shot.png"
check "a run writes its picture over a file that is there" sim --polls 200 --png "$WORK/shot.png"
check "the file is the whole new picture" png "$WORK/shot.png"
check "a second run replaces it again" sim --key @5:k --polls 400 --png "$WORK/shot.png" --trace "$WORK/trace"
check "still a whole picture" png "$WORK/shot.png"
check "nothing is left beside the outputs" test "$(ls -A "$WORK" | tr '\n' ' ')" = "shot.png trace "
check "the trace's lines end in LF alone" bash -c "! grep -q $'\r' '$WORK/trace'"

sim --polls 200 --png "$WORK/one" --dump "$WORK/one" 2>"$WORK/err"
status=$?
check "two outputs in one file are refused with status 2 (got $status)" test "$status" = 2
check "and named" grep -q "are one file" "$WORK/err"
winpath=$(sed 's|/|\\|g' <<<"$WORK/one")
sim --polls 200 --png "$WORK/one" --gif "$winpath" 2>"$WORK/err"
status=$?
check "also when one is written with backslashes (got $status)" test "$status" = 2
check "nothing was written" test ! -e "$WORK/one"

# Each name in a folder of its own with the same name: the folder's part of the path
# goes through the same conversions as the file's.
for name in "выход" "出力" "Ελληνικά-ünï"; do
  dir=$WORK/$name
  mkdir "$dir"
  sim --key @5:k --polls 300 --png "$dir/$name.png" --trace "$dir/$name.txt" 2>"$WORK/err"
  status=$?
  check "outputs named $name are written (status $status, $(head -c 200 "$WORK/err"))" test "$status" = 0
  check "  the picture has that name" png "$dir/$name.png"
  check "  the trace has that name" grep -q "key k" "$dir/$name.txt"
  check "  and nothing else is in the folder" test "$(ls -A "$dir" | tr '\n' ' ')" = "$name.png $name.txt "
done
sim --polls 200 --png "$WORK/нет/снимок.png" 2>"$WORK/err"
check "a folder that is not there is named in the error as given" \
  grep -qF "cannot write '$WORK/нет/снимок.png'" "$WORK/err"

echo "sim_outputs_wine_test: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
