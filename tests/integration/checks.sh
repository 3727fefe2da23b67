# Shared by the integration test scripts (sourced, not run): counting checks and waiting
# for a condition instead of sleeping a fixed time.

failures=0
passes=0

check() {  # check DESCRIPTION COMMAND...: counts a pass, or prints FAIL and counts a failure
  local what=$1
  shift
  if "$@"; then
    passes=$((passes + 1))
  else
    echo "FAIL: $what"
    failures=$((failures + 1))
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
