#!/usr/bin/env bash
# The watching parent when the system has no process to give it for a while (the user's
# RLIMIT_NPROC, as `ulimit -u` sets it, reached): a crash of the locked show leaves the
# parent unable to fork. It must try again within its restart policy and start the
# show, locked, as soon as a process can be had, instead of leaving the desktop open.
#   restart_fork_test.sh PATH-TO-vurn
# The limit does not hold for root: vurn runs as a user of the test's own (vurn-nproc).
. "$(dirname "$0")/lib/vurn_test.sh"
VURN=$(realpath "${1:?usage: restart_fork_test.sh PATH-TO-vurn}")
skip_without_xvfb
if [ "$(id -u)" != 0 ] || ! command -v prlimit >/dev/null; then
  echo "SKIP: needs root (to run vurn as another user) and prlimit"
  exit 77
fi
# A user of its own: the limit counts every process of the user, and other tests run
# theirs as vurn-test.
SESSION_USER=vurn-nproc
wayland_session  # the private folder, the user, and start_vurn running as that user
start_xvfb "$WORK" -ac || exit 1
SESSION_ENV+=(DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$RUNTIME" DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus")
# vurn under `ulimit -u 40`: room for the show and its threads now.
LIMIT=40
VURN_LAUNCH=(prlimit --nproc=$LIMIT: setpriv --reuid="$SESSION_USER" --regid="$SESSION_USER"
  --clear-groups -- env -i "${SESSION_ENV[@]}")

start_vurn --kid-secure
check "the show starts locked" wait_for 30 traced "kidsecure on" || { cat "$WORK/stderr"; exit 1; }
show=$(pgrep -P "$VURN_PID" | head -1)
check "the show runs in a child of the parent" test -n "$show" || exit 1
# Other processes of the same user take every process the limit leaves; root may start
# them past it. Then the show crashes, and no fork of the parent's works.
blockers=()
for _ in $(seq "$LIMIT"); do
  setpriv --reuid="$SESSION_USER" --regid="$SESSION_USER" --clear-groups -- sleep 120 &
  blockers+=($!)
  PIDS+=($!)
done
# Each is the user's only once setpriv has changed to it.
blocking() { [ "$(pgrep -u "$SESSION_USER" -x sleep | wc -l)" -ge "$LIMIT" ]; }
check "the user's other processes fill the limit" wait_for 20 blocking || exit 1
kill -SEGV "$show"
check "the fork fails and the parent says it tries again" \
  wait_for 10 grep -q "cannot start the show: Resource temporarily unavailable; trying again" "$WORK/stderr"
check "the parent is still there" alive "$VURN_PID"
kill "${blockers[@]}" 2>/dev/null
locked_twice() { [ "$(traced_count "kidsecure on")" -ge 2 ]; }
check "once a process can be had, the show starts again, locked" wait_for 20 locked_twice
check "the parent says how many tries it took" grep -q "the show started after [0-9]* tries" "$WORK/stderr"
kill -TERM "$VURN_PID"
wait_exit 10
check "SIGTERM then ends it with status 143 (got $status)" test "$status" = 143
if [ "$failures" -gt 0 ]; then cat "$WORK/stderr"; fi
echo "restart_fork: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
