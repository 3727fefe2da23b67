#!/usr/bin/env bash
# Runs the real vurn under the full GNOME Shell, headless, as a newcomer's GNOME session
# has it: the package's desktop file installed (in the session user's home), the
# session's own permission store, the shell's question "wants to inhibit shortcuts".
# Keys go in through mutter's RemoteDesktop interface, and the shell is asked what it
# shows (its overview, its windows, the answer it keeps) by gnome_shell_client.py.
#
# One case a run, each on a GNOME Shell of its own, so that the cases run side by side:
#   allow    the first start asks; Enter allows; the next start asks nothing; the
#            shell's bindings reach vurn as keys; Super+Esc then Super opens nothing;
#            three Esc unlock, and then Super opens the overview
#   esc      the first start asks; Esc denies, and over the next 10 s Super, Super+A,
#            Alt+Tab and Alt+F2 open nothing: vurn asks again
#   tab      the same, denied with Tab then Space
#   granted  vurn --allow-shortcuts ahead of time: no question; a killed show comes back
#            locked, with no question either
#   kept     a Deny kept from before: vurn says so, takes it away, and the shell asks
#   unknown  no desktop file installed (vurn run from a build folder): the shell asks
#            on every start and keeps nothing; Esc denies, and vurn asks again
# The lock's gaps, tried as a child would (an escape is a program started from Alt+F2,
# or the overview open at any look, every 10 ms, after the keys):
#   deny     Esc on the question, then Alt+F2 0 to 400 ms later, a program, Enter; Super
#            0 to 400 ms later; Alt+F2 and "lg". Each try on a fresh vurn with nothing
#            kept (the Enter may answer the next question), on one shell: what each try
#            needs is the question, which every start brings
#   restore  an Allow kept: Super+Esc with Alt+F2 or Super at once, a few times, then a
#            storm of the shell's bindings with Super+Esc among them, on one vurn
#   crash    an Allow kept: the show killed, then Alt+F2 or Super 50-100 ms later
#   endings  GNOME's settings (some set by the user, the rest at their defaults) read
#            back the same after an unlock, a normal exit, a crash of the show, a
#            parent killed with SIGKILL, and a power cut (the parent and the settings'
#            holder killed) then the next start; held shut while locked.
#            With that, the control: unlocked, Alt+F2 starts the program and Super
#            opens the overview, so the looks above do see an escape. One shell: the
#            settings outlive a shell, and each ending starts from the settings read.
# Skips (status 77) only when gnome-shell is not installed.
set -uo pipefail
VURN=${1:?usage: wayland_gnome_test.sh PATH-TO-vurn CASE}
CASE=${2:?usage: wayland_gnome_test.sh PATH-TO-vurn CASE}
HERE=$(cd "$(dirname "$0")" && pwd)

if ! command -v gnome-shell >/dev/null; then
  echo "SKIP: gnome-shell is not installed (Debian package gnome-shell)"
  exit 77
fi
for tool in dbus-run-session dbus-daemon setsid; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
PYTHON=/usr/bin/python3  # Debian's, which has python3-dbus
"$PYTHON" -c 'import dbus' 2>/dev/null || { echo "FAIL: python3-dbus is not installed"; exit 1; }

# shellcheck source=lib/vurn_test.sh
. "$HERE/lib/vurn_test.sh"
wayland_session
copy_session_script "$HERE/gnome_shell_client.py" client.py

# The package's desktop file in the user's own applications folder, run from where the
# test put vurn: GNOME knows a window's program only by an installed desktop file whose
# program it finds.
HOME_DIR=$WORK/home
mkdir -p "$HOME_DIR/.local/share/applications"
WINDOW="org.vurn.vurn.desktop|org.vurn.vurn|Vurn"
if [ "$CASE" = unknown ]; then
  WINDOW="window:*|org.vurn.vurn|Vurn"  # an app the shell makes up for the window alone
else
  sed "s|^Exec=vurn|Exec=$WORK/vurn|" "$HERE/../../packaging/org.vurn.vurn.desktop" \
    >"$HOME_DIR/.local/share/applications/org.vurn.vurn.desktop"
