#!/usr/bin/env bash
# The real vurn on an X server with several monitors: Xorg's dummy driver, whose
# outputs xrandr switches on and off as a cable or a laptop lid would. One window per
# monitor, each with the picture; monitors that come and go while the show runs; the
# Kid-Secure lock over all of them.
# Skips (status 77) only when Xorg or its dummy driver is not installed.
set -uo pipefail
VURN=${1:?usage: monitors_x11_test.sh PATH-TO-vurn PATH-TO-x_probe}
PROBE=${2:?usage: monitors_x11_test.sh PATH-TO-vurn PATH-TO-x_probe}

if ! command -v Xorg >/dev/null || [ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
  echo "SKIP: Xorg or its dummy driver is not installed (xserver-xorg-core, xserver-xorg-video-dummy)"
  exit 77
fi
for tool in xrandr xdotool openbox python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

WORK=$(mktemp -d)
PIDS=()
trap clean_up EXIT

# shellcheck source=lib/vurn_test.sh
. "$(dirname "$0")/lib/vurn_test.sh"

TRACE=$WORK/trace.txt

# A screen of dummy monitors (lib/xorg-dummy.conf): the first always on, the others lit
# when xrandr gives them a mode.
start_xorg_dummy "$WORK" || exit 1

# xrandr ARGS: a change of monitors. The dummy driver's outputs count as plugged in
# from their first mode on, but the server takes note only when it probes them again,
# as it does on a real monitor's hot-plug signal: a plain query makes it probe.
randr() { xrandr "$@" && xrandr >/dev/null; }

# Two monitors side by side, 1024x768 and 800x600; a third, 1280x720, is plugged in
# later.
randr --addmode DUMMY1 800x600 && randr --output DUMMY1 --mode 800x600 --right-of DUMMY0 &&
  randr --addmode DUMMY2 1280x720 || { echo "FAIL: xrandr cannot set up the monitors"; xrandr; exit 1; }

openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
"$PROBE" wait-wm 20 || { echo "FAIL: openbox did not start"; cat "$WORK/openbox.log"; exit 1; }

# vurn's windows that are on the screen, one line each: "ID X Y W H".
windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Vurn$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    echo "$id $X $Y $WIDTH $HEIGHT"
  done | sort -k2n
}
window_count() { windows | wc -l; }
# window_at X Y W H: the id of vurn's window covering exactly that monitor.
window_at() { windows | awk -v g="$1 $2 $3 $4" '$2 " " $3 " " $4 " " $5 == g {print $1}'; }
has_windows() { [ "$(window_count)" -eq "$1" ]; }
covered() { [ -n "$(window_at "$@")" ]; }
# Whether the pointer is inside one of vurn's windows.
pointer_inside() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  echo "the pointer is at $X,$Y"
  windows | awk -v x="$X" -v y="$Y" '$2 <= x && x < $2 + $4 && $3 <= y && y < $3 + $5 {found = 1} END {exit !found}'
}

# Counts of white, black, grey and coloured pixels in the picture area of a window,
# in the 640x480 picture's own coordinates.
title_in() {
  local c
  c=$(pixels sample "$1" 48 16 300 47) || return 1
  [ "$(field white <<<"$c")" -gt 300 ] && [ "$(field colour <<<"$c")" -eq 0 ]
}
drawn_in() {
  local c
  c=$(pixels sample "$1" 0 0 639 479) || return 1
  [ $(($(field white <<<"$c") + $(field grey <<<"$c") + $(field colour <<<"$c"))) -gt "$2" ]
}
# Pixels of the screen that are not black in the rectangle X Y W H.
lit_pixels() { pixels bright "$@"; }

# intruder X Y: a window of a colour the show never has (no VGA palette colour), put at
# (X, Y) after it is mapped and given the focus, as a program that pops up would be.
cat >"$WORK/intruder.py" <<'PY'
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x.XCreateSimpleWindow.restype = ctypes.c_ulong
for f in ("XMapRaised", "XStoreName", "XMoveWindow", "XSetInputFocus", "XSync"):
    getattr(x, f).argtypes = None
d = x.XOpenDisplay(None)
w = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), int(sys.argv[1]), int(sys.argv[2]), 200, 100, 0, 0, 0x123456)
x.XStoreName(ctypes.c_void_p(d), ctypes.c_ulong(w), b"intruder")
x.XMapRaised(ctypes.c_void_p(d), ctypes.c_ulong(w))
x.XSync(ctypes.c_void_p(d), 0)
time.sleep(0.2)
x.XMoveWindow(ctypes.c_void_p(d), ctypes.c_ulong(w), int(sys.argv[1]), int(sys.argv[2]))
x.XSetInputFocus(ctypes.c_void_p(d), ctypes.c_ulong(w), 2, 0)  # RevertToParent, CurrentTime
x.XSync(ctypes.c_void_p(d), 0)
print("mapped", flush=True)
while True:
    time.sleep(1)
