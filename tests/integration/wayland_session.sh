# Shared by the Wayland compositor tests (sourced, not run): a private folder, the
# unprivileged user the compositor and vurn run as, an X server for DISPLAY, and vurn's
# trace.
#
# Compositors refuse to run as root, and CI runs as root: then everything of the
# session runs as a system user made for the tests (created if missing). Its files live
# in a private folder it owns, vurn copied in, since the build tree may be closed to it.
# Needs: VURN (the binary) set before sourcing.

# shellcheck source=checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

SESSION_USER=vurn-test
WORK=$(mktemp -d)
chmod 755 "$WORK"
PIDS=()
cleanup() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

if [ "$(id -u)" = 0 ]; then
  # Two tests may get here at once; whichever adds the user, both then find it.
  id -u "$SESSION_USER" >/dev/null 2>&1 ||
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$SESSION_USER" 2>/dev/null ||
    id -u "$SESSION_USER" >/dev/null || { echo "FAIL: cannot create the user $SESSION_USER"; exit 1; }
fi

RUNTIME=$WORK/runtime
mkdir -m 700 "$RUNTIME"
cp "$VURN" "$WORK/vurn"
[ "$(id -u)" = 0 ] && chown -R "$SESSION_USER" "$WORK"

# as_user COMMAND...: runs COMMAND in the session's clean environment (SESSION_ENV, set
# by the test), as the session's user when the test runs as root.
# In the background, as_user_exec: it becomes COMMAND (setpriv and env replace
# themselves), so that $! is COMMAND itself and a signal to it reaches that program.
SESSION_ENV=()
as_user_exec() {
  if [ "$(id -u)" = 0 ]; then
    exec setpriv --reuid="$SESSION_USER" --regid="$SESSION_USER" --clear-groups -- env -i "${SESSION_ENV[@]}" "$@"
  else
    exec env -i "${SESSION_ENV[@]}" "$@"
  fi
}
as_user() { (as_user_exec "$@"); }

# An X server, as XWayland gives a Wayland session: with DISPLAY set too, SDL alone
# would open vurn's window on it. Open to every local user (-ac), since vurn runs as
# another user.
start_x_display() {
  exec 3>"$WORK/display"
  Xvfb -displayfd 3 -ac -screen 0 800x600x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  exec 3>&-
  wait_for 20 test -s "$WORK/display" || { echo "FAIL: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
  X_DISPLAY=":$(head -1 "$WORK/display")"
}

# Trace lines are "<poll> <show seconds> <event>".
TRACE=$WORK/trace.txt
traced() { grep -qE "^[0-9]+ [0-9.]+ $1\$" "$TRACE" 2>/dev/null; }
# Whether an event matching $2 came after the last event matching $1.
traced_after() {
  awk -v a="^[0-9]+ [0-9.]+ $1\$" -v b="^[0-9]+ [0-9.]+ $2\$" '$0 ~ a {seen = 1; found = 0; next} seen && $0 ~ b {found = 1} END {exit !found}' "$TRACE" 2>/dev/null
}
# The key texts read, one a line.
traced_keys() { awk '$3 == "key" {print $4}' "$TRACE" 2>/dev/null; }
key_count() { traced_keys | wc -l; }
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# start_vurn ARGS...: vurn with a trace, as the session's user; sets VURN_PID. No sound
# device, so every run takes the same path. No D-Bus session bus either: SDL would
# otherwise spend seconds trying to start one.
start_vurn() {
  if [ -n "${VURN_PID:-}" ] && alive "$VURN_PID"; then
    kill -TERM "$VURN_PID"
    wait "$VURN_PID" 2>/dev/null
  fi
  rm -f "$TRACE"
  as_user_exec SDL_AUDIODRIVER=none DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus" \
    "$WORK/vurn" --trace "$TRACE" "$@" 2>"$WORK/stderr" &
  VURN_PID=$!
  PIDS+=("$VURN_PID")
}
# wait_exit SECONDS: waits for vurn to end and sets status to its exit status.
wait_exit() {
  status=timeout
  wait_for "$1" gone "$VURN_PID" || return
  wait "$VURN_PID"
  status=$?
}