fi
[ "$(id -u)" = 0 ] && chown -R "$SESSION_USER" "$HOME_DIR"

# The whole session is one process group (start_session_group); the document portal's
# FUSE mount goes with it.
end_session() {
  end_session_group
  if mountpoint -q "$RUNTIME/doc" 2>/dev/null; then
    fusermount3 -u "$RUNTIME/doc" 2>/dev/null || fusermount -u "$RUNTIME/doc" 2>/dev/null || umount -l "$RUNTIME/doc"
  fi
}
trap 'end_session; clean_up' EXIT

# GNOME Shell on a session bus of its own, with a system bus of its own too (without
# one it stops at start where systemd's seat folder exists).
# GNOME's settings in dconf, as a desktop has them: vurn changes them from outside the
# shell, which follows. The program a child types into Alt+F2's dialog, zz, says it ran.
mkdir -p "$WORK/bin"
ESCAPED=$WORK/escaped
printf '#!/bin/sh\necho "$*" >>%s\n' "$ESCAPED" >"$WORK/bin/zz"
chmod 755 "$WORK/bin" "$WORK/bin/zz"
SESSION_ENV=(PATH="$WORK/bin:/usr/bin:/bin" HOME="$HOME_DIR" XDG_RUNTIME_DIR="$RUNTIME" GSETTINGS_BACKEND=dconf
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$RUNTIME/system-bus")
start_session_group gnome-shell vurn-gnome bash -c '
  dbus-daemon --session --nofork --address="$DBUS_SYSTEM_BUS_ADDRESS" &
  exec dbus-run-session -- bash -c "echo \"\$DBUS_SESSION_BUS_ADDRESS\" >\"\$XDG_RUNTIME_DIR/bus-address\"
    exec gnome-shell --wayland --headless --no-x11 --wayland-display vurn-gnome --virtual-monitor 1024x768"'
SESSION_ENV+=(DBUS_SESSION_BUS_ADDRESS="$(cat "$RUNTIME/bus-address")")

coproc CLIENT { as_user_exec "$PYTHON" "$WORK/client.py" 2>"$WORK/client.log"; }
PIDS+=("$CLIENT_PID")
# ask COMMAND: one command to the client; ANSWER is what came after its "ok". The wait
# is longer than the client's own longest (60 s for a new remote desktop session).
ask() {
  local line=""
  echo "$*" >&"${CLIENT[1]}"
  read -r -t 70 line <&"${CLIENT[0]}"
  [ "${line%% *}" = ok ] || {
    echo "FAIL: the client answered '$line' to '$*'"
    cat "$WORK/client.log"
    echo "the shell's log ends:"
    tail -n 20 "$WORK/gnome-shell.log"
    exit 1
  }
  ANSWER=${line#ok}
  ANSWER=${ANSWER# }
}
overview_open() { ask overview; [ "$ANSWER" = 1 ]; }
overview_closed() { ask overview; [ "$ANSWER" = 0 ]; }
kept_answer_is() { ask shortcuts; [ "$ANSWER" = "$1" ]; }

# The shell's session starts in the overview; mutter drops the first key of a remote
# desktop session, so a Shift goes first, then the Super that closes the overview.
shell_ready() { ask ready; [ "$ANSWER" = 1 ]; }
wait_for 60 shell_ready || { echo "FAIL: gnome-shell did not come onto its bus"; tail -20 "$WORK/gnome-shell.log"; exit 1; }
ask start
ask tap 42
wait_for 20 overview_open || { echo "FAIL: the shell did not open its overview at start"; exit 1; }
# close_overview: Super until the overview is closed (a Super while the shell starts
# up, or while the overview still opens, may go unseen: one more each 3 s).
close_overview() {
  for _ in 1 2 3 4; do
    ask tap 125
    wait_for 3 overview_closed && return 0
  done
  return 1
}
check "the overview closes on Super" close_overview

# vurn, as the session's user, on the session's bus (start_vurn keeps it off any bus).
run_vurn() {
  rm -f "$TRACE"
  as_user_exec SDL_AUDIODRIVER=none "$WORK/vurn" --trace "$TRACE" "$@" 2>>"$WORK/stderr" &
  VURN_PID=$!
  PIDS+=("$VURN_PID")
}
stop_vurn() {
  kill -TERM "$VURN_PID" 2>/dev/null
  wait_for 10 gone "$VURN_PID"
  wait "$VURN_PID" 2>/dev/null
}

# windows_known: the shell lists windows, and knows each as Vurn's. When vurn asks anew
# it opens its new window before the old one goes, so for a moment there are two.
windows_known() {
  local row
  ask windows
  [ -n "$ANSWER" ] || return 1
  while IFS= read -r row; do
    # shellcheck disable=SC2053 # WINDOW may be a pattern
    [[ $row == $WINDOW ]] || return 1
  done < <(tr '\t' '\n' <<<"$ANSWER")
}
# locked_start NAME: vurn --kid-secure, up and locked, its window known to the shell as
# Vurn's.
locked_start() {
  run_vurn --kid-secure
  check "$1: Kid-Secure mode is on" wait_for 30 traced "kidsecure on"
  check "$1: the shell knows each of its windows as '$WINDOW'" wait_for 10 windows_known ||
    echo "  the shell's windows: $ANSWER"

  sleep 1
}

# A letter reaches vurn: none of the shell's dialogs is up.
# keys_settled SECONDS: no key was read over SECONDS.
keys_settled() {
  local before
  before=$(key_count)
  sleep "$1"
  [ "$(key_count)" = "$before" ]
}
letter_reaches() {
  local before
  before=$(key_count)
  ask tap 44
  wait_for "$2" last_key_is z && more_keys_than "$before"
}
# asked NAME: the shell's question is up: a letter typed reaches nothing of vurn.
asked() {
  local before
  before=$(key_count)
  ask tap 44
  sleep 1
  check "$1: the shell asks (a letter does not reach vurn)" test "$(key_count)" = "$before"
}

# hold_through NAME SECONDS: over SECONDS, Super, Super+A, Alt+Tab and Alt+F2 again and
# again: the overview stays closed, and none of them reaches vurn either (the question
# holds them).
hold_through() {
  local end=$((SECONDS + $2)) opened=0 binding before
  before=$(key_count)
  while ((SECONDS < end)); do
    for binding in "125" "125 30" "56 15" "56 60"; do
      ask tap $binding
      sleep 0.3
      overview_closed || opened=1
    done
  done
  check "$1: over $2 s of Super, Super+A, Alt+Tab and Alt+F2 the overview never opened" test "$opened" = 0
  check "$1: and the question held them all" test "$(key_count)" = "$before"
}
# shows_locked N / shows_unlocked N: the trace has N or more "kidsecure on" / "off".
# allow_fresh NAME: Allow on a question fresh from vurn. Keys pressed into GNOME's
# question move its focus (Alt+Tab takes it from Allow to Deny), so Esc first: that
# Deny makes vurn ask anew, on a question whose default is Allow again; Enter takes it.
allow_fresh() {
  ask tap 1
  sleep 1
  asked "$1, asked anew after one more Esc"
  ask tap 28
}
shows_locked() { [ "$(grep -cE '^[0-9]+ [0-9.]+ kidsecure on$' "$TRACE")" -ge "$1" ]; }
shows_unlocked() { [ "$(grep -cE '^[0-9]+ [0-9.]+ kidsecure off$' "$TRACE")" -ge "$1" ]; }

# granted_lock NAME: the lock holds every binding of the shell.
BINDINGS=("125" "125 30" "56 15" "56 60" "56 62" "56 1" "29 56 20" "125 38")
granted_lock() {
  bindings_reach_vurn "$1" ask "${BINDINGS[@]}"
  check "$1: the overview stayed closed" overview_closed
  check "$1: vurn still runs" alive "$VURN_PID"
}

# escape_tried LABEL STEP...: the keys (the client's "keys" steps), then 1.5 s of looks
# at the overview: an escape is the overview open at any look, or zz having run.
escape_tried() {
  local label=$1
  shift
  rm -f "$ESCAPED"
  ask keys "$@"
  ask overview-seen 1500
  check "$label: the overview never opened (open at $ANSWER looks)" test "$ANSWER" = 0
  check "$label: no program started" test ! -e "$ESCAPED"
}
ALT_F2_ZZ="56+60 44 44 28"  # Alt+F2, z, z, Enter
settings_now() { as_user dconf dump /; }
held_shut() { [ "$(as_user gsettings get org.gnome.mutter overlay-key)" = "''" ]; }
note_left() { test -e "$HOME_DIR/.local/state/vurn/gnome-settings-held"; }
show_of() { pgrep -P "$1" -x vurn | head -1; }

case $CASE in
deny)
  # ms after the Deny, and the keys then.
  for try in "0 $ALT_F2_ZZ" "50 $ALT_F2_ZZ" "100 $ALT_F2_ZZ" "200 $ALT_F2_ZZ" "400 $ALT_F2_ZZ" \
    "0 125" "100 125" "200 125" "400 125" "0 56+60 38 34 28"; do
    read -r ms keys <<<"$try"
    # GNOME may keep a Deny for the window of the try before as it goes.
    ask forget
    check "nothing kept before the try" kept_answer_is none
    locked_start "Deny, then $keys ${ms} ms later"
    asked "Deny, then $keys ${ms} ms later"
    # shellcheck disable=SC2086 # keys are words
    escape_tried "Deny, then $keys ${ms} ms later" 1 "wait:$ms" $keys
    stop_vurn
    sleep 0.5
  done
  check "deny: vurn said it asks again" grep -q 'answered Deny' "$WORK/stderr"
  ;;
restore)
  as_user "$WORK/vurn" --allow-shortcuts >/dev/null 2>&1
  locked_start "Allow kept"
  check "Allow kept: a letter reaches vurn at once" letter_reaches "Allow kept" 3
  for try in 1 2 3; do
    # shellcheck disable=SC2086
    escape_tried "Super+Esc with Alt+F2 (try $try)" 125+1 $ALT_F2_ZZ
    escape_tried "Super+Esc with Super (try $try)" 125+1 125
  done
  check "Super+Esc: a letter reaches vurn" letter_reaches "Super+Esc" 5
  # The storm: the shell's bindings and Super+Esc in a random order, a few ms apart,
  # with letters between (so that no three Esc come in a row).
  storm=$(python3 -c '
import random
r = random.Random(29)
bindings = ["125+1", "125", "56+60", "125+30", "56+15", "56+59", "56+62", "29+56+20",
            "125+38", "99", "42+99", "56+99", "125+15", "28"]
steps = []
for _ in range(150):
    steps += [r.choice(bindings), "wait:%d" % r.randrange(0, 25), "44"]
print(" ".join(steps))')
  # shellcheck disable=SC2086
  escape_tried "a storm with Super+Esc" $storm
  check "the storm: vurn still runs" alive "$VURN_PID"
  check "the storm: still locked" test "$(traced_count 'kidsecure off')" = 0
  # The storm's last key's sweep throws away the keys typed during it.
  check "the storm: a phase starts after it" wait_for 20 traced_after "key z" "phase [A-Y]"
  # Keys of the storm still read after that phase start sweeps of their own: a letter
  # again after one.
  # Under load the show works off what the storm queued more slowly: wait until no key
  # has been read for two seconds, then a letter.
  check "the storm: what it queued is read or thrown away" wait_for 60 keys_settled 2
  check "the storm: a letter still reaches vurn" \
    eval 'letter_reaches "the storm" 4 || letter_reaches "the storm" 4 || letter_reaches "the storm" 4'
  ;;
crash)
  as_user "$WORK/vurn" --allow-shortcuts >/dev/null 2>&1
  locked_start "Allow kept"
  for try in "50 $ALT_F2_ZZ" "75 $ALT_F2_ZZ" "100 $ALT_F2_ZZ" "50 125" "100 125"; do
    read -r ms keys <<<"$try"
    locks=$(traced_count 'kidsecure on')
    show=$(show_of "$VURN_PID")
    check "the show runs in a child of vurn" test -n "$show" || break
    kill -KILL "$show"
    # shellcheck disable=SC2086
    escape_tried "the show killed, then $keys ${ms} ms later" "wait:$ms" $keys
    check "the show killed: it comes back locked" wait_for 30 shows_locked $((locks + 1))
    # The keys typed may have reached the new show, whose sweep throws away the keys
    # typed during it: a letter again after it.
    check "the show killed: a letter reaches it" \
      eval 'letter_reaches "the show killed" 4 || letter_reaches "the show killed" 4 || letter_reaches "the show killed" 4'
  done
  ;;
endings)
  as_user "$WORK/vurn" --allow-shortcuts >/dev/null 2>&1
  # The user's own: a binding of theirs, a setting set to what is its default anyway,
  # and a lockdown set open.
  custom=/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/
  as_user gsettings set org.gnome.settings-daemon.plugins.media-keys custom-keybindings "['$custom']"
  as_user gsettings set "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:$custom" binding '<Control><Alt>t'
  as_user gsettings set "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:$custom" command zz
  as_user gsettings set org.gnome.desktop.wm.keybindings switch-applications "['<Super>Tab', '<Alt>Tab']"
  as_user gsettings set org.gnome.desktop.lockdown disable-log-out false
  check "the user's settings are in dconf" eval 'settings_now | grep -q "binding=.<Control><Alt>t."'
  # same_as_before: dconf's whole dump as before (a difference is printed once more
  # on the last look).
  same_as_before() {
    settings_now >"$WORK/settings-now"
    diff <(echo "$before") "$WORK/settings-now" >"$WORK/settings-diff"
  }
  differences() { head -20 "$WORK/settings-diff"; }

  # The control: unlocked, the shell's keys work, and the looks see it.
  run_vurn
  check "unlocked: the title starts" wait_for 30 traced "title 3000"
  sleep 1
  rm -f "$ESCAPED"
  ask keys $ALT_F2_ZZ
  check "control, unlocked: Alt+F2 starts the program typed" wait_for 10 test -e "$ESCAPED"
  ask keys 125
  ask overview-seen 1500
  check "control, unlocked: Super opens the overview (open at $ANSWER looks)" test "$ANSWER" -gt 0
  close_overview
  stop_vurn

  # Each ending from the settings as they are then (the run dialog keeps its history
  # in them).
  before=$(settings_now)
  locked_start "unlock"
  check "locked: GNOME's settings are held shut" wait_for 10 held_shut
  check "locked: with a note of what they were" note_left
  check "locked: a letter reaches vurn" letter_reaches "locked" 10
  wait_for 20 traced_after "key z" "phase [A-Y]"
  for _ in 1 2 3; do
    ask tap 1
    sleep 0.3
  done
  check "three Esc unlock" wait_for 10 traced "kidsecure off"
  check "unlock: every setting reads back as before" wait_for 10 same_as_before || differences
  check "unlock: no note left" wait_for 5 eval '! note_left'
  sleep 0.5
  rm -f "$ESCAPED"
  ask keys $ALT_F2_ZZ
  check "unlock: Alt+F2 is the shell's again" wait_for 10 test -e "$ESCAPED"
  sleep 1
  ask tap 1
  ask tap 1
  wait_exit 20
  check "normal exit: status 0 (got $status)" test "$status" = 0
  check "normal exit: every setting reads back as before" same_as_before || differences

  before=$(settings_now)
  locked_start "crash"
  check "crash: held shut" wait_for 10 held_shut
  show=$(show_of "$VURN_PID")
  kill -KILL "$show"
  check "crash: still held shut while the show starts again" held_shut
  check "crash: the show comes back locked" wait_for 30 shows_locked 2
  check "crash: still held shut" held_shut
  stop_vurn
  check "crash, then SIGTERM: every setting reads back as before" same_as_before || differences

  before=$(settings_now)
  # The parent killed: its holder of the settings (a process of its own) sees it go.
  before=$(settings_now)
  locked_start "parent killed"
  check "parent killed: held shut" wait_for 10 held_shut
  kill -KILL "$VURN_PID"
  wait "$VURN_PID" 2>/dev/null
  check "parent killed: every setting reads back as before" wait_for 10 same_as_before || differences
  check "parent killed: no note left" wait_for 5 eval '! note_left'

  # A power cut: the parent, the show and the holder gone at once; the next start.
  before=$(settings_now)
  locked_start "power cut"
  check "power cut: held shut" wait_for 10 held_shut
  holder=""
  for p in $(pgrep -x vurn-settings); do
    grep -qzx "XDG_RUNTIME_DIR=$RUNTIME" "/proc/$p/environ" 2>/dev/null && holder=$p
  done
  check "power cut: the holder runs in a process of its own" test -n "$holder"
  kill -KILL $holder $(pgrep -P "$VURN_PID") "$VURN_PID"
  wait "$VURN_PID" 2>/dev/null
  check "power cut: the note stays" note_left
  check "power cut: held shut still (nobody gave them back)" held_shut
  run_vurn
  check "the next start gives every setting back as before" wait_for 10 same_as_before || differences
  check "the next start says so" grep -q 'giving GNOME.s settings back' "$WORK/stderr"
  check "the next start: no note left" wait_for 5 eval '! note_left'
  stop_vurn
  ;;
