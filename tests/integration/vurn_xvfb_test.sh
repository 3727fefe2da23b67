#!/usr/bin/env bash
# Runs the real vurn in a virtual X server under a window manager: keys go in with
# xdotool, the picture comes back as screenshots (lib's pixel probe), events from vurn's --trace.
# Skips (status 77) only when Xvfb is not installed.
set -uo pipefail
USAGE="usage: vurn_xvfb_test.sh PATH-TO-vurn PATH-TO-x_probe PATH-TO-x_late_wakeup.so"
VURN=${1:?$USAGE}
PROBE=${2:?$USAGE}
LATE_WAKEUP=${3:?$USAGE}

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"
skip_without_xvfb
for tool in xdotool openbox; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

WORK=$(mktemp -d)
trap clean_up EXIT



# vurn's trace (traced and the rest: lib/vurn_test.sh).
TRACE=$WORK/trace.txt
# What vurn said on stderr, after a check of how it ended failed.
said() { sed 's/^/   vurn said: /' "$WORK/stderr"; }

# The screen: white, black, grey and coloured pixels of a part of the picture, in the
# 640x480 picture's own coordinates.
counts() { pixels sample "$WID" "$@"; }
# white_on_black X0 Y0 X1 Y1: the area shows white text on black (grey only where the
# window's scaling blends the two), no colour.
white_on_black() {
  local c
  c=$(counts "$@") || return 1
  [ "$(field white <<<"$c")" -gt 300 ] && [ "$(field colour <<<"$c")" -eq 0 ] &&
    [ "$(field grey <<<"$c")" -lt "$(field white <<<"$c")" ] &&
    [ "$(field black <<<"$c")" -gt "$(field white <<<"$c")" ]
}
# all_black X0 Y0 X1 Y1
all_black() {
  local c
  c=$(counts "$@") || return 1
  [ "$(field white <<<"$c")" -eq 0 ] && [ "$(field colour <<<"$c")" -eq 0 ] && [ "$(field grey <<<"$c")" -eq 0 ]
}
# The title's text where it stands: text rows 1 and 2 (y 16 to 47, inside the frame),
# the empty rows 12 to 14 below the frame, and row 15 ("This program accepts ...").
title_shown() { white_on_black 48 16 300 47 && all_black 0 196 639 232 && white_on_black 0 240 600 255; }
# The title's frame (its top edge, y 1) flashes in random colours of the palette: one
# that is neither black, white nor grey comes within a few frames.
frame_coloured() { [ "$(counts 8 0 320 2 | field colour)" -gt 100 ]; }
# Phase D, held: the screen is no longer the title, and small boxes of the 256-colour
# palette rain over it: colour well beyond a few stray pixels.
phase_drawn() { ! title_shown && [ "$(counts 0 0 639 479 | field colour)" -gt 2000 ]; }

# start_server [XVFB-OPTION...]: start_xvfb, with the keyboard's autorepeat off. A key
# that xdotool presses and releases must not repeat when a busy machine gives xdotool no
# CPU between the two: the server would add presses of its own.
start_server() { start_xvfb "$WORK" "$@" && xset r off; }

# A virtual screen of 1024x768 on a free display number, a window manager, and a
# second window for Alt+Tab to switch to.
start_server || exit 1
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
"$PROBE" wait-wm 20 || { echo "FAIL: openbox did not start"; cat "$WORK/openbox.log"; exit 1; }
"$PROBE" other-window &
PIDS+=($!)
wait_for 20 xdotool search --name '^other$' >/dev/null || { echo "FAIL: no second window"; exit 1; }

# start_vurn_window ARGS...: vurn in a window (start_vurn), found and activated; sets
# VURN_PID and WID.
start_vurn_window() {
  start_vurn --windowed "$@"
  WID=""
  local deadline=$((SECONDS + 30))
  while [ -z "$WID" ] && ((SECONDS < deadline)) && alive "$VURN_PID"; do
    WID=$(xdotool search --name '^Vurn$' 2>/dev/null | head -1)
    [ -n "$WID" ] || sleep 0.1
  done
  [ -n "$WID" ] && xdotool windowactivate --sync "$WID" 2>/dev/null
}

