#!/usr/bin/env bash
# The real vurn on a Wayland compositor with several outputs: headless sway, a second
# output made with `swaymsg create_output` before vurn starts and a third while it runs.
# Windows and outputs from swaymsg, pictures from grim, keys from wtype, vurn's side
# from its --trace. An output that goes away: one of a sway nested in the headless one.
# Skips (status 77) only when sway is not installed.
set -uo pipefail
VURN=${1:?usage: monitors_wayland_test.sh PATH-TO-vurn}

if ! command -v sway >/dev/null; then
  echo "SKIP: sway is not installed (Debian package sway)"
  exit 77
fi
for tool in swaymsg wtype grim python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"
wayland_session

# A shortcut of the desktop's own, which the lock must hold whichever output has the focus.
EXEC_RAN=$WORK/exec-ran
cat >"$WORK/sway.config" <<CONFIG
output HEADLESS-1 resolution 1024x768 position 0 0
bindsym Mod4+Return exec touch $EXEC_RAN
CONFIG
[ "$(id -u)" = 0 ] && chown "$SESSION_USER" "$WORK/sway.config"

start_sway "$WORK/sway.config"
OUTER_SOCKET=$RUNTIME/$SWAY_SOCKET
sway_do() { as_user swaymsg "$@" >/dev/null; }

# add_output WIDTHxHEIGHT X: a new headless output of that size at (X, 0).
add_output() {
  local before name
  before=$(outputs)
  sway_do create_output
  now_ms >"$WORK/plugged"  # when the output came
  name=$(comm -13 <(echo "$before") <(outputs) | head -1)
  sway_do output "$name" resolution "$1" position "$2" 0
  echo "$name"
}
outputs() { as_user swaymsg -t get_outputs 2>/dev/null | python3 -c 'import json, sys; print("\n".join(sorted(o["name"] for o in json.load(sys.stdin))))'; }

# vurn's windows in sway's tree (on stdin), one line each: "OUTPUT FULLSCREEN X Y W H".
windows_in() {
  python3 -c '
import json, sys
def walk(n, output=None):
    if n.get("type") == "output":
        output = n["name"]
    if n.get("pid") and (n.get("app_id") == "vurn" or n.get("name") == "Vurn"):
        r = n["rect"]
        print(output, n.get("fullscreen_mode"), r["x"], r["y"], r["width"], r["height"])
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c, output)
walk(json.load(sys.stdin))' | sort
}
windows() { as_user swaymsg -t get_tree 2>/dev/null | windows_in; }
has_windows() { [ "$(windows | wc -l)" -eq "$1" ]; }
# The output of the window that has the focus, if it is one of vurn's.
focused_output() {
  as_user swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(n, output=None):
    if n.get("type") == "output":
        output = n["name"]
    if n.get("focused") and n.get("pid") and (n.get("app_id") == "vurn" or n.get("name") == "Vurn"):
        print(output)
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c, output)
walk(json.load(sys.stdin))'
}
focus_on() { [ "$(focused_output)" = "$1" ]; }
# full_screen_on OUTPUT X Y W H: one of vurn's windows fills that output.
full_screen_on() { windows | grep -qx "$1 1 $2 $3 $4 $5"; }

# Pixels of the screen that are not black, and those that are white, in X Y W H.
pixels() {
  as_user grim -t ppm -g "$1,$2 $3x$4" - 2>/dev/null | python3 -c '
import sys
data = sys.stdin.buffer.read()
pixels = data.split(maxsplit=4)[4]  # P6, width, height, maximum, pixels
lit = white = 0
for i in range(0, len(pixels), 3):
    p = pixels[i:i + 3]
    lit += max(p) >= 40
    white += min(p) > 215
print(lit, white)'
}
lit_in() { [ "$(pixels "$@" | cut -d' ' -f1)" -gt 0 ]; }
dark_in() { [ "$(pixels "$@" | cut -d' ' -f1)" -eq 0 ]; }
# The title's text: white pixels in the picture's top half.
title_in() { [ "$(pixels "$1" "$2" "$3" $(($4 / 2)) | cut -d' ' -f2)" -gt 500 ]; }
# window_within_a_second WHAT OUTPUT X Y W H: one of vurn's windows fills that output
# within a second of the output's coming (add_output).
window_within_a_second() {
  local what=$1 from tree seen
  shift
  from=$(cat "$WORK/plugged")
  while :; do
    # Timed from when the query began: on a busy machine the query itself may take
    # long, and what it finds was so by then or during it.
    seen=$(now_ms)
    tree=$(as_user swaymsg -t get_tree 2>/dev/null)
    if windows_in <<<"$tree" | grep -qx "$1 1 $2 $3 $4 $5"; then
      echo "$what: after $((seen - from)) ms"
      break
    fi
    ((seen - from > 1000)) && break
    sleep 0.02
  done
  check "$what (within a second)" test $((seen - from)) -le 1000
}
more_traced_than() { [ "$(traced_count "$1")" -gt "$2" ]; }