allow)
  locked_start "first start"
  asked "first start"
  check "first start: nothing is kept yet" kept_answer_is none
  ask tap 28
  check "Enter: GNOME keeps Allow for Vurn" wait_for 10 kept_answer_is GRANTED
  check "Enter: then a letter reaches vurn" letter_reaches "Enter" 10
  stop_vurn
  locked_start "next start"
  check "next start: no question, a letter reaches vurn at once" letter_reaches "next start" 3
  granted_lock "next start"
  # GNOME's Super+Esc takes the shortcuts back; vurn asks at once, and GNOME, having
  # its Allow, grants again without a question.
  ask tap 125 1
  sleep 0.2
  ask tap 125
  sleep 0.5
  check "Super+Esc then Super 0.2 s later: the overview stays closed" overview_closed
  check "Super+Esc: a letter reaches vurn" letter_reaches "Super+Esc" 5
  # A key in Kid-Secure mode plays a sweep of tones, which throws away a key typed
  # during it: the Esc presses wait for the phase after it.
  check "a phase starts after the last key" wait_for 20 traced_after "key z" "phase [A-Y]"
  for _ in 1 2 3; do
    ask tap 1
    sleep 0.3
  done
  check "three Esc end the lock" wait_for 10 traced "kidsecure off"
  sleep 0.5
  ask tap 125
  check "unlocked: Super is the shell's again, and opens the overview" wait_for 10 overview_open
  check "unlocked: Super closes it" close_overview
  # Space locks again (once the focus is back from the overview): GNOME has its
  # answer, and asks nothing.
  check "unlocked: after the overview a letter reaches vurn" letter_reaches "unlocked" 10
  ask tap 57
  check "Space: Kid-Secure mode is on again" wait_for 10 shows_locked 2
  sleep 1
  check "Space: no question, a letter reaches vurn at once" letter_reaches "Space" 3
  ask tap 125
  ask tap 45
  check "Space: Super reaches vurn as a key" wait_for 10 last_key_is x
  check "Space: the overview stays closed" overview_closed
  check "Space: a phase starts after the last key" wait_for 20 traced_after "key x" "phase [A-Y]"
  for _ in 1 2 3; do
    ask tap 1
    sleep 0.3
  done
  check "three Esc end the lock again" wait_for 10 shows_unlocked 2
  sleep 0.5
  ask tap 1
  wait_exit 20
  check "unlocked: Esc ends vurn with status 0 (got $status)" test "$status" = 0
  ;;
