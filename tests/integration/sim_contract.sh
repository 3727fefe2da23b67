#!/usr/bin/env bash
# Runs the vurn-sim binary through its command-line contract.
set -uo pipefail
SIM=${1:?usage: sim_contract.sh PATH-TO-vurn-sim}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"

size_of() { stat -c %s "$1"; }

# A run with no key: the start of the show, a 640x480 dump, no key events.
"$SIM" --polls 8999 --trace "$WORK/t.txt" --dump "$WORK/s.bin"
check "no-key run exits 0" test $? -eq 0
check "trace starts with mode 12, reseed, title 3000" \
  bash -c "head -3 '$WORK/t.txt' | cut -d' ' -f3- | tr '\n' '|' | grep -qx 'mode 12|reseed 0.00|title 3000|'"
check "no key events without keys" bash -c "! grep -q ' key ' '$WORK/t.txt'"
check "mode 12h dump is 307200 bytes" test "$(size_of "$WORK/s.bin")" -eq 307200
check "the stop comes before poll 9000" bash -c "tail -1 '$WORK/t.txt' | awk '{exit !(\$1 <= 8999)}'"

# A key waiting at poll 5: the key, three tones, phase A and the change to mode 13h.
"$SIM" --key @5:a --polls 3000 --trace "$WORK/a.txt" --dump "$WORK/a.bin" --png "$WORK/a.png"
check "key run exits 0" test $? -eq 0
check "key, three tones, phase A, mode 13 in order" \
  bash -c "cut -d' ' -f3 '$WORK/a.txt' | tr '\n' ' ' | grep -q 'key tone tone tone phase mode'"
check "the key is read at poll 5" grep -q '^5 [0-9.]* key a$' "$WORK/a.txt"
check "phase A is traced" grep -q ' phase A$' "$WORK/a.txt"
check "mode 13h dump is 64000 bytes" test "$(size_of "$WORK/a.bin")" -eq 64000
check "the PNG is a PNG" bash -c "head -c 8 '$WORK/a.png' | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a'"
check "the last trace line's poll is at most 3000" bash -c "tail -1 '$WORK/a.txt' | awk '{exit !(\$1 <= 3000)}'"

# --seconds stops at that show time.
"$SIM" --seconds 2.5 --trace "$WORK/s.txt" --key 1:+
check "seconds run exits 0" test $? -eq 0
check "a timed key goes down at its show time" bash -c "grep ' key +$' '$WORK/s.txt' | awk '{exit !(\$2 >= 1.0 && \$2 < 1.01)}'"
check "+ shows the new delay" grep -q ' delay 3100$' "$WORK/s.txt"

# A pointer press ("click") at a show time and at a poll: a key of its own in the trace,
# three tones like any other key, and the title goes on.
"$SIM" --seconds 14 --key 12.5:click --key @7:click --trace "$WORK/p.txt"
check "click run exits 0" test $? -eq 0
check "a timed click is read as #0#255 at 12.5 s" \
  bash -c "grep ' key #0#255$' '$WORK/p.txt' | awk '\$2 >= 12.5 && \$2 < 12.51 {n++} END {exit n != 1}'"
check "a click waiting at poll 7 is read there" grep -q '^7 [0-9.]* key #0#255$' "$WORK/p.txt"
check "each click sounds three tones and the title goes on" \
  bash -c "cut -d' ' -f3 '$WORK/p.txt' | tr '\n' ' ' | grep -q '^mode reseed title key tone tone tone key tone tone tone \$'"

# A key text in its trace form: a key beyond ASCII (NUL and its place's scan code) is
# any other key, three tones; in Kid-Secure mode a sweep and the scheduler. #27 is Esc.
"$SIM" --key @6:#0#26 --key @7:#0#254 --polls 8 --trace "$WORK/w.txt"
check "trace-form keys run exits 0" test $? -eq 0
check "a key beyond ASCII waiting at poll 6 is read there as #0#26" grep -q '^6 [0-9.]* key #0#26$' "$WORK/w.txt"
check "each sounds three tones and the title goes on" \
  bash -c "cut -d' ' -f3 '$WORK/w.txt' | tr '\n' ' ' | grep -q '^mode reseed title key tone tone tone key tone tone tone \$'"
