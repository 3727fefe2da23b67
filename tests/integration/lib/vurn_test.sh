# The integration tests' shell scaffold (sourced, not run): counting checks, waiting for
# a condition instead of sleeping a fixed time, the X servers to run vurn in, and vurn
# itself with its trace. The Python scripts' scaffold is the package vurntest beside
# this file.

VURN_TEST_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
failures=0
passes=0

check() {  # check DESCRIPTION COMMAND...: counts a pass, or prints FAIL, counts a failure and returns 1
  local what=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAIL: $what"
    failures=$((failures + 1))
    return 1
  fi
}

wait_for() {  # wait_for SECONDS COMMAND...: polls until COMMAND succeeds; fails after SECONDS
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# with_test COMMAND...: COMMAND, sent SIGTERM by the kernel when the script that started
# it ends, however it ends: a test killed by its time limit (SIGKILL, where no trap
# runs) leaves no X server behind. For servers and the like, started in the background
# from the script itself.
with_test() { exec setpriv --pdeathsig TERM -- "$@"; }

skip_without_xvfb() {  # exits with 77 (skipped) when Xvfb is not installed
  if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed (Debian package xvfb)"
    exit 77
  fi
}

start_xvfb() {  # start_xvfb WORK_DIR [XVFB-OPTION...]: a private 1024x768 Xvfb on a display
  # number it picks itself, of depth XVFB_DEPTH (24 unless set); exports DISPLAY and adds
  # its process to PIDS for the caller's clean-up. Never reset: a server resets when its
  # last client goes, and a client connecting meanwhile (vurn, just after a probe of the
  # test's) finds no display; what a test set on the server would be gone too.
  local work=$1
  shift
  exec 3>"$work/display"
  with_test Xvfb -displayfd 3 -screen 0 "1024x768x${XVFB_DEPTH:-24}" -nolisten tcp -noreset "$@" >"$work/xvfb.log" 2>&1 &
  PIDS+=($!)
  exec 3>&-
  wait_for 20 test -s "$work/display" || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$(head -1 "$work/display")"
}

# start_xorg_dummy WORK_DIR: a private Xorg with the dummy driver's monitors
# (xorg-dummy.conf) on a display number it picks itself; exports DISPLAY and adds its
# process to PIDS. The server's default configuration folders are left out, so nothing
# of this machine's own setup gets in. Runs Xorg itself, so as root.
start_xorg_dummy() {
  local work=$1
  mkdir -p "$work/conf.d"
  exec 3>"$work/display"
  with_test Xorg -config "$VURN_TEST_LIB/xorg-dummy.conf" -configdir "$work/conf.d" -noreset -nolisten tcp \
    -logfile "$work/xorg.log" -displayfd 3 >"$work/xorg.out" 2>&1 &
  PIDS+=($!)
  exec 3>&-
  wait_for 30 test -s "$work/display" || {
    echo "FAIL: Xorg did not start"
    cat "$work/xorg.out"
    tail -20 "$work/xorg.log"
    return 1
  }
  export DISPLAY=":$(head -1 "$work/display")"
}

# Processes a script starts go into PIDS; clean_up (trap clean_up EXIT) stops them, the
# newest first, and removes the script's $WORK folder.
PIDS=()
clean_up() {
  end_session_group
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    ours "${PIDS[i]}" && kill "${PIDS[i]}" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "${WORK:?}"
}

# ours PID: the process is one this script started: it descends from this shell, or
# (its parent gone) it runs with this script's $WORK in its command line or environment.
# A process that ended long ago left its number free, and the system hands out at most
# 32768 of them by default: on a busy machine that number soon names another program
# (another test's compositor or bus, say), which must not be stopped.
ours() {
  local pid=$1 p=$1 stat n
  for ((n = 0; n < 8; n++)); do
    [ "$p" = "$$" ] && return 0
    stat=$(cat "/proc/$p/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    read -r _ p _ <<<"$stat"
    [ "$p" -gt 1 ] || break
  done
  [ -n "${WORK:-}" ] && grep -qasF "$WORK" "/proc/$pid/cmdline" "/proc/$pid/environ"
}

# vurn and its trace. TRACE is the trace file; trace lines are
# "<poll> <show seconds> <event>", and EVENT below an extended regex for the event.
alive() { kill -0 "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
traced() { grep -qE "^[0-9]+ [0-9.]+ $1\$" "$TRACE" 2>/dev/null; }  # traced EVENT
traced_count() { grep -cE "^[0-9]+ [0-9.]+ $1\$" "$TRACE" 2>/dev/null; }
# traced_after EVENT1 EVENT2: whether an EVENT2 came after the last EVENT1.
traced_after() {
  awk -v a="^[0-9]+ [0-9.]+ $1\$" -v b="^[0-9]+ [0-9.]+ $2\$" '$0 ~ a {seen = 1; found = 0; next} seen && $0 ~ b {found = 1} END {exit !found}' "$TRACE" 2>/dev/null
}
# field KEY: from "KEY VALUE KEY VALUE ..." lines on stdin (a probe's counts), the VALUE
# of KEY.
# pixels sample WINDOW X0 Y0 X1 Y1 | count RRGGBB | banner WINDOW SECONDS: the tests' one
# pixel probe (the package vurntest beside this file), on $DISPLAY.
pixels() { PYTHONPATH="$VURN_TEST_LIB${PYTHONPATH:+:$PYTHONPATH}" python3 -m vurntest.xprobe "$@"; }
field() { awk -v k="$1" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }

# start_vurn ARGS...: $VURN with a trace in $TRACE and its stderr in $WORK/stderr, with
# no sound driver, so that every run takes the same path; sets VURN_PID. One at a time:
# a run before that is still there gets VURN_STOP_SIGNAL (default KILL) first, so that
# it is not mistaken for this one. VURN_LAUNCH, when set, is the command vurn runs under
# (it must end by exec-ing its arguments, so that VURN_PID is vurn itself).
VURN_LAUNCH=()
start_vurn() {
  if [ -n "${VURN_PID:-}" ] && alive "$VURN_PID" && ours "$VURN_PID"; then
    kill -"${VURN_STOP_SIGNAL:-KILL}" "$VURN_PID"
    wait "$VURN_PID" 2>/dev/null
  fi
  rm -f "$TRACE"
  if [ ${#VURN_LAUNCH[@]} -gt 0 ]; then
    "${VURN_LAUNCH[@]}" SDL_AUDIODRIVER=none "$VURN" --trace "$TRACE" "$@" 2>"$WORK/stderr" &
  else
    (SDL_AUDIODRIVER=none exec "$VURN" --trace "$TRACE" "$@" 2>"$WORK/stderr") &
  fi
  VURN_PID=$!
  PIDS+=("$VURN_PID")
}
# wait_exit SECONDS: waits for vurn to end and sets status to its exit status (or
# "timeout").
wait_exit() {
  status=timeout
  wait_for "$1" gone "$VURN_PID" || return
  wait "$VURN_PID"
  status=$?
}

# ---- The Wayland compositor tests' session.
#
# Compositors refuse to run as root, and CI runs as root: then everything of the
# session runs as a system user made for the tests (created if missing). Its files live
# in a private folder it owns, vurn copied in, since the build tree may be closed to it.

SESSION_USER=vurn-test
SESSION_ENV=()  # the session's clean environment, which the test sets

# wayland_session: a private folder ($WORK, cleaned up at exit) with a runtime folder
# ($RUNTIME) and a copy of $VURN that start_vurn runs as the session's user, and vurn's
# trace ($TRACE). Call it first, with VURN set.
wayland_session() {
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
  TRACE=$WORK/trace.txt
  # start_vurn runs the copy, as the session's user, and ends a run before with TERM.
  # No D-Bus session bus: SDL would otherwise spend seconds trying to start one.
  VURN=$WORK/vurn
  VURN_LAUNCH=(as_user_exec DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus")
  VURN_STOP_SIGNAL=TERM
}

# A compositor's whole session (its bus, the compositor, what the bus starts on demand)
# as one process group, ended as one. start_session_group NAME SOCKET COMMAND...: runs
# COMMAND as the session's user (as_user_exec) in a new process group, its output in
# $WORK/NAME.log, and waits until the Wayland socket $RUNTIME/SOCKET is there and
# COMMAND has written its session bus's address to $RUNTIME/bus-address; adds the
# socket to the session's environment. end_session_group (clean_up calls it) ends the
# group: TERM, and KILL to what is left after 10 s.
SESSION_GROUP=""
start_session_group() {
  local name=$1 socket=$2
  shift 2
  as_user_exec setsid "$@" >"$WORK/$name.log" 2>&1 &
  SESSION_GROUP=$!
  wait_for 60 test -S "$RUNTIME/$socket" -a -s "$RUNTIME/bus-address" ||
    { echo "FAIL: $name did not start"; tail -20 "$WORK/$name.log"; exit 1; }
  SESSION_ENV+=(WAYLAND_DISPLAY="$socket")
}
end_session_group() {
  [ -n "$SESSION_GROUP" ] || return 0
  kill -TERM -- "-$SESSION_GROUP" 2>/dev/null
  wait_for 10 bash -c "! kill -0 -- -$SESSION_GROUP 2>/dev/null" || kill -KILL -- "-$SESSION_GROUP" 2>/dev/null
  SESSION_GROUP=""
}

# copy_session_script SCRIPT NAME: SCRIPT copied to $WORK/NAME for the session's user
# (who may not read the source tree), with the Python scaffold (vurntest) in $WORK/lib
# beside it, where the script looks for it.
copy_session_script() {
  cp "$1" "$WORK/$2"
  mkdir -p "$WORK/lib"
  cp -r "$VURN_TEST_LIB/vurntest" "$WORK/lib/"
}

# as_user COMMAND...: runs COMMAND in the session's clean environment (SESSION_ENV), as
# the session's user when the test runs as root. In the background, as_user_exec: it
# becomes COMMAND (setpriv and env replace themselves), so that $! is COMMAND itself and
# a signal to it reaches that program.
as_user_exec() {
  if [ "$(id -u)" = 0 ]; then
    exec setpriv --reuid="$SESSION_USER" --regid="$SESSION_USER" --clear-groups -- env -i "${SESSION_ENV[@]}" "$@"
  else
    exec env -i "${SESSION_ENV[@]}" "$@"
  fi
}
as_user() { (as_user_exec "$@"); }

# start_x_display: an X server, as XWayland gives a Wayland session: with DISPLAY set
# too, SDL alone would open vurn's window on it. Open to every local user (-ac), since
# vurn runs as another user. Sets X_DISPLAY.
start_x_display() {
  exec 3>"$WORK/display"
  with_test Xvfb -displayfd 3 -ac -screen 0 800x600x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  exec 3>&-
  wait_for 20 test -s "$WORK/display" || { echo "FAIL: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
  X_DISPLAY=":$(head -1 "$WORK/display")"
}

# The key texts vurn read, one a line.
traced_keys() { awk '$3 == "key" {print $4}' "$TRACE" 2>/dev/null; }
key_count() { traced_keys | wc -l; }
more_keys_than() { [ "$(key_count)" -gt "$1" ]; }
last_key_is() { [ "$(traced_keys | tail -1)" = "$1" ]; }

# bindings_reach_vurn LABEL SEND BINDING...: in a locked show, each BINDING (evdev key
# codes, typed together by "SEND tap CODE...") reaches vurn as keys. Each one is followed
# by a letter, which reaches vurn only if vurn still has the focus; the letters take
# turns, so that each one read is known to be the new one. MARKER[MARKER_TURN] is the
# next letter to type (its code; the letter itself follows it) when it returns.
MARKER=(45 x 21 y)
MARKER_TURN=0
bindings_reach_vurn() {
  local label=$1 send=$2 before binding
  shift 2
  MARKER_TURN=0
  for binding in "$@"; do
    before=$(key_count)
    "$send" tap $binding
    "$send" tap "${MARKER[MARKER_TURN]}"
    check "$label: after keys $binding the next key reaches vurn" wait_for 10 last_key_is "${MARKER[MARKER_TURN + 1]}"
    check "$label: keys $binding reach vurn as keys" more_keys_than $((before + 1))
    MARKER_TURN=$((2 - MARKER_TURN))
  done
}

# start_sway CONFIG: a fresh headless sway (wlroots' headless backend, pixman, no input
# devices of its own) as the session's user, in a clean runtime folder; sets SWAY_PID,
# SWAY_SOCKET (its Wayland socket's name) and the session's environment (DISPLAY too when
# start_x_display ran).
start_sway() {
  stop_sway
  rm -rf "${RUNTIME:?}"/*
  SESSION_ENV=(PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$RUNTIME" WLR_BACKENDS=headless WLR_RENDERER=pixman
    WLR_LIBINPUT_NO_DEVICES=1)
  as_user_exec sway -c "$1" >"$WORK/sway.log" 2>&1 &
  SWAY_PID=$!
  PIDS+=("$SWAY_PID")
  wait_for 20 bash -c "ls '$RUNTIME' | grep -q '^sway-ipc' && ls '$RUNTIME' | grep -q '^wayland-[0-9]*$'" ||
    { echo "FAIL: sway did not start"; cat "$WORK/sway.log"; exit 1; }
  SWAY_SOCKET=$(ls "$RUNTIME" | grep '^wayland-[0-9]*$' | head -1)
  SESSION_ENV+=(WAYLAND_DISPLAY="$SWAY_SOCKET" SWAYSOCK="$RUNTIME/$(ls "$RUNTIME" | grep '^sway-ipc' | head -1)")
  [ -z "${X_DISPLAY:-}" ] || SESSION_ENV+=(DISPLAY="$X_DISPLAY")
}
stop_sway() {
  [ -n "${SWAY_PID:-}" ] || return 0
  alive "$SWAY_PID" && kill "$SWAY_PID"
  wait "$SWAY_PID" 2>/dev/null
  SWAY_PID=""
}

# Keys from wtype's virtual keyboards, on sway. type_keys ARGS...: one wtype run (a
# keyboard of its own for as long as it types). plug_wtype_keyboard: a keyboard that
# stays on the seat, as a plugged-in one does.
type_keys() { as_user wtype "$@"; }
plug_wtype_keyboard() {
  as_user_exec wtype -s 3600000 &
  PIDS+=($!)
}
