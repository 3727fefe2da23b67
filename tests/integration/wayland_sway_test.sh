#!/usr/bin/env bash
# Runs the real vurn under sway, headless (a wlroots compositor): keys come from wtype's
# virtual keyboards, what sway thinks of vurn's window from swaymsg, vurn's side from its
# --trace. Each case gets a sway of its own. Skips (status 77) only when sway is not
# installed.
set -uo pipefail
VURN=${1:?usage: wayland_sway_test.sh PATH-TO-vurn}

if ! command -v sway >/dev/null; then
  echo "SKIP: sway is not installed (Debian package sway)"
  exit 77
fi
for tool in wtype swaymsg grim Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"
wayland_session
start_x_display

# The bindings a child must not reach while vurn is locked: close the window, switch
# workspaces, start a program, leave the session.
EXEC_RAN=$WORK/exec-ran
cat >"$WORK/sway.config" <<CONFIG
output HEADLESS-1 resolution 1024x768
bindsym Mod4+Shift+q kill
bindsym Mod1+F4 kill
bindsym Mod4+1 workspace 1
bindsym Mod4+2 workspace 2
bindsym Mod4+Return exec touch $EXEC_RAN
bindsym Mod4+Shift+e exit
CONFIG
[ "$(id -u)" = 0 ] && chown "$SESSION_USER" "$WORK/sway.config"

# The same, with sway set never to grant a client its shortcuts.
sed '1a seat * shortcuts_inhibitor disable' "$WORK/sway.config" >"$WORK/sway-no-inhibit.config"
[ "$(id -u)" = 0 ] && chown "$SESSION_USER" "$WORK/sway-no-inhibit.config"

# case_sway [CONFIG]: a fresh headless sway for the next case (start_sway), its desktop
# shortcut not run yet.
case_sway() {
  rm -f "$EXEC_RAN"
  start_sway "${1:-$WORK/sway.config}"
}

# vurn's window as sway sees it: "<shell> <fullscreen> <focused>", or nothing.
window() {
  as_user swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(n):
    if n.get("app_id") == "vurn" or n.get("name") == "Vurn" and n.get("pid"):
        print(n.get("shell"), n.get("fullscreen_mode"), n.get("focused"))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
}
native_fullscreen_focused() { [ "$(window)" = "xdg_shell 1 True" ]; }
has_window() { [ -n "$(window_of "$1")" ]; }
# The window of process $1 only: "<shell> <fullscreen> <focused>".
window_of() {
  as_user swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(n):
    if n.get("pid") == int(sys.argv[1]):
        print(n.get("shell"), n.get("fullscreen_mode"), n.get("focused"))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))' "$1"
}
# expect_exec_held WHAT WHAT_ELSE: Super+Enter, the exec binding, pressed while locked
# reaches vurn as a key (WHAT) and starts no program (WHAT_ELSE).
expect_exec_held() {
  local before
  before=$(key_count)
  type_keys -M logo -k Return -m logo
  check "$1" wait_for 10 more_keys_than "$before"
  check "$2" test ! -e "$EXEC_RAN"
}
on_workspace() { [ "$(focused_workspace)" = "$1" ]; }
focused_workspace() {
  as_user swaymsg -t get_workspaces 2>/dev/null |
    python3 -c 'import json, sys; print([w["name"] for w in json.load(sys.stdin) if w["focused"]][0])'
}

# The screen as sway shows it: how many white, black, grey and coloured pixels lie in
# the part x0 y0 x1 y1 (inclusive, screen pixels), as "white N black N grey N colour N".
screen_counts() {
  as_user grim -t ppm - 2>/dev/null | python3 -c '
import sys
x0, y0, x1, y1 = map(int, sys.argv[1:5])
data = sys.stdin.buffer.read()
fields, at = [], 0
while len(fields) < 4:  # P6, width, height, maxval
    while data[at:at + 1].isspace():
        at += 1
    end = at
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[at:end])
    at = end
at += 1
width = int(fields[1])
counts = {"white": 0, "black": 0, "grey": 0, "colour": 0}
for y in range(y0, y1 + 1):
    row = data[at + 3 * width * y:at + 3 * width * (y + 1)]
    for x in range(x0, x1 + 1):
        p = row[3 * x:3 * x + 3]
        grey = p[0] == p[1] == p[2]
        counts["white" if p == b"\xff\xff\xff" else "black" if p == b"\0\0\0" else "grey" if grey else "colour"] += 1
