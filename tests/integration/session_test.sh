#!/usr/bin/env bash
# The login session as a display manager would start it: the installed session entry's
# command, alone on a bare X server (no window manager, no desktop). The show must fill
# the screen, start locked, keep every key, and end the session when it ends.
# Skips (status 77) only when Xvfb is not installed.
#   session_test.sh BUILD_DIR
set -uo pipefail
BUILD=$(realpath "${1:?build dir}")
# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"
skip_without_xvfb
for tool in xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

WORK=$(mktemp -d)
trap clean_up EXIT

TRACE=$WORK/trace.txt

cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 ||
  { echo "FAIL: cmake --install"; cat "$WORK/install.log"; exit 1; }
ENTRY=$WORK/prefix/share/xsessions/org.vurn.vurn.desktop
EXEC=$(sed -n 's/^Exec=//p' "$ENTRY")
TRY_EXEC=$(sed -n 's/^TryExec=//p' "$ENTRY")
check "the session entry runs the installed vurn, locked ($EXEC)" \
  test "$EXEC" = "$WORK/prefix/games/vurn --kid-secure"
check "the session entry's TryExec is the installed vurn ($TRY_EXEC)" test -x "$TRY_EXEC"

start_xvfb "$WORK" || exit 1

# As the display manager runs it, with a system service's PATH that holds no games
# folder; a trace to watch it by, and no sound driver so that every machine takes the
# same path.
# shellcheck disable=SC2086
(PATH=/usr/sbin:/usr/bin:/sbin:/bin SDL_AUDIODRIVER=none exec $EXEC --trace "$TRACE" 2>"$WORK/stderr") &
SHOW=$!
PIDS+=("$SHOW")
WID=""
wait_for 30 bash -c "xdotool search --name '^Vurn\$' >/dev/null 2>&1" &&
  WID=$(xdotool search --name '^Vurn$' | head -1)
check "the show opens its window" test -n "$WID"
check "the title starts" wait_for 20 traced "title 3000"
geometry() { xdotool getwindowgeometry "$WID" 2>/dev/null | awk '/Position|Geometry/ {print $2}' | tr '\n' ' '; }
fills_screen() { [ "$(geometry)" = "0,0 1024x768 " ]; }
check "with no window manager the show still fills the screen (got $(geometry))" wait_for 10 fills_screen
# The screen as the child sees it: the title's white text on black.
white() { [ "$(pixels count ffffff)" -gt 2000 ]; }
check "the title shows on the screen" wait_for 20 white
check "it starts locked, before any key" bash -c "grep -m1 -E ' (kidsecure on|key .*)$' '$TRACE' | grep -q 'kidsecure on$'"

xdotool key a
check "a key reaches the show" wait_for 20 traced "key a"
check "a letter sounds the sweep" wait_for 20 bash -c "[ \$(grep -c ' tone ' '$TRACE') -ge 66 ]"
xdotool key Escape
check "one Esc reaches the show" wait_for 20 traced "key #27"
sleep 1
check "one Esc leaves the session running" alive "$SHOW"

xdotool key --delay 300 Escape Escape Escape
check "three Esc presses in a row unlock it" wait_for 20 traced "kidsecure off"
sleep 1
xdotool key Escape
check "Esc in normal mode shows the farewell" wait_for 20 traced "farewell"
status=timeout
if wait_for 30 gone "$SHOW"; then
  wait "$SHOW"
  status=$?
fi
check "then the show ends, and the session with it, status 0 (got $status)" test "$status" = 0

echo "session_test: $passes passed, $failures failed"
test "$failures" -eq 0
