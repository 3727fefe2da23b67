#!/usr/bin/env bash
# Runs vurn.exe under wine on a virtual X server: the title on the screen (a screenshot),
# keys sent with xdotool in its trace, a key's tones through SDL's disk audio driver,
# the lock's keyboard hook in while locked and out after, Alt+F4, Alt+Tab, Ctrl+Esc and
# the Windows key handed to the show while locked and kept from every hook behind vurn's
# (a probe's, standing for Windows), and three Esc then Esc ending it with status 0.
#
# No window manager: under wine a window manager's own key grabs (openbox keeps Alt+F4
# and Alt+Tab even with none configured) take keys before wine sees them, which on
# Windows nothing but Windows itself does. What Windows' shell would do is no part of
# what wine can show.
set -uo pipefail
usage="usage: vurn_wine_test.sh WINE-RUN VURN.EXE KEY_HOOK_PROBE.EXE END_PROCESS.EXE"
WINE_RUN=${1:?$usage}
VURN=${2:?$usage}
PROBE=${3:?$usage}
END_PROCESS=${4:?$usage}

# shellcheck source=../integration/lib/vurn_test.sh
. "$(dirname "$0")/../integration/lib/vurn_test.sh"
skip_without_xvfb
for tool in xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

WORK=$(mktemp -d)
trap 'clean_up; "$WINE_RUN" --fresh' EXIT
start_xvfb "$WORK" || exit 1
"$WINE_RUN" --fresh

# A name in Cyrillic: the command line reaches the program in UTF-8, not in the ANSI
# code page, and the trace is opened by that name.
TRACE=$WORK/след.txt
AUDIO=$WORK/audio.raw
# Calls of a low-level keyboard hook so far, as wine's hook channel reports them.
hook_calls() { grep -ac 'calling hook .* WH_KEYBOARD_LL' "$WORK/stderr"; }
hook_installed() { grep -aq 'SetWindowsHookEx WH_KEYBOARD_LL' "$WORK/stderr"; }

# The title's rows 2 and 3 inside its flashing frame (48,16 to 300,47 of the 640x480
# picture, 1.6 times as large on the 1024x768 screen): white text on black, no colour.
title_shown() {
  import -silent -window root "$WORK/shot.png" 2>/dev/null || return 1
  convert "$WORK/shot.png" -crop 403x49+77+26 -format %c histogram:info:- | awk '
    { gsub(/[():,]/, " "); n = $1; r = $2; g = $3; b = $4
      hi = r; if (g > hi) hi = g; if (b > hi) hi = b
      lo = r; if (g < lo) lo = g; if (b < lo) lo = b
      if (hi - lo > 40) colour += n; else if (lo >= 200) white += n; else if (hi < 40) black += n }
    END { exit !(white > 300 && black > white && colour == 0) }'
}
# Whether the sound written after byte $1 holds anything but silence.
sounded_after() {
  python3 -c 'import sys; d = open(sys.argv[1], "rb").read()[int(sys.argv[2]):]; sys.exit(not any(d))' "$AUDIO" "$1"
}
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# probe_saw down|up VK: whether the probe's hook, behind vurn's, got that key.
probe_saw() { grep -qx "$1 $2" "$WORK/probe"; }
probe_lines() { wc -l <"$WORK/probe"; }
VK_TAB=9 VK_ESCAPE=27 VK_F4=115 VK_LWIN=91 VK_X=88 VK_LMENU=164

# Messages are the same bytes as on Linux: LF alone, no CR.
check "a bad option: the one line Linux prints, and status 2" bash -c \
  "[ \"\$('$WINE_RUN' '$VURN' --bogus 2>&1 | od -An -c | tr -s ' ')\" = \"\$(printf \"vurn: unknown option '--bogus' (see --help)\\n\" | od -An -c | tr -s ' ')\" ]; \
   '$WINE_RUN' '$VURN' --bogus 2>/dev/null; [ \$? = 2 ]"

# The probe's hook first, so that vurn's, put in later, is called before it.
("$WINE_RUN" "$PROBE" >"$WORK/probe" 2>&1) &
PIDS+=($!)
check "the probe's keyboard hook is in" wait_for 60 grep -qx ready "$WORK/probe"

# Full screen, with the sound going to a file, and wine's hook and process channels on
# stderr (the latter names the show's child).
(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$AUDIO WINEDEBUG=+hook,+process \
  exec "$WINE_RUN" "$VURN" --trace "$TRACE" 2>"$WORK/stderr") &