print(" ".join(f"{k} {v}" for k, v in counts.items()))' "$@"
}
# The title's last lines of text: white on black, the letters' edges blended grey.
title_on_screen() {
  local c
  c=$(screen_counts 0 560 700 740) || return 1
  [ "$(field white <<<"$c")" -gt 1000 ] && [ "$(field colour <<<"$c")" -lt 50 ]
}
# A phase has drawn colour over the whole screen's middle.
colour_on_screen() { [ "$(screen_counts 256 192 767 575 | field colour)" -gt 5000 ]; }

# type ARGS...: one wtype run (a keyboard of its own that goes away when it is done).

# The table of typed keys: wtype's arguments, then the key text vurn must read for it.
# Digits and letters other than a to y, which would start and hold a phase, keep the
# show where it is; Esc, which would end it, comes last on its own.
KEYS=(
  "z"            "z"
  "Z"            "Z"
  "7"            "7"
  "0"            "0"
  "+"            "+"
  "-k minus"     "-"
  "-k KP_Add"      "+"
  "-k KP_Subtract" "-"
  "-k Up"        "#0H"
  "-k Down"      "#0P"
  "-k Left"      "#0K"
  "-k Right"     "#0M"
  "-k F1"        "#0;"
  "-k F10"       "#0D"
  "-k F12"       "#0#134"
  "-k Return"    "#13"
  # Characters beyond ASCII: wtype puts them on keys of its own keymap that SDL knows no
  # place for, so they come as text alone: one key each, NUL and 254.
  "-k udiaeresis"  "#0#254"
  "-k Cyrillic_ef" "#0#254"
  "-k EuroSign"    "#0#254"
)