esc | tab)
  locked_start "first start"
  asked "first start"
  if [ "$CASE" = esc ]; then
    ask tap 1
  else
    ask tap 15
    ask tap 57
  fi
  # A child's Super right after the Deny, before the question is back.
  ask tap 125
  check "$CASE: vurn says the question was denied and names the one command that fixes it" \
    wait_for 10 grep -q 'answered Deny.*vurn --allow-shortcuts' "$WORK/stderr"
  check "$CASE: a Super right after the Deny leaves no overview open within 2 s" wait_for 2 overview_closed
  sleep 1
  check "$CASE: the overview stays closed" overview_closed
  asked "$CASE, asked again"
  hold_through "$CASE" 10
  check "$CASE: GNOME keeps no Deny for Vurn" kept_answer_is none
  # Whoever answers Allow at last gives the lock what it asks for.
  allow_fresh "$CASE"
  check "$CASE, then Enter: GNOME keeps Allow" wait_for 10 kept_answer_is GRANTED
  check "$CASE, then Enter: a letter reaches vurn" letter_reaches "$CASE, then Enter" 10
  granted_lock "$CASE, then Enter"
  ;;
granted)
  out=$(as_user "$WORK/vurn" --allow-shortcuts 2>&1)
  check "--allow-shortcuts says what GNOME does from now on, and how to undo it ($out)" \
    grep -q 'forget-shortcuts' <<<"$out"
  check "--allow-shortcuts: GNOME keeps Allow for Vurn" kept_answer_is GRANTED
  locked_start "granted ahead"
  check "granted ahead: no question, a letter reaches vurn at once" letter_reaches "granted ahead" 3
  granted_lock "granted ahead"
  child=$(show_of "$VURN_PID")
  check "granted ahead: the show runs in a child of vurn" test -n "$child"
  kill -KILL "$child"
  check "killed show: the parent starts it again, locked" wait_for 30 shows_locked 2
  sleep 1
  check "killed show: no question, a letter reaches vurn at once" letter_reaches "killed show" 5
  granted_lock "killed show"
  out=$(as_user "$WORK/vurn" --forget-shortcuts 2>&1)
  check "--forget-shortcuts: GNOME keeps no answer for Vurn ($out)" kept_answer_is none
  ;;
