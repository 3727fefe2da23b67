#!/usr/bin/env bash
# Runs the real vurn under KDE Plasma's KWin, headless (its virtual backend). Keys go in
# through KWin's fake-input protocol (kwin_keys), which KWin offers only to a program a
# desktop file in the user's applications folder names. KWin grants the shortcuts
# without a question.
#   locked:   KWin's bindings (Alt+Tab, Alt+F4, Meta, Alt+F2, Alt+Space, Ctrl+F1,
#             Meta+Tab, Ctrl+Alt+Esc) reach vurn as keys
#   unlocked: three Esc end the lock; Alt+F4 is KWin's again and closes vurn (status 0)
#   a second start: three Esc, then Esc ends vurn with status 0
# Skips (status 77) only when kwin_wayland is not installed.
set -uo pipefail
VURN=${1:?usage: wayland_kwin_test.sh PATH-TO-vurn PATH-TO-kwin_keys}
KEYS_TOOL=${2:?usage: wayland_kwin_test.sh PATH-TO-vurn PATH-TO-kwin_keys}

if ! command -v kwin_wayland >/dev/null; then
  echo "SKIP: kwin_wayland is not installed (Debian package kwin-wayland)"
  exit 77
fi
for tool in dbus-run-session setsid; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"
wayland_session
# Debian's kwin_wayland carries a file capability (to raise its own limits) that an
# unprivileged user cannot take up here; a plain copy runs without it.
cp "$(command -v kwin_wayland)" "$WORK/kwin_wayland"
cp "$KEYS_TOOL" "$WORK/kwin_keys"
HOME_DIR=$WORK/home
mkdir -p "$HOME_DIR/.local/share/applications"
cat >"$HOME_DIR/.local/share/applications/vurn-test-keys.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Vurn test keys
Exec=$WORK/kwin_keys
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
EOF
[ "$(id -u)" = 0 ] && chown -R "$SESSION_USER" "$WORK"

SESSION_GROUP=""
end_session() {
  [ -n "$SESSION_GROUP" ] || return 0
  kill -TERM -- "-$SESSION_GROUP" 2>/dev/null
  wait_for 10 bash -c "! kill -0 -- -$SESSION_GROUP 2>/dev/null" || kill -KILL -- "-$SESSION_GROUP" 2>/dev/null
  SESSION_GROUP=""
}
trap 'end_session; cleanup' EXIT

# KWin and its session bus, one process group, ended as one.
SESSION_ENV=(PATH=/usr/bin:/bin HOME="$HOME_DIR" XDG_RUNTIME_DIR="$RUNTIME")
as_user_exec setsid dbus-run-session -- bash -c \
  'echo "$DBUS_SESSION_BUS_ADDRESS" >"$XDG_RUNTIME_DIR/bus-address"
   exec "$0" --virtual --no-lockscreen --width 1024 --height 768 --socket vurn-kwin' "$WORK/kwin_wayland" \
  >"$WORK/kwin.log" 2>&1 &
SESSION_GROUP=$!
wait_for 60 test -S "$RUNTIME/vurn-kwin" -a -s "$RUNTIME/bus-address" ||
  { echo "FAIL: kwin_wayland did not start"; tail -20 "$WORK/kwin.log"; exit 1; }
SESSION_ENV+=(WAYLAND_DISPLAY=vurn-kwin)

coproc KEYS { as_user_exec "$WORK/kwin_keys" 2>"$WORK/keys.log"; }
PIDS+=("$KEYS_PID")
send() {
  local answer=""
  echo "$*" >&"${KEYS[1]}"
  read -r -t 20 answer <&"${KEYS[0]}"
  [ "$answer" = ok ] || { echo "FAIL: kwin_keys answered '$answer' to '$*'"; cat "$WORK/keys.log"; exit 1; }
}
three_esc() {
  for _ in 1 2 3; do
    send tap 1
    sleep 0.3
  done
}

send tap 42
start_vurn --kid-secure
check "locked: Kid-Secure mode is on" wait_for 30 traced "kidsecure on"
check "locked: the video driver is Wayland" traced "video wayland"
sleep 1
# Each binding is followed by a letter, which reaches vurn only if vurn still has the
# focus; the letters take turns, so that each one read is known to be the new one.
marker=(45 x 21 y)
m=0
for binding in "56 15" "56 62" "125" "56 60" "56 57" "29 59" "125 15" "29 56 1"; do
  before=$(key_count)
  send tap $binding
  send tap "${marker[m]}"
  check "locked: after keys $binding the next key reaches vurn" wait_for 10 last_key_is "${marker[m + 1]}"
  check "locked: keys $binding reach vurn as keys" more_keys_than $((before + 1))
  m=$((2 - m))
done
check "locked: vurn still runs" alive "$VURN_PID"
# A key in Kid-Secure mode plays a sweep of tones, which throws away a key typed during
# it: the Esc presses wait for the phase after it.
check "locked: a phase starts after the last key" wait_for 20 traced_after "key ${marker[3 - m]}" "phase [A-Y]"
three_esc
check "three Esc end the lock" wait_for 10 traced "kidsecure off"
sleep 0.5
send tap 56 62
wait_exit 20
check "unlocked: Alt+F4 is KWin's again, and its close request ends vurn with status 0 (got $status)" \
  test "$status" = 0

start_vurn --kid-secure
check "second start: Kid-Secure mode is on" wait_for 30 traced "kidsecure on"
sleep 1
three_esc
check "second start: three Esc end the lock" wait_for 10 traced "kidsecure off"
send tap 1
wait_exit 20
check "second start: then Esc ends vurn with status 0 (got $status)" test "$status" = 0

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