# A keyboard that stays on the seat, as a plugged-in one does: each wtype run adds a
# keyboard of its own for as long as it types.
plug_wtype_keyboard

SECOND=$(add_output 800x600 1024)
check "sway has a second output" test -n "$SECOND"

# ---- Every output shows the show.
start_vurn
check "one window on each of the two outputs" wait_for 30 has_windows 2
check "full screen on the first" wait_for 10 full_screen_on HEADLESS-1 0 0 1024 768
check "full screen on the second" wait_for 10 full_screen_on "$SECOND" 1024 0 800 600
check "the title shows on the first output" wait_for 20 title_in 0 0 1024 768
check "the title shows on the second output" wait_for 20 title_in 1024 0 800 600

# ---- An output that comes while vurn runs: a wide one, the picture 1440x1080 in the
# middle with black bars of 240 beside it.
THIRD=$(add_output 1920x1080 1824)
window_within_a_second "a new output gets a window" "$THIRD" 1824 0 1920 1080
check "it shows the picture" wait_for 20 title_in 2064 0 1440 1080
check "black bar left of the picture" dark_in 1824 0 238 1080
check "black bar right of the picture" dark_in 3506 0 238 1080

# ---- Kid-Secure mode: a key reaches the show once, and the desktop's shortcut does
# nothing, whichever window has the focus. The first output last, so that the focus
# has moved away from the window that had it when the lock was taken and back.
type_keys " "
check "Space turns Kid-Secure mode on" wait_for 20 traced "kidsecure on"
check "a phase starts in Kid-Secure mode" wait_for 20 traced_after "kidsecure on" "phase [A-Y]"
for output in "$SECOND" "$THIRD" HEADLESS-1; do
  sway_do focus output "$output"
  check "the focus is on the window of $output" wait_for 10 focus_on "$output"
  key=$(case $output in "$SECOND") echo m ;; "$THIRD") echo n ;; *) echo l ;; esac)
  type_keys "$key"
  check "a key typed with the focus on $output reaches the show" wait_for 20 traced "key $key"
  sleep 1
  check "it reaches the show once" test "$(traced_count "key $key")" -eq 1
  check "a phase starts after it" wait_for 20 traced_after "key $key" "phase [A-Y]"
  # Super+Enter: the desktop's shortcut, which the show must get instead, as Enter, once.
  enters=$(traced_count "key #13")
  type_keys -M logo -k Return -m logo
  check "Super+Enter with the focus on $output reaches the show" wait_for 20 more_traced_than "key #13" "$enters"
  sleep 1
  check "as one key" test "$(traced_count "key #13")" -eq $((enters + 1))
  check "with the focus on $output the desktop's shortcut does not run" test ! -e "$EXEC_RAN"
  check "the focus stays on the window of $output" focus_on "$output"
  wait_for 20 traced_after "key #13" "phase [A-Y]"
done
check "every output keeps its window" has_windows 3
type_keys -k Escape
sleep 0.15
type_keys -k Escape
sleep 0.15
type_keys -k Escape
check "three Esc presses turn Kid-Secure mode off" wait_for 20 traced "kidsecure off"
check "a phase starts in normal mode" wait_for 20 traced_after "kidsecure off" "phase [A-Y]"
type_keys -k Escape
wait_exit 30
check "Esc ends vurn with status 0 (got $status)" test "$status" = 0
check "every window is gone" wait_for 10 has_windows 0

# ---- One output only.
start_vurn --display 1
check "--display 1: one window" wait_for 30 has_windows 1
check "--display 1: full screen on the second output" wait_for 10 full_screen_on "$SECOND" 1024 0 800 600
kill -TERM "$VURN_PID"
wait_exit 10

