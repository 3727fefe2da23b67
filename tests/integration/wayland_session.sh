# Shared by the Wayland compositor tests (sourced, not run): a private folder, the
# unprivileged user the compositor and vurn run as, an X server for DISPLAY, and vurn's
# trace.
#
# Compositors refuse to run as root, and CI runs as root: then everything of the
# session runs as a system user made for the tests (created if missing). Its files live
# in a private folder it owns, vurn copied in, since the build tree may be closed to it.
# Needs: VURN (the binary) set before sourcing.

# shellcheck source=lib/vurn_test.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/vurn_test.sh"

SESSION_USER=vurn-test
WORK=$(mktemp -d)
chmod 755 "$WORK"
PIDS=()
trap clean_up EXIT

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

# vurn's trace (traced and the rest: lib/vurn_test.sh).
TRACE=$WORK/trace.txt
# The key texts read, one a line.
traced_keys() { awk '$3 == "key" {print $4}' "$TRACE" 2>/dev/null; }
key_count() { traced_keys | wc -l; }

# start_vurn runs the copy, as the session's user, and ends a run before with TERM. No
# D-Bus session bus: SDL would otherwise spend seconds trying to start one.
VURN=$WORK/vurn
VURN_LAUNCH=(as_user_exec DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus")
VURN_STOP_SIGNAL=TERM