# ---- The whole way through: title, a phase, Kid-Secure mode and out, the farewell.
start_vurn_window
check "vurn opens its window" test -n "$WID"
# The desktop file's id, for desktops to know the window's program by (its name and icon
# in a task switcher; StartupWMClass in the desktop file says the same).
wm_class=$(xprop -id "$WID" WM_CLASS 2>&1)
check "the window's WM_CLASS is the desktop file's id ($wm_class)" \
  test "$wm_class" = 'WM_CLASS(STRING) = "org.vurn.vurn", "org.vurn.vurn"'
check "the title is shown, white on black" wait_for 20 title_shown
check "the title's frame flashes in colour" wait_for 20 frame_coloured
check "no sound device: one line on stderr" bash -c "[ \$(wc -l <'$WORK/stderr') -eq 1 ] && grep -q 'no sound' '$WORK/stderr'"

xdotool key d
check "d is read" wait_for 20 traced "key d"
check "d starts phase D" wait_for 20 traced_after "key d" "phase D"
check "phase D draws in colour" wait_for 20 phase_drawn

xdotool key space
check "Space shows the banner with its flickering line" pixels banner "$WID" 20 "$VURN_PID"
check "Space turns Kid-Secure mode on" wait_for 20 traced "kidsecure on"

xdotool key alt+F4
check "Alt+F4 reaches vurn as a key" wait_for 20 traced "key #0k"
check "Alt+F4 leaves vurn running" alive "$VURN_PID"

"$PROBE" close "$WID"
xdotool key x  # events come in order: once x is read, the close request has been seen
check "a key after the close request is read" wait_for 20 traced "key x"
check "the close request leaves vurn running" alive "$VURN_PID"

xdotool key alt+Tab
check "Alt+Tab reaches vurn as a key" wait_for 20 traced "key #0#165"
xdotool key y
check "keys still reach vurn after Alt+Tab" wait_for 20 traced "key y"
check "vurn keeps the focus" wait_for 10 bash -c "[ \"\$(xdotool getwindowfocus)\" = '$WID' ]"

# A new window takes the focus: vurn takes it back and keeps the keys.
"$PROBE" intruder intruder >"$WORK/intruder" &
PIDS+=($!)
check "a new window takes the focus" wait_for 20 grep -q focused "$WORK/intruder"
check "vurn takes the focus back" wait_for 20 bash -c "[ \"\$(xdotool getwindowfocus)\" = '$WID' ]"
xdotool key w
check "keys reach vurn after another window took the focus" wait_for 20 traced "key w"

# Each key's sweep throws away keys that wait meanwhile; the Esc presses come once the
# next phase has started.
check "a phase starts after w" wait_for 20 traced_after "key w" "phase [A-Y]"
xdotool key --delay 150 Escape Escape Escape
check "three Esc presses turn Kid-Secure mode off" wait_for 20 traced "kidsecure off"
check "a phase starts in normal mode" wait_for 20 traced_after "kidsecure off" "phase [A-Y]"
xdotool key Escape
wait_exit 20
check "Esc ends vurn with status 0 (got $status)" test "$status" = 0 || said
check "the farewell ran" traced "farewell"
check "the trace ends with exit 0" bash -c "tail -1 '$TRACE' | grep -q ' exit 0$'"
check "the window is gone" bash -c "! xdotool search --name '^Vurn$' >/dev/null 2>&1"

# ---- Normal mode: a close request ends vurn at once, status 0.
start_vurn_window
check "second run opens its window" test -n "$WID"
wait_for 20 title_shown
"$PROBE" close "$WID"
wait_exit 10
check "a close request in normal mode ends vurn with status 0 (got $status)" test "$status" = 0 || said

# ---- The same when the server handles SDL's wakeup messages only after the window is
# gone (x_late_wakeup.cpp), as a busy server may: the program still ends with status 0.
VURN_LAUNCH=(env LD_PRELOAD="$LATE_WAKEUP" X_LATE_WAKEUP_LOG="$WORK/held")
start_vurn_window
VURN_LAUNCH=()
check "with late wakeups vurn opens its window" test -n "$WID"
wait_for 20 title_shown
"$PROBE" close "$WID"
wait_exit 10
check "SDL's wakeups were held back for after the window" test -s "$WORK/held"
check "a close request with late wakeups ends vurn with status 0 (got $status)" test "$status" = 0 || said