# type_table NAME: types the table key by key; checks that each press gives its key
# text exactly once, in order.
type_table() {
  local name=$1 i before
  for ((i = 0; i < ${#KEYS[@]}; i += 2)); do
    before=$(key_count)
    # shellcheck disable=SC2086
    type_keys ${KEYS[i]}
    if ! wait_for 10 more_keys_than "$before"; then
      echo "FAIL: $name: wtype ${KEYS[i]} gave no key"
      failures=$((failures + 1))
      continue
    fi
    sleep 0.2  # a second key text for the same press would show up by now
    local got
    got=$(traced_keys | tail -n +$((before + 1)) | paste -sd' ')
    check "$name: wtype ${KEYS[i]} gives '${KEYS[i + 1]}' once (got '$got')" test "$got" = "${KEYS[i + 1]}"
  done
}

# ---- A keyboard on the seat before vurn starts; DISPLAY set as well.
case_sway
plug_wtype_keyboard
start_vurn
check "vurn's window is native Wayland, full screen and focused, though DISPLAY is set" \
  wait_for 30 native_fullscreen_focused
check "the trace says the video driver" wait_for 10 traced "video wayland"
check "the title starts" wait_for 10 traced "title 3000"
check "the title is on the screen, white on black" wait_for 20 title_on_screen
type_table "keyboard from the start"
type_keys d
check "phase D starts" wait_for 10 traced "phase D"
check "phase D's colour is on the screen" wait_for 20 colour_on_screen
type_keys -k Escape
wait_exit 30
check "Esc in normal mode ends vurn with status 0 (got $status)" test "$status" = 0
check "the farewell ran" traced "farewell"

# ---- No keyboard at the start; one is plugged in later.
case_sway
start_vurn
check "vurn's window comes up with no keyboard on the seat" wait_for 30 native_fullscreen_focused
plug_wtype_keyboard
sleep 0.5
type_table "keyboard plugged in later"

# ---- Kid-Secure mode: sway's own bindings do nothing; each press reaches vurn.
case_sway
plug_wtype_keyboard
start_vurn --kid-secure
check "locked: the window comes up" wait_for 30 native_fullscreen_focused
check "locked: Kid-Secure mode is on" wait_for 10 traced "kidsecure on"
sleep 0.5
for binding in "-M logo -M shift -k q -m shift -m logo" "-M alt -k F4 -m alt" "-M logo -k 2 -m logo" \
  "-M logo -k Return -m logo" "-M logo -M shift -k e -m shift -m logo"; do
  before=$(key_count)
  # shellcheck disable=SC2086
  type_keys $binding
  check "locked: '$binding' reaches vurn as a key" wait_for 10 more_keys_than "$before"
done
sleep 0.5
check "locked: sway is still running (exit binding)" alive "$SWAY_PID"
check "locked: vurn is still running (kill bindings)" alive "$VURN_PID"
check "locked: no program started (exec binding)" test ! -e "$EXEC_RAN"
check "locked: still on workspace 1 (workspace binding)" on_workspace 1
check "locked: vurn stays full screen and focused" native_fullscreen_focused
# A new window comes up (another program starting): the show keeps the focus and the keys.
show_pid=$(pgrep -P "$VURN_PID" -x vurn | head -1)
as_user_exec SDL_AUDIODRIVER=none DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus" \
  "$WORK/vurn" --windowed --mute >/dev/null 2>&1 &
intruder=$!
PIDS+=("$intruder")
# vurn's show runs under a watching parent: the window is the child's.
intruder_shown() {
  local show
  show=$(pgrep -P "$intruder" -x vurn | head -1)
  [ -n "$show" ] && has_window "$show"
}
check "locked: another window comes up" wait_for 20 intruder_shown
check "locked: a new window leaves the show full screen and focused" \
  test "$(window_of "$show_pid")" = "xdg_shell 1 True"
before=$(key_count)
type_keys q
check "locked: with the new window up, keys reach the show" wait_for 10 more_keys_than "$before"
kill "$intruder"
wait "$intruder" 2>/dev/null
wait_for 10 traced_after "key q" "phase [A-Y]"
as_user swaymsg kill >/dev/null
type_keys x
check "locked: a key after a close request is read" wait_for 10 traced "key x"
check "locked: a close request is ignored" alive "$VURN_PID"
# Each key's sweep throws away keys that come meanwhile: the Esc presses wait for the
# phase after the last key.
check "locked: a phase starts after the last key" wait_for 10 traced_after "key x" "phase [A-Y]"
for _ in 1 2 3; do
  type_keys -k Escape
  sleep 0.3
done
check "three Esc end the lock" wait_for 10 traced "kidsecure off"
sleep 0.5
type_keys -M logo -k Return -m logo
check "unlocked: the exec binding works again" wait_for 10 test -e "$EXEC_RAN"
type_keys -M logo -k 2 -m logo
check "unlocked: the workspace binding works again" wait_for 10 on_workspace 2
as_user swaymsg '[app_id=vurn] kill' >/dev/null
wait_exit 20
check "unlocked: a close request ends vurn with status 0 (got $status)" test "$status" = 0

# ---- The user (here sway's own command) takes the shortcuts back: the lock asks again.
case_sway
plug_wtype_keyboard
start_vurn --kid-secure
check "taken back: Kid-Secure mode is on" wait_for 30 traced "kidsecure on"
wait_for 10 native_fullscreen_focused
sleep 0.5
as_user swaymsg 'seat - shortcuts_inhibitor deactivate' >/dev/null
check "taken back: one line says so" wait_for 10 grep -q 'took its shortcuts back' "$WORK/stderr"
# Sway's seat command applies the seat's settings anew and leaves the virtual keyboards
# off the seat (WAYLAND_DEBUG shows the seat losing its keyboard): a new one comes in.
plug_wtype_keyboard
sleep 1.5
expect_exec_held "taken back: asked again, the exec binding reaches vurn as a key" \
  "taken back: and starts no program"
kill -TERM "$VURN_PID"
wait_exit 20

# ---- A compositor that does not grant the shortcuts: a working show, one line saying so.
case_sway "$WORK/sway-no-inhibit.config"
plug_wtype_keyboard
start_vurn --kid-secure
check "not granted: Kid-Secure mode is on" wait_for 30 traced "kidsecure on"
check "not granted: one line says the shortcuts still work" \
  wait_for 10 grep -q 'has not handed its shortcuts to the lock' "$WORK/stderr"
check "not granted: only that line and the sound's" test "$(wc -l <"$WORK/stderr")" -eq 2
type_keys x
check "not granted: keys reach the show" wait_for 10 traced "key x"
kill -TERM "$VURN_PID"
wait_exit 20
check "not granted: SIGTERM ends vurn with status 143 (got $status)" test "$status" = 143

# ---- A crash while locked: the watching parent starts the show again at once, locked.
case_sway
plug_wtype_keyboard
start_vurn --kid-secure
check "crash: Kid-Secure mode is on" wait_for 30 traced "kidsecure on"
wait_for 10 native_fullscreen_focused
show_pid=$(pgrep -P "$VURN_PID" -x vurn | head -1)
check "crash: the show runs under its watching parent" test -n "$show_pid"
[ -n "$show_pid" ] && kill -SEGV "$show_pid"
check "crash: after SIGSEGV the show starts again, locked" wait_for 20 bash -c "[ \$(grep -c ' kidsecure on\$' '$TRACE') -ge 2 ]"
check "crash: its window is back, full screen and focused" wait_for 20 native_fullscreen_focused
sleep 0.5
expect_exec_held "crash: the lock holds again (the exec binding reaches vurn)" \
  "crash: no program started"
kill -TERM "$VURN_PID"
wait_exit 20
check "crash: SIGTERM ends the restarted show with status 143 (got $status)" test "$status" = 143

# ---- Crashes, each followed by sway's exec binding some 30-60 ms later, while the show
# is gone (without the hold it started the program in two tries of two): the parent
# holds sway in a binding mode without bindings for as long as the lock lasts, and a
# parent killed gives sway's own mode back.
case_sway
plug_wtype_keyboard
start_vurn --kid-secure
check "crash gap: Kid-Secure mode is on" wait_for 30 traced "kidsecure on"
wait_for 10 native_fullscreen_focused
sway_mode() { as_user swaymsg -t get_binding_state 2>/dev/null | python3 -c 'import json, sys; print(json.load(sys.stdin)["name"])'; }
check "crash gap: sway's bindings are held" wait_for 5 eval '[ "$(sway_mode)" = vurn-locked ]'
# The keys come from a wtype started before the kill, which waits: a virtual keyboard
# that appears as a new show binds its seat can crash it inside SDL (a modifiers event
# before any keymap), which is not the gap looked at here.
for ms in 20 30 40; do
  locks=$(traced_count 'kidsecure on')
  show_pid=$(pgrep -P "$VURN_PID" -x vurn | head -1)
  check "crash gap: the show runs under its parent" test -n "$show_pid" || break
  type_keys -s "$ms" -M logo -k Return -m logo &
  typist=$!
  kill -KILL "$show_pid"
  wait "$typist"
  sleep 1
  check "crash gap: the show killed, then the exec binding (wtype waiting $ms ms) starts no program" \
    test ! -e "$EXEC_RAN"
  check "crash gap: the show comes back locked" wait_for 20 test "$(traced_count 'kidsecure on')" -gt "$locks"
  wait_for 10 native_fullscreen_focused
done
check "crash gap: no program started" test ! -e "$EXEC_RAN"
kill -KILL "$VURN_PID"
wait "$VURN_PID" 2>/dev/null
check "crash gap: the parent killed, sway is in its default mode again" wait_for 5 eval '[ "$(sway_mode)" = default ]'
type_keys -M logo -k Return -m logo
check "crash gap: and its exec binding works" wait_for 10 test -e "$EXEC_RAN"

# ---- A session bus that hangs (its daemon stopped): Space still locks at once, and
# keys keep answering; nothing of the lock waits on the bus.
case_sway
as_user_exec dbus-daemon --session --nofork --address="unix:path=$RUNTIME/hung-bus" >/dev/null 2>&1 &
hung_bus=$!
PIDS+=("$hung_bus")
wait_for 10 test -S "$RUNTIME/hung-bus"
plug_wtype_keyboard
VURN_LAUNCH=(as_user_exec DBUS_SESSION_BUS_ADDRESS="unix:path=$RUNTIME/hung-bus")
start_vurn
check "hung bus: the title starts" wait_for 30 traced "title 3000"
kill -STOP "$hung_bus"
type_keys -k space
check "hung bus: Space locks within 3 s" wait_for 3 traced "kidsecure on"
for key in x y z; do
  type_keys "$key"
  check "hung bus: '$key' reaches the show within 3 s" wait_for 3 traced "key $key" || break
done
kill -CONT "$hung_bus"
kill -TERM "$VURN_PID"
wait_exit 20
check "hung bus: SIGTERM ends vurn with status 143 (got $status)" test "$status" = 143
VURN_LAUNCH=(as_user_exec DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus")

# ---- Without a display at all: one line, status 1.
stop_sway
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$RUNTIME" "$VURN" >"$WORK/out" 2>"$WORK/err"
status=$?
check "no display gives status 1 (got $status)" test "$status" -eq 1
check "no display: one line on stderr" test "$(wc -l <"$WORK/err")" -eq 1

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