"$SIM" --kid-secure --key @5:#0#26 --polls 200 --trace "$WORK/wk.txt"
check "in Kid-Secure mode a key beyond ASCII sweeps to the scheduler" \
  bash -c "grep -A67 ' key #0#26\$' '$WORK/wk.txt' | cut -d' ' -f3 | uniq -c | tr -s ' ' | tr '\n' '|' | grep -qx ' 1 key| 66 tone| 1 scheduler|'"
"$SIM" --key @10:#27 --trace "$WORK/e27.txt"
check "#27 is Esc: the farewell and exit 0" grep -q ' exit 0$' "$WORK/e27.txt"

# The tail is the starting delay; --clock sets the time of day that reseeds.
"$SIM" --polls 1 --clock 43200.5 --trace "$WORK/c.txt" -- 5 0 0
check "tail 5 0 0 starts at 500" grep -q ' title 500$' "$WORK/c.txt"
check "clock is the reseed value" grep -q ' reseed 43200.50$' "$WORK/c.txt"

# Esc during the title: the farewell and exit status 0.
"$SIM" --key @10:esc --trace "$WORK/e.txt"
check "farewell run exits 0" test $? -eq 0
check "the farewell is traced" grep -q ' farewell$' "$WORK/e.txt"
check "the run ends with exit 0" bash -c "tail -1 '$WORK/e.txt' | grep -q ' exit 0$'"

# --kid-secure: Kid-Secure mode from the start; a key during the title only sweeps.
"$SIM" --kid-secure --key @5:a --key @6:esc --polls 200 --trace "$WORK/k.txt"
check "kid-secure run exits 0" test $? -eq 0
check "kidsecure on before the first key" bash -c "grep -n -m1 -E ' (kidsecure on|key a)$' '$WORK/k.txt' | grep -q 'kidsecure on'"
check "the letter goes to the scheduler, not to its phase" bash -c "cut -d' ' -f3 '$WORK/k.txt' | awk '/^key/{k=1; next} k && !/^tone/{print; exit}' | grep -qx scheduler"
check "the letter sounds the sweep" test "$(grep -c ' tone ' "$WORK/k.txt")" -eq 66
check "Esc does not end the show" bash -c "! grep -q ' farewell$' '$WORK/k.txt'"

# --wav: the run's sound, 16-bit mono at 44.1 kHz, as long as the run.
"$SIM" --seconds 2 --key 0.5:x --wav "$WORK/x.wav"
check "wav run exits 0" test $? -eq 0
check "the WAV is a 16-bit mono PCM WAV at 44.1 kHz" \
  bash -c "head -c 36 '$WORK/x.wav' | od -An -tx1 | tr -d ' \n' | grep -q '^52494646.\{8\}57415645666d7420100000000100010044ac000088580100'"
# The stop comes at the first charge at or past two seconds.
check "the WAV lasts the two seconds of the run" \
  bash -c "s=\$(stat -c %s '$WORK/x.wav'); [ \$s -ge $((44 + 2 * 88200)) ] && [ \$s -le $((44 + 2 * 88200 + 2 * 441)) ]"

check "the WAV is not silent" bash -c "tail -c +45 '$WORK/x.wav' | od -An -tx1 -v | tr -s ' ' '\n' | grep -qv '^00\$\|^\$'"

# Bad options: one line on stderr, status 2.
for bad in "--bogus" "--polls" "--polls x" "--key nope" "--key @0:a" "--key 1:notakey" "--key 1:Click" "--key 1:#0" "--key 1:#0#256" "--seconds -1" "--clock abc"; do
  # shellcheck disable=SC2086
  "$SIM" $bad >"$WORK/out" 2>"$WORK/err"
  status=$?
  check "'$bad' gives status 2" test "$status" -eq 2
  check "'$bad' gives one line on stderr" test "$(wc -l <"$WORK/err")" -eq 1
done

"$SIM" --help >"$WORK/help"
check "--help exits 0 and names --key" grep -q -- '--key @P:KEY' "$WORK/help"

echo "sim_contract: $passes passed, $failures failed"
test "$failures" -eq 0