# ---- Normal mode: Ctrl+C in the terminal (SIGINT) ends vurn at once, status 130.
start_vurn_window
check "the SIGINT run opens its window" test -n "$WID"
wait_for 20 title_shown
kill -INT "$VURN_PID"
wait_exit 10
check "SIGINT ends vurn with status 130 (got $status)" test "$status" = 130 || said

# ---- SIGTERM ends vurn even in Kid-Secure mode, status 143.
start_vurn_window --kid-secure
check "Kid-Secure run opens its window" test -n "$WID"
check "--kid-secure starts in Kid-Secure mode" wait_for 20 traced "kidsecure on"
kill -TERM "$VURN_PID"
wait_exit 10
check "SIGTERM in Kid-Secure mode ends vurn with status 143 (got $status)" test "$status" = 143 || said

# ---- Any key going down cuts a timed wait short, Shift too. Phase U spends most of its
# time in one-second waits between its bursts, each of which reseeds: with Shift going
# down ten times a second, the bursts come much faster. Both stretches are eight seconds
# of the show's own time, read from its trace (on a busy machine it runs behind the wall
# clock), and the Shift presses go on until the second one is over.
start_vurn_window
check "phase U run opens its window" test -n "$WID"
wait_for 20 title_shown
xdotool key u
wait_for 20 traced "phase U"
start=$(awk '/ phase U$/ {print $2; exit}' "$TRACE")
start=${start:-0}
plus() { echo "$1 + $2" | bc; }
# show_passed T: the trace has a line of show time T or later.
show_passed() { awk -v t="$1" '$2 >= t {found = 1} END {exit !found}' "$TRACE" 2>/dev/null; }
# The show time of the first reseed after show time T; reseeded_after T: there is one.
reseed_after() { awk -v t="$1" '/ reseed / && $2 > t {print $2; exit}' "$TRACE" 2>/dev/null; }
reseeded_after() { [ -n "$(reseed_after "$1")" ]; }
reseeds_between() { awk -v a="$1" -v b="$2" '/ reseed / && $2 >= a && $2 < b {n++} END {print n + 0}' "$TRACE"; }
wait_for 60 show_passed "$(plus "$start" 8)"
pressed_from=$(awk 'END {print $2}' "$TRACE")
xdotool key --repeat 600 --repeat-delay 100 shift &
SHIFTS=$!
PIDS+=("$SHIFTS")
# From the first burst that a press can have brought on.
wait_for 60 reseeded_after "$pressed_from"
from=$(reseed_after "$pressed_from")
from=${from:-$pressed_from}
wait_for 60 show_passed "$(plus "$from" 8)"
kill "$SHIFTS" 2>/dev/null
wait "$SHIFTS" 2>/dev/null
xdotool keyup shift  # stopped between a press and its release, Shift would stay down
quiet=$(reseeds_between "$start" "$(plus "$start" 8)")
pressed=$(reseeds_between "$from" "$(plus "$from" 8)")
echo "phase U: $quiet bursts in 8 s without a key, $pressed with Shift going down"
check "Shift going down cuts the waits short ($quiet bursts in 8 s without, $pressed with)" \
  test "$pressed" -ge $((quiet * 3 / 2)) -a "$pressed" -ge 6
kill -TERM "$VURN_PID"
wait_exit 10