# ---- An output that goes away. Headless sway 1.7 cannot take an output away (no
# unplug; disabling one fails to commit), but a sway on the Wayland backend shows each
# of its outputs as a window of the compositor it runs in, and closing that window
# destroys the output, as pulling its cable does. So: a nested sway in this one with
# two outputs, vurn locked in it, and the second output's window closed from outside.
NESTED_RUNTIME=$WORK/nested-runtime
mkdir -m 700 "$NESTED_RUNTIME"
cat >"$WORK/nested.config" <<CONFIG
output WL-1 resolution 1024x768 position 0 0
output WL-2 resolution 800x600 position 1024 0
bindsym Mod4+Return exec touch $EXEC_RAN
CONFIG
[ "$(id -u)" = 0 ] && chown -R "$SESSION_USER" "$NESTED_RUNTIME" "$WORK/nested.config"
OUTER_ENV=("${SESSION_ENV[@]}")
outer_do() { (SESSION_ENV=("${OUTER_ENV[@]}") && sway_do "$@"); }
# The outputs' windows float, so that each keeps the size of its output.
outer_do 'for_window [app_id="wlroots"] floating enable'
as_user_exec XDG_RUNTIME_DIR="$NESTED_RUNTIME" WAYLAND_DISPLAY="$OUTER_SOCKET" WLR_BACKENDS=wayland \
  WLR_WL_OUTPUTS=2 sway -c "$WORK/nested.config" >"$WORK/nested.log" 2>&1 &
PIDS+=($!)
if wait_for 20 bash -c "ls '$NESTED_RUNTIME' | grep -q '^sway-ipc' && ls '$NESTED_RUNTIME' | grep -q '^wayland-[0-9]*$'"; then
  SESSION_ENV=(PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$NESTED_RUNTIME"
    WAYLAND_DISPLAY="$(ls "$NESTED_RUNTIME" | grep '^wayland-[0-9]*$' | head -1)"
    SWAYSOCK="$NESTED_RUNTIME/$(ls "$NESTED_RUNTIME" | grep '^sway-ipc' | head -1)")
  two_outputs() { [ "$(outputs | paste -sd' ')" = "WL-1 WL-2" ]; }
  check "the nested sway has two outputs" wait_for 20 two_outputs
  # A keyboard on its seat from the start, too: until a keyboard of its own has been
  # there, the nested sway sends a window the modifiers without any keymap, which SDL
  # 2.26 does not survive.
  as_user_exec wtype -s 3600000 &
  PIDS+=($!)
  sleep 0.5
  start_vurn --kid-secure
  check "nested: one window on each output" wait_for 30 has_windows 2
  check "nested: full screen on the first" wait_for 10 full_screen_on WL-1 0 0 1024 768
  check "nested: full screen on the second" wait_for 10 full_screen_on WL-2 1024 0 800 600
  check "nested: Kid-Secure mode is on" wait_for 20 traced "kidsecure on"
  sway_do focus output WL-2
  check "nested: the focus is on the second output's window" wait_for 10 focus_on WL-2
  type_keys m
  check "nested: a key reaches the show" wait_for 20 traced "key m"
  check "nested: a phase starts after it" wait_for 20 traced_after "key m" "phase [A-Y]"

  outer_do '[title="wlroots - WL-2"] kill'
  from=$(now_ms)
  wait_for 1 has_windows 1
  echo "an output that goes loses its window: after $(($(now_ms) - from)) ms"
  check "an output that goes loses its window (within a second)" has_windows 1
  check "the output is gone" test "$(outputs)" = WL-1
  check "the other output keeps its window, full screen" full_screen_on WL-1 0 0 1024 768
  check "the show goes on" alive "$VURN_PID"
  # Sway moves the gone output's workspace, with the focus, to the output that stays:
  # the show's window there must be the one in front, with the focus.
  check "the window on the output that stays has the focus" wait_for 5 focus_on WL-1
  check "it shows on the output that stays" wait_for 10 lit_in 0 0 1024 768
  type_keys q
  check "a key typed after the output went reaches the show" wait_for 20 traced "key q"
  sleep 1
  check "once" test "$(traced_count "key q")" -eq 1
  wait_for 20 traced_after "key q" "phase [A-Y]"
  enters=$(traced_count "key #13")
  type_keys -M logo -k Return -m logo
  check "the lock still holds the desktop's shortcut" wait_for 20 more_traced_than "key #13" "$enters"
  check "which does not run" test ! -e "$EXEC_RAN"
  wait_for 20 traced_after "key #13" "phase [A-Y]"
  for _ in 1 2 3; do
    type_keys -k Escape
    sleep 0.15
  done
  check "nested: three Esc presses turn Kid-Secure mode off" wait_for 20 traced "kidsecure off"
  wait_for 20 traced_after "kidsecure off" "phase [A-Y]"
  type_keys -k Escape
  wait_exit 30
  check "nested: Esc ends vurn with status 0 (got $status)" test "$status" = 0
  # The watching parent would start a crashed locked show again, with a second trace.
  check "the show never started again" test "$(traced_count "kidsecure on")" -eq 1
else
  echo "FAIL: the nested sway did not start"
  failures=$((failures + 1))
  cat "$WORK/nested.log"
fi

echo "monitors_wayland: $passes passed, $failures failed"
test "$failures" -eq 0
