#!/usr/bin/env bash
# Runs the real vurn under GNOME's mutter, headless: keys, clicks and touches go in
# through mutter's RemoteDesktop D-Bus interface (one client, wayland_mutter_keys.py, for
# the whole run, since its session lasts as long as its connection), vurn's side comes
# from its --trace.
# Each case gets a mutter of its own. Skips (status 77) only when mutter is not installed.
set -uo pipefail
VURN=${1:?usage: wayland_mutter_test.sh PATH-TO-vurn}

if ! command -v mutter >/dev/null; then
  echo "SKIP: mutter is not installed (Debian package mutter)"
  exit 77
fi
for tool in dbus-run-session Xvfb pipewire; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
PYTHON=/usr/bin/python3  # Debian's, which has python3-dbus
"$PYTHON" -c 'import dbus' 2>/dev/null || { echo "FAIL: python3-dbus is not installed"; exit 1; }

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"
wayland_session
cp "$(dirname "$0")/wayland_mutter_keys.py" "$WORK/keys.py"
start_x_display

# start_mutter [touch]: a fresh headless mutter on a D-Bus session bus of its own; sets
# MUTTER_PID and the session's environment. With touch, PipeWire runs in the session
# too: mutter places touches and the pointer through a screen cast, which needs it.
start_mutter() {
  stop_mutter
  rm -rf "${RUNTIME:?}"/*
  SESSION_ENV=(PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$RUNTIME" GSETTINGS_BACKEND=memory
    WITH_PIPEWIRE="${1:-}")
  as_user_exec dbus-run-session -- bash -c \
    'echo "$DBUS_SESSION_BUS_ADDRESS" >"$XDG_RUNTIME_DIR/bus-address"
     if [ -n "$WITH_PIPEWIRE" ]; then
       pipewire >"$XDG_RUNTIME_DIR/pipewire.log" 2>&1 &
       echo $! >"$XDG_RUNTIME_DIR/pipewire-pid"
     fi
     echo $$ >"$XDG_RUNTIME_DIR/mutter-pid"
     exec mutter --wayland --headless --no-x11 --virtual-monitor 1024x768' >"$WORK/mutter.log" 2>&1 &
  SESSION_PID=$!
  PIDS+=("$SESSION_PID")
  wait_for 30 bash -c "test -s '$RUNTIME/bus-address' && ls '$RUNTIME' | grep -q '^wayland-[0-9]*$'" ||
    { echo "FAIL: mutter did not start"; cat "$WORK/mutter.log"; exit 1; }
  # Ending mutter ends its bus session too; ending the session would leave mutter.
  MUTTER_PID=$(cat "$RUNTIME/mutter-pid")
  PIDS+=("$MUTTER_PID")
  PIPEWIRE_PID=""
  if [ -n "${1:-}" ]; then
    PIPEWIRE_PID=$(cat "$RUNTIME/pipewire-pid")
    PIDS+=("$PIPEWIRE_PID")
  fi
  SESSION_ENV+=(WAYLAND_DISPLAY="$(ls "$RUNTIME" | grep '^wayland-[0-9]*$' | head -1)"
    DBUS_SESSION_BUS_ADDRESS="$(cat "$RUNTIME/bus-address")" DISPLAY="$X_DISPLAY")
  # The key client, talked to through a pair of pipes.
  coproc KEYS { as_user_exec "$PYTHON" "$WORK/keys.py" 2>"$WORK/keys.log"; }
  PIDS+=("$KEYS_PID")
}
stop_mutter() {
  if [ -n "${KEYS_PID:-}" ]; then
    exec {KEYS[1]}>&- 2>/dev/null
    wait "$KEYS_PID" 2>/dev/null
    KEYS_PID=""
  fi
  [ -n "${MUTTER_PID:-}" ] || return 0
  alive "$MUTTER_PID" && kill "$MUTTER_PID"
  wait_for 10 gone "$MUTTER_PID"
  if [ -n "${PIPEWIRE_PID:-}" ]; then
    alive "$PIPEWIRE_PID" && kill "$PIPEWIRE_PID"
    PIPEWIRE_PID=""
  fi
  wait "$SESSION_PID" 2>/dev/null
  MUTTER_PID=""
}
# send COMMAND: one command to the key client; waits for its answer.
send() {
  local answer=""
  echo "$*" >&"${KEYS[1]}"
  read -r -t 20 answer <&"${KEYS[0]}"
  [ "$answer" = ok ] || { echo "FAIL: the key client answered '$answer' to '$*'"; cat "$WORK/keys.log"; exit 1; }
}
# Plugs the session's virtual keyboard in. Mutter drops the first key a new remote
# desktop session sends (it never reaches any client: WAYLAND_DEBUG shows no key event
# for it), so a Shift press goes first: it goes down without giving a key text.
plug_keyboard() {
  send start
  send tap 42
  sleep 1
}
# The same with a touch screen and a pointer that can be placed: a touch goes first as
# well, as mutter drops the first touch in the same way.
plug_keyboard_and_touch() {
  send start touch
  send tap 42
  send touch 1
  sleep 1
}


# The table of typed keys: evdev key codes (a chord is pressed in order and released in
# reverse; 42 is left Shift), then the key text vurn must read for it. Digits and
# letters other than a to y keep the show where it is; Esc comes last on its own.
KEYS_TABLE=(
  "44"     "z"
  "42 44"  "Z"
  "8"      "7"
  "11"     "0"
  "42 13"  "+"
  "12"     "-"
  "78"     "+"
  "74"     "-"
  "103"    "#0H"
  "108"    "#0P"
  "105"    "#0K"
  "106"    "#0M"
  "59"     "#0;"
  "68"     "#0D"
  "88"     "#0#134"
  "28"     "#13"
)
type_table() {
  local name=$1 i before got
  for ((i = 0; i < ${#KEYS_TABLE[@]}; i += 2)); do
    before=$(key_count)
    send tap ${KEYS_TABLE[i]}
    if ! wait_for 10 more_keys_than "$before"; then
      echo "FAIL: $name: keys ${KEYS_TABLE[i]} gave no key"
      failures=$((failures + 1))
      continue
    fi
    sleep 0.2  # a second key text for the same press would show up by now
    got=$(traced_keys | tail -n +$((before + 1)) | paste -sd' ')
    check "$name: keys ${KEYS_TABLE[i]} give '${KEYS_TABLE[i + 1]}' once (got '$got')" test "$got" = "${KEYS_TABLE[i + 1]}"
  done
}

# ---- A keyboard there before vurn starts; DISPLAY set as well. Keys from mutter's
# virtual keyboard reach only Wayland clients: a window on the X display would get none.
start_mutter
plug_keyboard
start_vurn
check "the trace says the video driver is Wayland, though DISPLAY is set" wait_for 30 traced "video wayland"
check "the title starts" wait_for 10 traced "title 3000"
sleep 1
type_table "keyboard from the start"
send tap 1
wait_exit 30
check "Esc in normal mode ends vurn with status 0 (got $status)" test "$status" = 0
check "the farewell ran" traced "farewell"

# ---- No keyboard at the start; one is plugged in later.
start_mutter
start_vurn
check "later keyboard: vurn is up" wait_for 30 traced "title 3000"
sleep 1
plug_keyboard
type_table "keyboard plugged in later"

# ---- Kid-Secure mode: mutter's own bindings do nothing; each press reaches vurn.
start_mutter
plug_keyboard
start_vurn --kid-secure
check "locked: Kid-Secure mode is on" wait_for 30 traced "kidsecure on"
sleep 1
# Close the window, switch windows, minimise, the next workspace, maximise; each
# followed by a letter, which reaches vurn only if vurn still has the focus.
# The letters take turns, so that each one read is known to be the new one.
marker=(45 x 21 y)
m=0
for binding in "56 62" "56 15" "125 35" "125 109" "29 56 108" "125 103"; do
  before=$(key_count)
  send tap $binding
  send tap "${marker[m]}"
  check "locked: after keys $binding the next key reaches vurn" wait_for 10 last_key_is "${marker[m + 1]}"
  check "locked: keys $binding reach vurn as keys" more_keys_than $((before + 1))
  m=$((2 - m))
done
check "locked: vurn is still running" alive "$VURN_PID"
# Super+Esc is mutter's way to take its shortcuts back from a client: the lock asks
# again (plain mutter grants at once) and the next binding is held again.
send tap 125 1
check "locked: Super+Esc takes the shortcuts back, and vurn says it asks again" \
  wait_for 10 grep -q 'took its shortcuts back' "$WORK/stderr"
sleep 1.5
before=$(key_count)
send tap 56 15
send tap "${marker[m]}"
check "locked: asked again, Alt+Tab and the next key reach vurn" wait_for 10 last_key_is "${marker[m + 1]}"
m=$((2 - m))
check "locked: a phase starts after the last key" wait_for 10 traced_after "key ${marker[3 - m]}" "phase [A-Y]"
for _ in 1 2 3; do
  send tap 1
  sleep 0.3
done
check "three Esc end the lock" wait_for 10 traced "kidsecure off"
sleep 0.5
send tap 56 62
wait_exit 20
check "unlocked: Alt+F4 is mutter's again, and its close request ends vurn with status 0 (got $status)" \
  test "$status" = 0

# ---- Touches and clicks: each finger and each button is one press (#0#255); SDL's
# mouse copy of a touch is not another one. With --no-pointer, none. A digit typed after
# the presses is read after all of them.
presses() { traced_keys | grep -cx '#0#255'; }
press_then_mark() {  # press_then_mark COMMAND MARKER-CODE MARKER-TEXT
  send "$1"
  send tap "$2"
  wait_for 10 last_key_is "$3"
}
start_mutter touch
plug_keyboard_and_touch
start_vurn
check "touch: vurn is up" wait_for 30 traced "title 3000"
sleep 1
press_then_mark "touch 1" 8 7
check "touch: one finger is one key (got $(presses))" test "$(presses)" -eq 1
press_then_mark "touch 3" 9 8
check "touch: three fingers at once are three keys (got $(presses))" test "$(presses)" -eq 4
# Onto vurn's window: mutter gives it the pointer a moment after the move.
send "move 500 400"
sleep 0.5
press_then_mark "click 272" 10 9
check "touch: a left click is one key (got $(presses))" test "$(presses)" -eq 5
press_then_mark "click 273" 11 0
check "touch: a right click is one key (got $(presses))" test "$(presses)" -eq 6
start_vurn --no-pointer
check "touch, --no-pointer: vurn is up" wait_for 30 traced "title 3000"
sleep 1
send "touch 1"
send "touch 3"
send "move 520 420"
sleep 0.5
press_then_mark "click 272" 8 7
check "touch, --no-pointer: touches and clicks give no key (got $(presses))" test "$(presses)" -eq 0

stop_mutter
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
