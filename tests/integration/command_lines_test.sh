#!/usr/bin/env bash
# Both programs' command lines from the outside: help, versions, unknown dash words,
# values after "=", short error quotes, the simulator's default stop, a reason for every
# file it cannot write, and the display vurn tried when none opens.
#   command_lines_test.sh VERSION PATH-TO-vurn-sim [PATH-TO-vurn]
set -uo pipefail
VERSION=${1:?project version}
SIM=${2:?vurn-sim}
VURN=${3:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"

# run PROGRAM ARGS...: its status in $status, its output in $WORK/out and $WORK/err.
run() {
  "$@" >"$WORK/out" 2>"$WORK/err"
  status=$?
}
one_short_line() { [ "$(wc -l <"$WORK/err")" -eq 1 ] && [ "$(wc -c <"$WORK/err")" -le 160 ]; }

long=$(head -c 100000 /dev/zero | tr '\0' 'x')

programs=("$SIM")
[ -n "$VURN" ] && programs+=("$VURN")
for program in "${programs[@]}"; do
  name=$(basename "$program")
  for help in -h --help; do
    run "$program" "$help"
    check "$name $help exits 0" test "$status" -eq 0
    check "$name $help prints the usage" grep -q "^usage: $name " "$WORK/out"
    wide=$(awk 'length > 80 { print length ": " $0 }' "$WORK/out")
    check "$name $help: every line within 80 columns ($wide)" test -z "$wide"
  done
  run "$program" --version
  check "$name --version prints '$name $VERSION'" bash -c "[ \"\$(cat '$WORK/out')\" = '$name $VERSION' ] && [ $status -eq 0 ]"
  # Into an output that fails (a full disk), what they print is not a success.
  for what in --help --version; do
    "$program" "$what" >/dev/full 2>"$WORK/err"
    status=$?
    check "$name $what >/dev/full: status 1 (got $status)" test "$status" -eq 1
    check "$name $what >/dev/full: one short line" one_short_line
    check "$name $what >/dev/full: the line names the failure" \
      grep -qx "$name: cannot write the standard output: No space left on device" "$WORK/err"
  done
  # Dash words that are not numbers are unknown options, however long.
  for bad in -x -help -windowed --bogus "--$long" "-$long"; do
    run "$program" "$bad"
    shown=${bad:0:12}
    check "$name '$shown...' is an unknown option, status 2" test "$status" -eq 2
    check "$name '$shown...' gives one short line" one_short_line
    check "$name '$shown...' says unknown option" grep -q "unknown option '" "$WORK/err"
  done
done

# vurn-sim: "-7" stays a starting delay, and values after "=" work for every option.
run "$SIM" --polls=1 --trace="$WORK/t7" -- -7
check "vurn-sim -- -7 starts at delay -7" grep -q ' title -7$' "$WORK/t7"
run "$SIM" --polls=1 --trace="$WORK/t7b" -7
check "vurn-sim -7 is a delay, not an option" bash -c "[ $status -eq 0 ] && grep -q ' title -7$' '$WORK/t7b'"
# A dash word is never the value of the option before it: "--wav --seconds 1" wrote a WAV
# named "--seconds", and "vurn --trace --kid-secure" a trace named "--kid-secure" for a
# show that started unlocked. A file really named so is still written, after "=" or as ./-x.
eaten=("$SIM|--wav --seconds 1" "$SIM|--polls 5 --trace --kid-secure" "$SIM|--png -x --polls 5")
[ -n "$VURN" ] && eaten+=("$VURN|--trace --kid-secure" "$VURN|--kid-secure --trace -")
for case in "${eaten[@]}"; do
  program=${case%%|*}
  read -r -a words <<<"${case#*|}"
  mkdir -p "$WORK/eaten"
  # With no display: were the line taken, vurn would not start a show on the tester's.
  (cd "$WORK/eaten" && exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" "${words[@]}" \
    >"$WORK/out" 2>"$WORK/err")
  status=$?
  shown="$(basename "$program") ${case#*|}"
  check "$shown: status 2 (got $status)" test "$status" -eq 2
  check "$shown: one short line" one_short_line
  check "$shown: the line names the dash word" grep -q "needs a value, not '-" "$WORK/err"
  check "$shown: no file written ($(ls -A "$WORK/eaten" | tr '\n' ' '))" test -z "$(ls -A "$WORK/eaten")"
  rm -rf "$WORK/eaten"
done
mkdir -p "$WORK/dashes"
(cd "$WORK/dashes" && exec "$SIM" --polls 5 --trace=-t.txt --png ./-p.png --dump=--d.bin)
check "vurn-sim --trace=-t.txt --png ./-p.png --dump=--d.bin: status 0" test $? -eq 0
for f in -t.txt -p.png --d.bin; do check "... wrote '$f'" test -s "$WORK/dashes/$f"; done
run "$SIM" --clock=43200.5 --key=@5:a --seconds=2.5 --fps=5 --trace="$WORK/eq.txt" \
  --dump="$WORK/eq.bin" --png="$WORK/eq.png" --wav="$WORK/eq.wav" --gif="$WORK/eq.gif"
check "vurn-sim takes --opt=value for every option with a value" test "$status" -eq 0
for f in eq.txt eq.bin eq.png eq.wav eq.gif; do check "vurn-sim --opt=value wrote $f" test -s "$WORK/$f"; done
check "vurn-sim --clock=43200.5 reseeds from it" grep -q ' reseed 43200.50$' "$WORK/eq.txt"
for bad in "--clock=86400" "--clock 999999" "--clock=86399.991"; do
  # shellcheck disable=SC2086
  run "$SIM" $bad
  check "vurn-sim $bad is refused with status 2" bash -c "[ $status -eq 2 ] && grep -q 86399.99 '$WORK/err'"
done

# Without a stop rule the run ends after an hour of show time.
run timeout 120 "$SIM" --key 3599.5:+ --key 3600.5:- --trace "$WORK/hour.txt"
check "vurn-sim with no stop rule ends by itself, status 0" test "$status" -eq 0
check "... after 3599.5 seconds of show time" grep -q ' key +$' "$WORK/hour.txt"
check "... and before 3600.5" bash -c "! grep -q ' key -$' '$WORK/hour.txt'"

# Every file it cannot write says which and why.
for option in --trace --dump --png --wav --gif; do
  run "$SIM" --polls 200 "$option" /nonexistent-dir/out
  check "vurn-sim $option into a missing folder: status 1, the file and the reason" \
    bash -c "[ $status -eq 1 ] && [ \"\$(cat '$WORK/err')\" = \"vurn-sim: cannot write '/nonexistent-dir/out': No such file or directory\" ]"
  if [ -w /dev/full ]; then
    run "$SIM" --polls 200 "$option" /dev/full
    check "vurn-sim $option on a full disk: status 1, the reason on one line" \
      bash -c "[ $status -eq 1 ] && [ \"\$(cat '$WORK/err')\" = \"vurn-sim: cannot write '/dev/full': No space left on device\" ]"
  fi
done

if [ -n "$VURN" ]; then
  run "$VURN" --volume=101
  check "vurn --volume=101 is a bad value, status 2" bash -c "[ $status -eq 2 ] && grep -q \"got '101'\" '$WORK/err'"
  # A display nobody serves: the error names it.
  n=4242
  while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  run env -u WAYLAND_DISPLAY DISPLAY=":$n" SDL_VIDEODRIVER= "$VURN" --volume=50 --mute
  check "vurn with no X server: status 1" test "$status" -eq 1
  check "vurn with no X server names DISPLAY ':$n'" grep -q "DISPLAY ':$n'" "$WORK/err"
  # A show that never started costs no old trace, and leaves no new one.
  echo "0 0.000000 title 3000" >"$WORK/old.txt"
  run env -u WAYLAND_DISPLAY DISPLAY=":$n" SDL_VIDEODRIVER= "$VURN" --mute --trace "$WORK/old.txt"
  check "vurn with no X server keeps the old trace" \
    bash -c "[ $status -eq 1 ] && [ \"\$(cat '$WORK/old.txt')\" = '0 0.000000 title 3000' ]"
  run env -u WAYLAND_DISPLAY DISPLAY=":$n" SDL_VIDEODRIVER= "$VURN" --mute --trace "$WORK/new.txt"
  check "vurn with no X server leaves no new trace" test ! -e "$WORK/new.txt"
  run env -u WAYLAND_DISPLAY -u DISPLAY "$VURN" --mute
  check "vurn with no display at all says neither is set" \
    bash -c "[ $status -eq 1 ] && grep -q 'neither DISPLAY nor WAYLAND_DISPLAY is set' '$WORK/err'"
  # Locked from the start, a show that cannot even start has locked nothing: the watching
  # parent must not start it again and print the same error over and over.
  for case in "no display|env -u WAYLAND_DISPLAY DISPLAY=:$n" "a trace it cannot write|env"; do
    what=${case%%|*}
    read -r -a prefix <<<"${case#*|}"
    extra=()
    [ "$what" = "a trace it cannot write" ] && extra=(--trace "$WORK/no/such/folder/t.txt")
    run "${prefix[@]}" SDL_VIDEODRIVER= "$VURN" --kid-secure --mute "${extra[@]}"
    check "vurn --kid-secure with $what: status 1 and one line, no restart" \
      bash -c "[ $status -eq 1 ] && [ \$(wc -l <'$WORK/err') -eq 1 ] && ! grep -q 'again' '$WORK/err'"
  done
  # A GNOME answer comes alone: beside anything else the line is refused before any bus
  # is asked (here one that is not there, which would give status 1).
  for words in "--allow-shortcuts --forget-shortcuts" "--kid-secure --allow-shortcuts" \
    "--forget-shortcuts 500" "--allow-shortcuts --trace $WORK/gnome.txt"; do
    read -r -a given <<<"$words"
    run env DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus" "$VURN" "${given[@]}"
    check "vurn $words: status 2 (got $status)" test "$status" -eq 2
    check "vurn $words: one short line" one_short_line
    check "vurn $words: the line says the answer comes alone" grep -q "is done alone, not with '" "$WORK/err"
  done
  check "vurn --allow-shortcuts --trace: no trace written" test ! -e "$WORK/gnome.txt"
  # The parent's answer for GNOME goes to the session bus; without one it says so, in one
  # line, and starts none (a bus found nowhere, a bus that is not there).
  for bus in "no bus at all|env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR" \
    "a bus that is not there|env DBUS_SESSION_BUS_ADDRESS=unix:path=$WORK/no-bus"; do
    what=${bus%%|*}
    read -r -a prefix <<<"${bus#*|}"
    for option in --allow-shortcuts --forget-shortcuts; do
      run "${prefix[@]}" "$VURN" "$option"
      check "vurn $option with $what: status 1 and one short line ($(head -c 160 "$WORK/err"))" \
        bash -c "[ $status -eq 1 ] && [ \$(wc -l <'$WORK/err') -eq 1 ] && grep -q 'session bus' '$WORK/err'"
    done
  done
  # A bus that takes the connection and never answers: a few seconds, then one line
  # that says so.
  python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
held = []
while True:
    held.append(s.accept()[0])' "$WORK/silent-bus" &
  silent=$!
  wait_for 10 test -S "$WORK/silent-bus"
  for option in --allow-shortcuts --forget-shortcuts; do
    started=$SECONDS
    run timeout 30 env DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/silent-bus" "$VURN" "$option"
    check "vurn $option with a bus that never answers: status 1 within 10 s, one line naming the bus (status $status, $((SECONDS - started)) s: $(head -c 160 "$WORK/err"))" \
      bash -c "[ $status -eq 1 ] && [ $((SECONDS - started)) -le 10 ] && [ \$(wc -l <'$WORK/err') -eq 1 ] && grep -q 'silent-bus.*did not answer' '$WORK/err'"
  done
  kill "$silent"
  wait "$silent" 2>/dev/null
fi

echo "command_lines_test: $passes passed, $failures failed"
test "$failures" -eq 0