kept)
  ask keep DENIED
  check "kept: GNOME keeps a Deny for Vurn" kept_answer_is DENIED
  locked_start "kept Deny"
  check "kept Deny: vurn says so and names the one command that fixes it" \
    grep -q 'kept a Deny.*vurn --allow-shortcuts' "$WORK/stderr"
  asked "kept Deny"
  check "kept Deny: the overview is closed" overview_closed
  ask tap 28
  check "kept Deny, then Enter: GNOME keeps Allow" wait_for 10 kept_answer_is GRANTED
  check "kept Deny, then Enter: a letter reaches vurn" letter_reaches "kept Deny, then Enter" 10
  ask tap 125
  ask tap 45
  check "kept Deny, then Enter: Super reaches vurn as a key" wait_for 10 last_key_is x
  check "kept Deny, then Enter: the overview stays closed" overview_closed
  ;;
unknown)
  locked_start "unknown app"
  # With no answer kept to look at, a Deny given before the window ever had the focus
  # is told from a slow first focus only by time: two seconds after vurn asked.
  sleep 1
  asked "unknown app"
  ask tap 1
  ask tap 125
  check "unknown app: vurn says the question was denied and names the command" \
    wait_for 10 grep -q 'answered Deny.*vurn --allow-shortcuts' "$WORK/stderr"
  check "unknown app: a Super right after the Deny leaves no overview open within 2 s" wait_for 2 overview_closed
  sleep 1
  asked "unknown app, asked again"
  hold_through "unknown app" 4
  allow_fresh "unknown app"
  check "unknown app, then Enter: a letter reaches vurn" letter_reaches "unknown app, then Enter" 10
  granted_lock "unknown app, then Enter"
  check "unknown app: GNOME keeps nothing for a window it does not know" kept_answer_is none
  stop_vurn
  locked_start "unknown app, next start"
  asked "unknown app, next start"
  ;;
*)
  echo "FAIL: no such case: $CASE"
  exit 2
  ;;
esac

stop_vurn
grep -h "remote desktop session" "$WORK/client.log" 2>/dev/null
if [ "$failures" -ne 0 ]; then
  echo "what vurn said:"
  tail -n 40 "$WORK/stderr"
fi
echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