VURN_PID=$!
PIDS+=("$VURN_PID")
check "vurn.exe opens its window" wait_for 60 bash -c "xdotool search --name '^Vurn\$' >/dev/null 2>&1"
check "the trace says the show runs on SDL's Windows driver" wait_for 30 traced "video windows"
check "the title is shown, white on black" wait_for 30 title_shown
check "no keyboard hook before the lock" bash -c "! grep -aq 'SetWindowsHookEx WH_KEYBOARD_LL' '$WORK/stderr'"

before=$(size_of "$AUDIO")
xdotool key z
check "z is read" wait_for 20 traced "key z"
check "z starts a phase" wait_for 20 traced "phase [A-Y]"
check "the key sounds" wait_for 20 sounded_after "$before"

xdotool key space
check "Space turns Kid-Secure mode on" wait_for 20 traced "kidsecure on"
check "the lock puts its keyboard hook in" wait_for 20 hook_installed

xdotool key alt+F4
check "Alt+F4 reaches the show as a key" wait_for 20 traced "key #0k"
check "Alt+F4 leaves vurn running" alive "$VURN_PID"
xdotool key alt+Tab
check "Alt+Tab reaches the show as a key" wait_for 20 traced "key #0#165"
xdotool key ctrl+Escape
xdotool key super
check "the Windows key reaches the show" wait_for 20 traced "key #0\\["
check "the hook sees the keys" test "$(hook_calls)" -gt 0
check "Alt goes on to the hooks behind vurn's" probe_saw down $VK_LMENU
for vk in $VK_F4 $VK_TAB $VK_ESCAPE $VK_LWIN; do
  check "key $vk, with Alt or Ctrl or alone, is kept from the hooks behind vurn's" \
    bash -c "! grep -qE '^(down|up) $vk\$' '$WORK/probe'"
done

# The tone sweep of a key in Kid-Secure mode drops one key pressed while it sounds:
# the three Esc come after it, when the next phase has begun.
check "the Windows key's sweep is over" wait_for 20 traced_after "key #0\\[" "phase [A-Y]"

for _ in 1 2 3; do xdotool key Escape; sleep 0.3; done
check "three Esc end Kid-Secure mode" wait_for 20 traced "kidsecure off"
calls=$(hook_calls)
xdotool key x
check "a key after the lock is read" wait_for 20 traced "key x"
check "the hook is out after the lock: it saw no more keys" test "$(hook_calls)" -eq "$calls"
check "the probe's hook gets the keys again" wait_for 20 probe_saw down $VK_X
xdotool key alt+Tab
check "Alt+Tab reaches the show when unlocked" wait_for 20 traced_after "key x" "key #0#165"
check "and goes on to the hooks behind, for Windows" wait_for 20 probe_saw down $VK_TAB

# Locked again, for the parent's part.
xdotool key space
twice() { [ "$(traced_count "$1")" -eq 2 ]; }
check "Space turns Kid-Secure mode on again" wait_for 20 twice "kidsecure on"

# The show runs in a child of vurn.exe's own (the same program, started again): ended
# from outside while locked, as Task Manager ends a program (status 1), it comes back
# locked, its trace going on after the first one's.
child=$(awk '/CreateProcessInternalW app \(null\) cmdline L".*vurn\.exe/ { thread = substr($0, 1, 4); next }
  thread != "" && index($0, thread ":trace:process:CreateProcessInternalW started process pid ") == 1 {
    print $5; exit }' "$WORK/stderr")
check "the show runs in a child process" test -n "$child"
[ -n "$child" ] && DISPLAY= "$WINE_RUN" "$END_PROCESS" "0x$child" 1
check "the parent starts the show again" wait_for 30 twice "video windows"
check "locked from its first moment" wait_for 30 traced_after "video windows" "kidsecure on"
check "the parent says so on stderr" grep -aq "starting it again, locked" "$WORK/stderr"
check "the show is back on the screen, at its title" wait_for 30 traced_after "video windows" "title [0-9]+"
for _ in 1 2 3; do xdotool key Escape; sleep 0.3; done
check "three Esc end the restarted show's Kid-Secure mode" wait_for 20 twice "kidsecure off"

xdotool key Escape
status=timeout
if wait_for 30 gone "$VURN_PID"; then
  wait "$VURN_PID"
  status=$?
fi
check "Esc says goodbye and ends vurn.exe with status 0 (got $status)" test "$status" = 0
check "the farewell is in the trace" traced "farewell"

if [ "$failures" -gt 0 ]; then
  echo "the trace's last lines:"
  grep -E "key|kidsecure|phase" "$TRACE" | tail -n 25 | sed 's/^/  /'
fi
echo "vurn_wine_test: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