PY
# Pixels of the intruder's colour in the rectangle X Y W H.
intruder_pixels() { pixels count 123456 "$@"; }
intruder_shows() { [ "$(intruder_pixels "$@" 200 100)" -gt 10000 ]; }
intruder_hidden() { [ "$(intruder_pixels "$@" 200 100)" -eq 0 ]; }
start_intruder() {
  python3 "$WORK/intruder.py" "$@" >"$WORK/intruder.out" 2>&1 &
  INTRUDER=$!
  PIDS+=("$INTRUDER")
  wait_for 10 grep -q mapped "$WORK/intruder.out"
}

# within_a_second WHAT COMMAND...: COMMAND comes true within a second; says how long.
# Each look is timed from when it began: on a busy machine one look (a pixel probe, a
# query) may itself take long, and what it finds was so by then or during it, not only
# when it returned. A look that began after the second and finds it so is too late.
within_a_second() {
  local what=$1 from looked
  shift
  from=$(now_ms)
  while :; do
    looked=$(now_ms)
    if "$@"; then
      if ((looked - from > 1000)); then break; fi
      echo "$what: after $((looked - from)) to $(($(now_ms) - from)) ms"
      passes=$((passes + 1))
      return 0
    fi
    ((looked - from > 1000)) && break
    sleep 0.02
  done
  echo "FAIL: $what (not within a second)"
  failures=$((failures + 1))
  return 1
}

# ---- The displays as vurn numbers them.
"$VURN" --list-displays >"$WORK/list" 2>&1
check "--list-displays names the first monitor" grep -qx "0: DUMMY0 1024x768 at 0,0" "$WORK/list"
check "--list-displays gives the second its number" grep -qx "1: DUMMY1 800x600 at 1024,0" "$WORK/list"

# ---- Every monitor shows the show.
start_vurn
check "one window on each of the two monitors" wait_for 20 has_windows 2
LEFT=$(window_at 0 0 1024 768)
RIGHT=$(window_at 1024 0 800 600)
check "the first covers the 1024x768 monitor" test -n "$LEFT"
check "the second covers the 800x600 monitor" test -n "$RIGHT"
check "the title shows on the first monitor" wait_for 20 title_in "$LEFT"
check "the title shows on the second monitor" wait_for 20 title_in "$RIGHT"

xdotool key a
check "a starts phase A" wait_for 20 traced "phase A"
check "phase A shows on the first monitor" wait_for 20 drawn_in "$LEFT" 20000
check "phase A shows on the second monitor" wait_for 20 drawn_in "$RIGHT" 20000

# ---- Monitors that come and go.
randr --output DUMMY1 --off
within_a_second "the switched-off monitor loses its window" has_windows 1
check "the first monitor keeps its window" test "$(window_at 0 0 1024 768)" = "$LEFT"
check "vurn goes on when the last-but-one monitor goes" alive "$VURN_PID"

# A wide monitor: the picture 960x720 in the middle, black bars of 160 beside it.
randr --output DUMMY2 --mode 1280x720 --pos 1824x0
within_a_second "a monitor plugged in gets a window" covered 1824 0 1280 720
WIDE=$(window_at 1824 0 1280 720)
check "the new monitor shows the picture" wait_for 20 drawn_in "$WIDE" 20000
check "black bar left of the picture on the wide monitor" test "$(lit_pixels 1824 0 158 720)" -eq 0
check "black bar right of the picture on the wide monitor" test "$(lit_pixels 2946 0 158 720)" -eq 0
picture_lit() { [ "$(lit_pixels 1986 0 956 720)" -gt 100000 ]; }
check "the picture fills its 4:3 part of the wide monitor" wait_for 20 picture_lit

# Switched off, moved in the display settings and switched on again elsewhere, below
# the first: SDL still has it where it was, the X server knows better.
randr --output DUMMY1 --mode 800x600 --pos 0x768
within_a_second "a monitor switched on again in another place gets a window there" covered 0 768 800 600
check "it shows the picture there" wait_for 20 drawn_in "$(window_at 0 768 800 600)" 20000
moved_lit() { [ "$(lit_pixels 0 768 800 600)" -gt 100000 ]; }
check "the screen there shows it" wait_for 20 moved_lit
check "nothing is left where it was" test "$(window_at 1024 0 800 600)" = ""
check "three windows, one on each monitor" has_windows 3
randr --output DUMMY1 --off
within_a_second "switched off again, it loses its window" has_windows 2

randr --output DUMMY1 --mode 800x600 --pos 1024x0
within_a_second "a monitor switched on again gets a window" covered 1024 0 800 600
RIGHT=$(window_at 1024 0 800 600)
check "it shows the picture again" wait_for 20 drawn_in "$RIGHT" 20000

