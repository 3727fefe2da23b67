# Shared by the integration test scripts (sourced, not run): counting checks and waiting
# for a condition instead of sleeping a fixed time.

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

skip_without_xvfb() {  # exits with 77 (skipped) when Xvfb is not installed
  if ! command -v Xvfb >/dev/null; then
    echo "SKIP: Xvfb is not installed (Debian package xvfb)"
    exit 77
  fi
}

start_xvfb() {  # start_xvfb WORK_DIR [XVFB-OPTION...]: a private 1024x768 Xvfb on a display
  # number it picks itself, of depth XVFB_DEPTH (24 unless set); exports DISPLAY and adds
  # its process to PIDS for the caller's clean-up.
  local work=$1
  shift
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "1024x768x${XVFB_DEPTH:-24}" -nolisten tcp "$@" >"$work/xvfb.log" 2>&1 &
  PIDS+=($!)
  exec 3>&-
  wait_for 20 test -s "$work/display" || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$(head -1 "$work/display")"
}

# Processes a script starts go into PIDS; clean_up (trap clean_up EXIT) stops them, the
# newest first, and removes the script's $WORK folder.
PIDS=()
clean_up() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "${WORK:?}"
}
