#!/usr/bin/env python3
"""Every press answers once on the keyboards most of the world types on: the real program
in a private X server under openbox, the layout set with setxkbmap, the user's locale made
with localedef (so that dead keys and compose work as on a desktop), and the physical
keys sent as X key codes through XTest. Each press must give exactly the key text the
table says, in normal mode and again in Kid-Secure mode (with the X11 lock holding the
keyboard); modifiers alone give none, and a mouse wheel's ticks give none while a button
gives one.

usage: keyboard_layouts.py PROGRAM [ARG...] LAYOUT   (LAYOUT: one of the table's names)
PROGRAM [ARG...] starts vurn: its path, or the Windows tests' wine-run and vurn.exe.
Status 77 when the locale sources, setxkbmap or openbox are missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from vurntest import xprobe  # noqa: E402
from vurntest.checks import check, failures  # noqa: E402

# X key codes (evdev) of the keys by their place on a US keyboard.
TLDE, AE01, AE02, AE07, AE09, AE10, AE11, AE12 = 49, 10, 11, 16, 18, 19, 20, 21
AD01, AD03, AD05, AD11, AD12 = 24, 26, 28, 34, 35
AC01, AC10, AC11, AB01 = 38, 47, 48, 52
SPACE, LSHIFT, LCTRL, LALT, RALT, TAB, ESC = 65, 50, 37, 64, 108, 23, 9

# Each layout: setxkbmap's arguments, the locale, and the presses: (what, the keys held
# together, in order, and the key texts they give as the trace writes them). A dead key
# waits for the next press, so a dead key "alone" is followed by one that does not
# combine with it.
LAYOUTS = {
    "de": (["de"], "de_DE.UTF-8", [
        ("u umlaut", [AD11], ["#0#26"]),
        ("o umlaut", [AC10], ["#0'"]),
        ("a umlaut", [AC11], ["#0("]),
        ("sharp s", [AE11], ["#0#12"]),
        ("AltGr+e, euro", [RALT, AD03], ["#0#18"]),
        ("AltGr+q, @", [RALT, AD01], ["@"]),
        ("the key where Z is types y", [AB01], ["y"]),
        ("dead ^ then a", [TLDE], ["#0)"]),
        ("... a: a circumflex", [AC01], ["#0#30"]),
        ("dead ^ then Space", [TLDE], ["#0)"]),
        ("... Space: the accent", [SPACE], ["^"]),
        ("dead ^ twice", [TLDE], ["#0)"]),
        ("... the second: the accent", [TLDE], ["^"]),
        ("dead acute then e", [AE12], ["#0#13"]),
        ("... e: e acute", [AD03], ["#0#18"]),
        ("Shift+u umlaut", [LSHIFT, AD11], ["#0#26"]),
        ("dead ^ alone (the Tab after it ends the table)", [TLDE], ["#0)"]),
    ]),
    "fr": (["fr"], "fr_FR.UTF-8", [
        ("the key labelled A", [AD01], ["a"]),
        ("&", [AE01], ["&"]),
        ("e acute", [AE02], ["#0#3"]),
        ("e grave", [AE07], ["#0#8"]),
        ("c cedilla", [AE09], ["#0#10"]),
        ("a grave", [AE10], ["#0#11"]),
        ("u grave", [AC11], ["#0("]),
        ("superscript two", [TLDE], ["#0)"]),
        ("dead ^ then e", [AD11], ["#0#26"]),
        ("... e: e circumflex", [AD03], ["#0#18"]),
        ("Shift+1 types 1", [LSHIFT, AE01], ["1"]),
    ]),
    "ru": (["ru"], "ru_RU.UTF-8", [
        ("ef", [AC01], ["#0#30"]),
        ("short i", [AD01], ["#0#16"]),
        ("kha", [AD11], ["#0#26"]),
        ("zhe", [AC10], ["#0'"]),
        ("capital ef", [LSHIFT, AC01], ["#0#30"]),
        ("1", [AE01], ["1"]),
        ("Ctrl+ef: Ctrl+A", [LCTRL, AC01], ["#1"]),
    ]),
    "us_intl": (["us", "-variant", "intl"], "en_US.UTF-8", [
        ("dead acute then a", [AC11], ["#0("]),
        ("... a: a acute", [AC01], ["#0#30"]),
        ("dead acute then t", [AC11], ["#0("]),
        ("... t", [AD05], ["t"]),
        ("dead acute then Space", [AC11], ["#0("]),
        ("... Space: the quote", [SPACE], ["'"]),
    ]),
    "us_compose": (["us", "-option", "compose:ralt"], "en_US.UTF-8", [
        ("compose", [RALT], ["#08"]),
        ("... a", [AC01], ["a"]),
        ("... e: ae", [AD03], ["#0#18"]),
        ("Ctrl+1", [LCTRL, AE01], ["#0#2"]),
        ("Ctrl+2", [LCTRL, AE02], ["#0#3"]),
        ("Alt+1", [LALT, AE01], ["#0x"]),
        ("Alt+=", [LALT, AE12], ["#0#131"]),
        ("Shift+= is +", [LSHIFT, AE12], ["+"]),
    ]),
}


def make_locale(folder, name):
    """The locale `name` (de_DE.UTF-8) compiled into `folder`, as LOCPATH finds it."""
    source = name.split(".")[0]
    subprocess.run(["localedef", "-i", source, "-f", "UTF-8", os.path.join(folder, name)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def key_lines(watcher):
    return [text[4:] for _, _, text in watcher.events("key")]


def wait_for(what, ready, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if ready():
            return True
        time.sleep(0.005)
    return False


def chord(display, codes):
    for code in codes:
        display.key(code, True)
    for code in reversed(codes):
        display.key(code, False)


def run_presses(display, watcher, presses, mode):
    """Presses each chord once the one before has given its keys; then a Tab, which
    marks the end: every key between must be as the table says, and no more."""
    start = len(key_lines(watcher))
    want = []
    for what, codes, texts in presses:
        want += texts
        chord(display, codes)
        wait_for(what, lambda: len(key_lines(watcher)) >= start + len(want))
    chord(display, [TAB])
    wait_for("Tab", lambda: "#9" in key_lines(watcher)[start + len(want):])
    got = key_lines(watcher)[start:]
    end = got.index("#9") if "#9" in got else len(got)
    got = got[:end]
    for i, (what, _, texts) in enumerate(presses):
        at = sum(len(t) for _, _, t in presses[:i])
        check(f"{mode}: {what} gives {' '.join(texts)}", got[at:at + len(texts)] == texts,
              f"got {got[at:at + len(texts)]}")
    check(f"{mode}: one key for each press, and no more", got == want,
          f"{len(got)} keys for {len(want)}: {got}")


def wheel_then_button(display, watcher, mode):
    start = len(key_lines(watcher))
    for _ in range(6):
        display.button(4)
        display.button(5)
    display.button(2)
    wait_for("button", lambda: len(key_lines(watcher)) > start)
    chord(display, [TAB])
    wait_for("Tab", lambda: "#9" in key_lines(watcher)[start:])
    got = key_lines(watcher)[start:]
    check(f"{mode}: twelve wheel ticks give no key, a button press one",
          got == ["#0#255", "#9"], f"got {got}")


def main():
    program, name = sys.argv[1:-1], sys.argv[-1]
    layout, locale, presses = LAYOUTS[name]
    for tool in ("localedef", "setxkbmap", "openbox"):
        if shutil.which(tool) is None:
            print(f"skipped: no {tool}")
            sys.exit(77)
    if not os.path.exists("/usr/share/i18n/locales/" + locale.split(".")[0]):
        print("skipped: no locale sources (Debian's locales package)")
        sys.exit(77)
    work = tempfile.mkdtemp()
    server = xprobe.Xvfb("800x600")
    wm = process = watcher = None
    status = None
    try:
        make_locale(work, locale)
        env = dict(os.environ, DISPLAY=server.display, SDL_AUDIODRIVER="dummy",
                   LOCPATH=work, LANG=locale, LC_ALL=locale)
        subprocess.run(["setxkbmap", *layout], env=env, check=True)
        wm = xprobe.WindowManager(server.display)
        trace = os.path.join(work, "trace.txt")
        process = subprocess.Popen([*program, "--trace", trace], env=env)
        watcher = xprobe.TraceWatcher(trace)
        display = xprobe.Display(server.display)
        # Tab until the window takes keys: then the first key is in the trace.
        reached = wait_for("the window", lambda: (chord(display, [TAB]), time.sleep(0.2),
                                                  "#9" in key_lines(watcher))[-1], 20)
        check(f"{name}: the window takes keys", reached)
        if reached:
            run_presses(display, watcher, presses, f"{name} unlocked")
            wheel_then_button(display, watcher, f"{name} unlocked")
            chord(display, [SPACE])
            # The table again at once, while the lock takes the keyboard: not a press
            # may be lost as it changes hands.
            check(f"{name}: Space locks", wait_for("lock", lambda: watcher.events("kidsecure")))
            run_presses(display, watcher, presses, f"{name} locked")
            wheel_then_button(display, watcher, f"{name} locked")
            # The sweep of the last key throws away a key pressed while it sounds: Esc
            # only once the scheduler has come after it.
            after = len(watcher.lines)
            wait_for("the sweep", lambda: any(line.endswith(" scheduler")
                                              for _, line in watcher.lines[after - 1:]))
            for _ in range(3):
                count = len(key_lines(watcher))
                chord(display, [ESC])
                wait_for("Esc", lambda: len(key_lines(watcher)) > count)
            unlocked = wait_for("unlock", lambda: [e for e in watcher.events("kidsecure")
                                                   if e[2] == "kidsecure off"], 20)
            check(f"{name}: three Esc unlock", unlocked,
                  "" if unlocked else "the trace's end: " + " | ".join(
                      line for _, line in watcher.lines[-12:]))
            # Esc at once, while the lock gives the keyboard back: it ends the show.
            chord(display, [ESC])
            try:
                status = process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                pass
    finally:
        if process is not None:
            xprobe.end(process)
        if watcher is not None:
            watcher.stop()
        if wm is not None:
            wm.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    check(f"{name}: Esc in normal mode ends it with status 0", status == 0, f"status {status}")
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)


if __name__ == "__main__":
    main()