# A program that pops up on the second monitor: in normal mode it shows there.
start_intruder 1100 50
check "in normal mode a window popping up on the second monitor shows" wait_for 10 intruder_shows 1100 50
kill "$INTRUDER"
# The parent clicks on the show again, until one of its windows has the focus: a busy
# window manager may not have handed it over by the first asking.
show_focused() {
  xdotool windowactivate "$LEFT" 2>/dev/null
  windows | awk '{print $1}' | grep -qx "$(xdotool getwindowfocus 2>/dev/null)"
}
check "the parent gives the show the focus again" wait_for 20 show_focused

# ---- Kid-Secure mode over all of them.
xdotool key space
check "Space turns Kid-Secure mode on" wait_for 20 traced "kidsecure on" || {
  if alive "$VURN_PID"; then
    echo "  vurn runs; its trace ends:"
  else
    wait "$VURN_PID"
    echo "  vurn has ended with status $?; its trace ends:"
  fi
  tail -n 5 "$TRACE"
  echo "  what it said:"
  tail -n 10 "$WORK/stderr"
}
check "a phase starts in Kid-Secure mode" wait_for 20 traced_after "kidsecure on" "phase [A-Y]"
for id in "$WIDE" "$RIGHT" "$LEFT"; do
  xdotool windowfocus "$id" 2>/dev/null
  sleep 0.3
done
# Each key is a new sweep that drops the keys waiting meanwhile: one key, then wait.
xdotool key m
check "a key typed in Kid-Secure mode reaches the show" wait_for 20 traced "key m"
sleep 1
check "it reaches the show once" test "$(traced_count "key m")" -eq 1
# Below the smaller monitors the screen goes on where no monitor shows it.
xdotool mousemove 1300 700
sleep 0.3
check "the pointer stays inside the show's windows" pointer_inside
# Windows that pop up on any monitor, and take the focus, are covered again.
for at in "1100 50" "100 100" "2000 300"; do
  # shellcheck disable=SC2086
  start_intruder $at
  # shellcheck disable=SC2086
  within_a_second "a window popping up at ${at/ /,} is covered again" intruder_hidden $at
  kill "$INTRUDER"
done
xdotool key o
check "keys reach the show after windows popped up" wait_for 20 traced "key o"
check "a phase starts after o" wait_for 20 traced_after "key o" "phase [A-Y]"

randr --output DUMMY2 --off
within_a_second "in Kid-Secure mode, too, a monitor switched off loses its window" has_windows 2
xdotool key n
check "keys reach the show after a monitor went away" wait_for 20 traced "key n"
randr --output DUMMY2 --mode 1280x720 --pos 1824x0
within_a_second "in Kid-Secure mode a monitor plugged in gets a window" covered 1824 0 1280 720
# Keys in Kid-Secure mode give a phase at random, and some draw little at a time: any
# of the show's pixels will do, in whichever window covers the monitor at each look.
drawn_on() { drawn_in "$(window_at "$@")" 100; }
check "it shows the picture" wait_for 20 drawn_on 1824 0 1280 720
start_intruder 2000 300
within_a_second "a window popping up on it is covered" intruder_hidden 2000 300
kill "$INTRUDER"
# Locked, a monitor moved while switched off: the lock holds the window over the
# monitor where it is now, not where SDL had it.
randr --output DUMMY2 --off
within_a_second "in Kid-Secure mode a monitor switched off again loses its window" has_windows 2
randr --output DUMMY2 --mode 1280x720 --pos 1024x768
within_a_second "in Kid-Secure mode it gets its window in its new place" covered 1024 768 1280 720
# Some phases draw little at a time: any of the show's pixels there will do, since the
# screen is black where no window is.
moved_picture_lit() { [ "$(lit_pixels 1186 768 956 720)" -gt 100 ]; }
check "the screen there shows the picture" wait_for 20 moved_picture_lit
sleep 1  # the lock puts back whatever moves the window
check "it stays there" covered 1024 768 1280 720
check "a phase starts after n" wait_for 20 traced_after "key n" "phase [A-Y]"
xdotool key --delay 150 Escape Escape Escape
check "three Esc presses turn Kid-Secure mode off" wait_for 20 traced "kidsecure off"
check "a phase starts in normal mode" wait_for 20 traced_after "kidsecure off" "phase [A-Y]"
xdotool key Escape
wait_exit 20
check "Esc ends vurn with status 0 (got $status)" test "$status" = 0
check "every window is gone" has_windows 0

# ---- One display only, or one window.
start_vurn --display 1
check "--display 1: one window" wait_for 20 has_windows 1
check "--display 1: on the second monitor" wait_for 20 covered 1024 0 800 600
kill -TERM "$VURN_PID"
wait_exit 10
start_vurn --windowed
check "--windowed: one window" wait_for 20 has_windows 1
sleep 1
check "--windowed: still one window" has_windows 1
kill -TERM "$VURN_PID"
wait_exit 10
start_vurn --display 5
wait_exit 20
check "--display with no such display gives status 1 (got $status)" test "$status" = 1
check "it says which displays there are" grep -q -- "--list-displays" "$WORK/stderr"

echo "monitors_x11: $passes passed, $failures failed"
test "$failures" -eq 0