# ---- Mouse buttons play as keys: one press, one key of its own (#0#255), in normal and
# in Kid-Secure mode; with --no-pointer they do nothing. Events come in order: once the
# x typed after the clicks is read, every click before it has been seen.
presses() { grep -cE '^[0-9]+ [0-9.]+ key #0#255$' "$TRACE"; }
# The tones between the last press and the next scheduler.
tones_after_last_press() {
  awk '/ key #0#255$/ {n = 0; counting = 1; next} counting && / tone / {n++}
    counting && / scheduler$/ {counting = 0; last = n} END {print last + 0}' "$TRACE"
}
start_vurn_window
check "pointer run opens its window" test -n "$WID"
wait_for 20 title_shown
xdotool mousemove --window "$WID" 200 150 click 1
xdotool key x
check "a key after a click is read" wait_for 20 traced "key x"
check "a click gives one key (got $(presses))" test "$(presses)" -eq 1
check "the click sounds three tones" bash -c "grep -A3 ' key #0#255$' '$TRACE' | grep -c ' tone ' | grep -qx 3"
xdotool click 3
xdotool key y
check "a key after the right button is read" wait_for 20 traced "key y"
check "the right button gives one more key (got $(presses))" test "$(presses)" -eq 2
xdotool key space
check "Kid-Secure mode for the click" wait_for 20 traced "kidsecure on"
check "a phase starts in Kid-Secure mode" wait_for 20 traced_after "kidsecure on" "phase [A-Y]"
xdotool click 1
check "a click in Kid-Secure mode is read" wait_for 20 bash -c "[ \$(grep -cE ' key #0#255\$' '$TRACE') -eq 3 ]"
check "a click in Kid-Secure mode sweeps and moves on" wait_for 20 traced_after "key #0#255" "scheduler"
check "the sweep is 66 tones (got $(tones_after_last_press))" test "$(tones_after_last_press)" -eq 66
kill -TERM "$VURN_PID"
wait_exit 10

start_vurn_window --no-pointer
check "--no-pointer run opens its window" test -n "$WID"
wait_for 20 title_shown
xdotool mousemove --window "$WID" 200 150 click 1 click 3 click 2
xdotool key x
check "with --no-pointer a key after the clicks is read" wait_for 20 traced "key x"
check "with --no-pointer a click gives no key (got $(presses))" test "$(presses)" -eq 0
kill -TERM "$VURN_PID"
wait_exit 10

# ---- A server that cannot share memory with vurn (as one on another machine): frames
# go the plain way, through SDL's window surface, and still show.
start_server -extension MIT-SHM || exit 1
check "the second server has no MIT-SHM" bash -c "! xdpyinfo 2>/dev/null | grep -q MIT-SHM"
start_vurn_window
check "without shared memory vurn opens its window" test -n "$WID" || said
check "without shared memory the title is shown" wait_for 20 title_shown
xdotool key d
check "without shared memory phase D draws in colour" wait_for 20 phase_drawn
kill -TERM "$VURN_PID"
wait_exit 10
check "without shared memory SIGTERM ends vurn with status 143 (got $status)" test "$status" = 143 || said

# ---- Screens of other depths. 30 (10 bits a channel, as some monitors have) shows the
# picture in its colours, with shared memory and without; 8 (256 colours) cannot, and
# says so in one line that names the depth and what to do.
for shm in with without; do
  if [ "$shm" = with ]; then
    XVFB_DEPTH=30 start_server || exit 1
  else
    XVFB_DEPTH=30 start_server -extension MIT-SHM || exit 1
  fi
  start_vurn_window
  check "depth 30 $shm shared memory: vurn opens its window" test -n "$WID"
  check "depth 30 $shm shared memory: the title is shown, white on black" wait_for 20 title_shown
  xdotool key d
  check "depth 30 $shm shared memory: phase D draws in colour" wait_for 20 phase_drawn
  kill -TERM "$VURN_PID"
  wait_exit 10
  check "depth 30 $shm shared memory: SIGTERM ends vurn with status 143 (got $status)" test "$status" = 143 || said
done
XVFB_DEPTH=8 start_server || exit 1
start_vurn_window
wait_exit 10
check "depth 8: status 1 (got $status)" test "$status" = 1 || said
# Besides the line about sound (this run has no sound driver), one line: the depth and
# what to do.
grep -v '^vurn: no sound' "$WORK/stderr" >"$WORK/depth8"
check "depth 8: one line that names the depth and asks for 24 ($(head -c 300 "$WORK/depth8"))" \
  bash -c "[ \$(wc -l <'$WORK/depth8') -eq 1 ] && grep -q ' 8 bits' '$WORK/depth8' && grep -q 'depth 24' '$WORK/depth8'"

# ---- No display: one line, status 1.
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "$VURN" >"$WORK/out" 2>"$WORK/err"
status=$?
check "no display gives status 1 (got $status)" test "$status" -eq 1
check "no display gives one line on stderr" test "$(wc -l <"$WORK/err")" -eq 1

echo "vurn_xvfb: $passes passed, $failures failed"
test "$failures" -eq 0
