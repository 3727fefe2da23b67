#!/usr/bin/env python3
"""The Kid-Secure lock against what a real X11 desktop does, under one window manager in
a private X server: a held Esc, other programs that take the focus or come to the top,
other clients acting on vurn's window, and its X connection killed. Each case starts a
fresh `vurn --kid-secure`. The restart group checks the parent that watches the show.

usage: x11_lock_test.py PATH-TO-vurn PATH-TO-x11_lock_probe openbox|xfwm4|mutter [lock|busy|restart]
Skips (status 77) when the window manager is not installed.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from vurntest import xprobe  # noqa: E402
from vurntest.checks import check, failures  # noqa: E402

# Restored within this, every time.
RESTORE_MS = 200
# A colour the show's palette never has (its levels are multiples of 255/63): the thief's.
THIEF_COLOUR = "123456"


def wait_until(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


class Desktop:
    """Xvfb and a window manager, each with a private home and XDG folders."""

    def __init__(self, wm, work):
        self.server = xprobe.Xvfb("1024x768")
        self.env = xprobe.desktop_env(self.server.display, work)
        command = {
            "openbox": ["openbox", "--sm-disable"],
            # xfwm4 stops at start without a session bus for its settings (Xfconf); a
            # private one, as for mutter, keeps the test off the machine's own bus.
            "xfwm4": ["dbus-run-session", "--", "xfwm4"],
            "mutter": ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"],
        }[wm]
        self.wm_log = open(os.path.join(work, "wm.log"), "w")
        self.wm = subprocess.Popen(command, env=self.env, stdout=self.wm_log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        if not wait_until(self.wm_running, 30):
            raise RuntimeError(f"{wm} did not start")
        self.display = xprobe.Display(self.server.display)
        # Two desktops at least, to switch between.
        self.run("wmctrl", "-n", "2")

    def run(self, *args, **kw):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=20, **kw)

    def wm_running(self):
        out = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout
        return "window id" in out

    def close(self):
        # The whole group: dbus-run-session ends before the bus and the window manager it
        # started, a window manager still ending writes into the home folder (mesa's
        # shader cache) while the folder is being removed, and a service the bus started
        # (dconf) may outlive its bus.
        try:
            os.killpg(self.wm.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.wm.wait()
        if not wait_until(lambda: not group_alive(self.wm.pid), 3):
            try:
                os.killpg(self.wm.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            wait_until(lambda: not group_alive(self.wm.pid), 5)
        self.wm_log.close()
        self.server.close()


def group_alive(group):
    """Whether a process of the process group still runs (a zombie has ended)."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == group and fields[0] != "Z":
            return True
    return False


class Vurn:
    """One `vurn --kid-secure` (the watching parent) with its trace."""

    def __init__(self, desktop, vurn, work, args=("--kid-secure",)):
        self.desktop = desktop
        self.trace = os.path.join(work, f"trace-{time.monotonic_ns()}.txt")
        self.stderr_path = self.trace + ".stderr"
        env = dict(desktop.env, SDL_AUDIODRIVER="dummy")
        with open(self.stderr_path, "w") as err:
            self.process = subprocess.Popen([vurn, "--trace", self.trace, *args], env=env, stderr=err)
        self.watcher = xprobe.TraceWatcher(self.trace)
        self.window = None

    def count(self, event):
        # "title" also matches "title 3000"
        return sum(1 for e in self.watcher.events(event.split(" ")[0])
                   if e[2] == event or e[2].startswith(event + " "))

    def traced(self, event, at_least=1, timeout=15):
        return wait_until(lambda: self.count(event) >= at_least, timeout)

    def find_window(self, timeout=15, other_than=None):
        def found():
            out = self.desktop.run("xdotool", "search", "--name", "^Vurn$").stdout.split()
            ids = [int(w) for w in out if int(w) != other_than]
            if ids:
                self.window = ids[-1]
            return bool(ids)
        return wait_until(found, timeout)

    def show_pid(self):
        """The show itself: the parent's child."""
        try:
            with open(f"/proc/{self.process.pid}/task/{self.process.pid}/children") as f:
                children = f.read().split()
        except FileNotFoundError:
            return None
        return int(children[0]) if children else None

    def locked(self, count=1):
        """Waits until the lock has been taken `count` times and the window holds it."""
        return self.traced("kidsecure on", count) and self.find_window() and wait_until(self.state_ok, 10)

    def state(self):
        return self.desktop.run(PROBE, "state", str(self.window)).stdout.strip()

    def state_ok(self):
        return self.state() == "ok"

    def key_reaches(self, key="q", text=None):
        """Whether a key pressed now is read by the show."""
        text = text or key
        before = self.count(f"key {text}")
        self.desktop.display.press(key)
        return self.traced(f"key {text}", before + 1, timeout=5)

    def click_reaches(self, button=1):
        """Whether a mouse click now is read by the show: the pointer is grabbed by vurn, not
        merely by someone."""
        before = self.count("key #0#255")
        self.desktop.display.click(button)
        return self.traced("key #0#255", before + 1, timeout=5)

    def stderr(self):
        with open(self.stderr_path) as f:
            return f.read()

    def close(self):
        xprobe.end(self.process)
        self.watcher.stop()


PROBE = ""


# ---- The held Esc.

def held_esc(desktop, vurn, work):
    d = desktop.display
    code = d.keycode("Escape")
    d.xtst.XTestFakeKeyEvent(d.dpy, code, 1, 0)
    d.x.XSync(d.dpy, 0)
    time.sleep(3)
    d.xtst.XTestFakeKeyEvent(d.dpy, code, 0, 0)
    d.x.XSync(d.dpy, 0)
    time.sleep(0.3)
    check("Esc held for 3 s counts once", vurn.count("key #27") == 1, f"{vurn.count('key #27')} Esc read")
    check("Esc held for 3 s does not unlock", vurn.count("kidsecure off") == 0)
    check("the lock still holds after the held Esc", vurn.state_ok(), vurn.state())
    for _ in range(3):
        time.sleep(0.2)
        d.press("Escape")
    check("then three separate Esc unlock", vurn.traced("kidsecure off"))
    def unlocked():
        state = vurn.state()
        return "keyboard-free" in state and "not-shown" not in state and "not-full-screen" not in state
    check("and the window is back in the window manager's hands, shown full screen", wait_until(unlocked, 5),
          vurn.state())
    time.sleep(0.3)
    d.press("Escape")
    try:
        status = vurn.process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        status = None
    check("Esc in normal mode then ends vurn with status 0", status == 0, f"status {status}")


def held_letter(desktop, vurn, work):
    """Other keys still repeat while locked, as a held key did on the PC."""
    d = desktop.display
    code = d.keycode("m")
    d.xtst.XTestFakeKeyEvent(d.dpy, code, 1, 0)
    d.x.XSync(d.dpy, 0)
    time.sleep(2)
    d.xtst.XTestFakeKeyEvent(d.dpy, code, 0, 0)
    d.x.XSync(d.dpy, 0)
    check("a letter held while locked repeats", vurn.traced("key m", 2, timeout=3), f"{vurn.count('key m')} read")


# ---- Programs that take the focus or come to the top. The thief is an xterm in raw mode
# writing every key it receives to a file, painted in a colour the show never has.

THIEF_ATTACKS = [
    ("activates itself", ["xdotool", "windowactivate", "{thief}"]),
    ("takes the focus itself", ["xdotool", "windowfocus", "{thief}"]),
    ("raises itself", ["xdotool", "windowraise", "{thief}"]),
    ("is made always above", ["wmctrl", "-i", "-r", "{thief}", "-b", "add,above"]),
]


def thieves(desktop, vurn, work):
    got = os.path.join(work, "thief-keys")
    open(got, "w").close()
    thief = subprocess.Popen(
        ["xterm", "-T", "thief", "-bg", "#" + THIEF_COLOUR, "-fg", "#" + THIEF_COLOUR, "-geometry", "80x24+100+100",
         "-e", "sh", "-c", f"stty raw -echo; exec cat > '{got}'"],
        env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        def thief_window():
            out = desktop.run("xdotool", "search", "--name", "^thief$").stdout.split()
            return int(out[0]) if out else None
        if not check("the thief's window appears", wait_until(lambda: thief_window() is not None, 15)):
            return
        wid = thief_window()
        for name, command in THIEF_ATTACKS:
            since = time.monotonic() * 1000
            desktop.run(*[part.format(thief=wid) for part in command])
            # How long it was on top, if at all: vurn raises its picture again at once.
            out = desktop.run(PROBE, "watch", str(vurn.window), "300", f"{since:.3f}")
            longest = int(out.stdout.split()[1]) if out.stdout.startswith("longest") else 10**6
            check(f"a program that {name}: vurn is back on top, focused and grabbed within {RESTORE_MS} ms",
                  out.returncode == 0 and longest <= RESTORE_MS, out.stdout.strip())
            check(f"a program that {name}: the next key reaches the show", vurn.key_reaches("q"))
            desktop.display.press("k")
            time.sleep(0.3)
            received = os.path.getsize(got)
            check(f"a program that {name}: it receives no key", received == 0, f"{received} bytes")
            shown = desktop.display.count(int(THIEF_COLOUR, 16))
            check(f"a program that {name}: it never shows over vurn", shown == 0, f"{shown} of its pixels on screen")
            check(f"a program that {name}: vurn keeps the lock", vurn.state_ok(), vurn.state())
    finally:
        thief.terminate()
        thief.wait()


# ---- Other clients acting on vurn's window: each is undone within RESTORE_MS.

WINDOW_ATTACKS = [
    # name, attack, what puts the desktop back afterwards
    ("minimise", ["xdotool", "windowminimize", "{w}"], None),
    ("unmap", ["xdotool", "windowunmap", "{w}"], None),
    ("show the desktop", ["wmctrl", "-k", "on"], ["wmctrl", "-k", "off"]),
    ("switch to another desktop", ["wmctrl", "-s", "1"], ["wmctrl", "-s", "0"]),
    ("move vurn to another desktop", ["wmctrl", "-i", "-r", "{w}", "-t", "1"], None),
    ("take away its fullscreen state", ["wmctrl", "-i", "-r", "{w}", "-b", "remove,fullscreen"], None),
    ("move and shrink it", ["xdotool", "windowsize", "{w}", "300", "200", "windowmove", "{w}", "50", "50"], None),
    ("lower it", ["xdotool", "windowlower", "{w}"], None),
]


def window_attacks(desktop, vurn, work):
    for name, command, undo in WINDOW_ATTACKS:
        since = time.monotonic() * 1000
        desktop.run(*[part.format(w=vurn.window) for part in command])
        out = desktop.run(PROBE, "watch", str(vurn.window), "600", f"{since:.3f}")
        longest = int(out.stdout.split()[1]) if out.stdout.startswith("longest") else 10**6
        check(f"{name}: undone within {RESTORE_MS} ms", out.returncode == 0 and longest <= RESTORE_MS,
              out.stdout.strip())
        check(f"{name}: the next key reaches the show", vurn.key_reaches("q"))
        check(f"{name}: the next click reaches the show", vurn.click_reaches())
        if undo:
            desktop.run(*undo)


# ---- The show's end without the three Esc, from another client.

def ended_from_outside(name, command):
    def case(desktop, vurn, work):
        first_pid = vurn.show_pid()
        desktop.run(*[part.format(w=vurn.window, probe=PROBE) for part in command])
        check(f"{name}: the show comes back locked", vurn.locked(count=2),
              f"state {vurn.state() if vurn.window else 'no window'}")
        check(f"{name}: in a new process", vurn.show_pid() not in (None, first_pid))
        check(f"{name}: keys reach the new show", vurn.key_reaches("q"))
    return case


def second_seat(desktop, vurn, work):
    """A second master keyboard and pointer, made while the lock holds (xinput
    create-master): its keys and clicks reach neither a desktop's shortcuts nor the
    windows beneath; once the three Esc unlock, they do again."""
    label = "a second keyboard and pointer"
    shortcut = Helper(desktop, "shortcut")
    made = desktop.run("xinput", "create-master", "kid")
    kid = None
    try:
        if not check(f"{label}: made", made.returncode == 0 and shortcut.said("grabbed"), made.stderr):
            return
        key, button = shortcut.lines[0].split()[1:3]
        ids = {name: desktop.run("xinput", "list", "--id-only", f"kid {name}").stdout.strip()
               for name in ("pointer", "keyboard")}
        for name, device in ids.items():
            check(f"{label}: the lock holds the new {name}",
                  wait_until(lambda: desktop.run(PROBE, "held", device).returncode == 0, 5), f"device {device}")
        kid = xprobe.Display(desktop.server.display)
        kid.use_master(int(ids["pointer"]))
        kid.press(key)
        kid.click(int(button))
        check(f"{label}: its key does not reach a desktop shortcut", not shortcut.said("key", timeout=1),
              " ".join(shortcut.lines))
        check(f"{label}: its click does not reach the desktop", not shortcut.said("button", timeout=0.2),
              " ".join(shortcut.lines))
        schedulers = vurn.count("scheduler")
        check(f"{label}: the first keyboard's keys still reach the show", vurn.key_reaches("q"))
        # The key's sweep throws away a key that waits at its end: the Esc come after it.
        vurn.traced("scheduler", schedulers + 1)
        for _ in range(3):
            time.sleep(0.2)
            desktop.display.press("Escape")
        if not check(f"{label}: three Esc unlock", vurn.traced("kidsecure off")):
            return
        check(f"{label}: unlocked, the lock lets go of the new keyboard",
              wait_until(lambda: desktop.run(PROBE, "held", ids["keyboard"]).returncode != 0, 5))
        kid.press(key)
        check(f"{label}: unlocked, its key reaches the desktop shortcut again", shortcut.said("key", timeout=5),
              " ".join(shortcut.lines))
    finally:
        if kid:
            kid.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
            kid.x.XCloseDisplay(kid.dpy)
        shortcut.close()
        pointer = desktop.run("xinput", "list", "--id-only", "kid pointer").stdout.strip()
        if pointer:
            desktop.run("xinput", "remove-master", pointer)


LOCK_CASES = [
    ("a held Esc", held_esc),
    ("a held letter", held_letter),
    ("programs that take the focus", thieves),
    ("other clients acting on the window", window_attacks),
    ("a second keyboard and pointer", second_seat),
    ("its X connection killed", ended_from_outside("its X connection killed", ["xkill", "-id", "{w}"])),
    ("its window destroyed", ended_from_outside("its window destroyed", ["{probe}", "destroy", "{w}"])),
]


# ---- Something in the way while the lock is being taken: each case starts its own vurn.

class Helper:
    """x11_lock_probe's steal or hold, its lines read as they come."""

    def __init__(self, desktop, *args):
        self.process = subprocess.Popen([PROBE, *args], env=desktop.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.lines = []
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.append(line.strip())

    def said(self, what, timeout=15):
        return wait_until(lambda: any(line.startswith(what) for line in self.lines), timeout)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self._reader.join()


def holds_everything(vurn, label, timeout=5):
    """Shown on top, full screen, focused, and keyboard and pointer both vurn's."""
    check(f"{label}: vurn is shown, focused and grabbed", wait_until(vurn.state_ok, timeout), vurn.state())
    check(f"{label}: a key reaches the show", vurn.key_reaches("q"))
    check(f"{label}: a click reaches the show", vurn.click_reaches())


def focus_taken_as_locking(desktop, vurn_path, work):
    """A program that takes the focus each time vurn's window gets it, from before Space
    until it has done so 20 times: some of its thefts land while the lock is being taken,
    when the lock hears of no loss of the focus it never had."""
    label = "the focus taken as the lock is taken"
    vurn = Vurn(desktop, vurn_path, work, args=("--windowed",))
    thief = None
    try:
        if not check(f"{label}: the title first", vurn.traced("title") and vurn.find_window()):
            return
        desktop.run("xdotool", "windowactivate", "--sync", str(vurn.window))
        thief = Helper(desktop, "steal", str(vurn.window), "20")
        if not check(f"{label}: the thief watches", thief.said("watching")):
            return
        desktop.display.press("space")
        if not check(f"{label}: Space locks", vurn.traced("kidsecure on")):
            return
        # It stops once it has had its 20, or when vurn stops getting the focus back.
        wait_until(lambda: thief.lines and thief.lines[-1] == "stolen 20", 5)
        holds_everything(vurn, f"{label} ({thief.lines[-1]})")
    finally:
        if thief:
            thief.close()
        vurn.close()


def grab_held_elsewhere(grab):
    """Another client holds the keyboard or the pointer (a menu open, a drag) when the lock
    is taken: the other grab works and this one fails, until that client lets go."""
    label = f"the {grab} held by another client as the lock is taken"

    def case(desktop, vurn_path, work):
        holder = Helper(desktop, "hold", grab)
        vurn = None
        try:
            if not check(f"{label}: the other client holds it", holder.said("held")):
                return
            vurn = Vurn(desktop, vurn_path, work)
            if not check(f"{label}: vurn starts locked", vurn.traced("kidsecure on") and vurn.find_window()):
                return
            # Shown, on top and focused first (the grab held elsewhere counts as held here).
            check(f"{label}: meanwhile vurn is shown and focused", wait_until(vurn.state_ok, 5), vurn.state())
            if grab == "pointer":
                check(f"{label}: meanwhile a key reaches the show", vurn.key_reaches("q"), vurn.state())
            else:
                check(f"{label}: meanwhile a click reaches the show", vurn.click_reaches(), vurn.state())
            holder.process.stdin.close()  # it lets go
            if not check(f"{label}: the other client lets go", holder.said("released")):
                return
            holds_everything(vurn, f"{label}, then let go")
        finally:
            holder.close()
            if vurn:
                vurn.close()
    return case


TAKING_CASES = [
    ("the focus taken as the lock is taken", focus_taken_as_locking),
    ("the keyboard held elsewhere as the lock is taken", grab_held_elsewhere("keyboard")),
    ("the pointer held elsewhere as the lock is taken", grab_held_elsewhere("pointer")),
]


# ---- The watching parent.

def crash_while_locked(by_space):
    """SIGSEGV to the show while locked, the lock taken with --kid-secure or with Space
    in a show that started in normal mode."""
    how = "locked by Space" if by_space else "started locked"

    def case(desktop, vurn_path, work):
        vurn = Vurn(desktop, vurn_path, work, args=() if by_space else ("--kid-secure",))
        try:
            if by_space:
                if not check(f"{how}: the title first", vurn.traced("title") and vurn.find_window()):
                    return
                time.sleep(0.5)
                desktop.display.press("space")
            if not check(f"{how}: the show is locked", vurn.locked()):
                return
            pid = vurn.show_pid()
            os.kill(pid, signal.SIGSEGV)
            check(f"{how}, then SIGSEGV: a locked show again", vurn.locked(count=2), vurn.stderr())
            check(f"{how}, then SIGSEGV: in a new process", vurn.show_pid() not in (None, pid))
            check(f"{how}, then SIGSEGV: keys reach it", vurn.key_reaches("q"))
            vurn.process.send_signal(signal.SIGTERM)
            status = vurn.process.wait(timeout=10)
            check(f"{how}: SIGTERM to the parent then ends it all with status 143, no restart", status == 143,
                  f"status {status}")
        finally:
            vurn.close()
    return case


def crash_in_normal_mode(after_unlock):
    """SIGSEGV to the show in normal mode: never locked, or locked and unlocked again by
    the three Esc (which the show must have told the parent)."""
    how = "a crash after the three Esc" if after_unlock else "a crash in normal mode"

    def case(desktop, vurn_path, work):
        vurn = Vurn(desktop, vurn_path, work, args=("--kid-secure",) if after_unlock else ())
        try:
            if not check(f"{how}: the show runs", vurn.traced("title") and vurn.find_window()):
                return
            if after_unlock:
                if not check(f"{how}: locked first", vurn.locked()):
                    return
                for _ in range(3):
                    time.sleep(0.2)
                    desktop.display.press("Escape")
                if not check(f"{how}: unlocked", vurn.traced("kidsecure off")):
                    return
                time.sleep(0.3)
            os.kill(vurn.show_pid(), signal.SIGSEGV)
            try:
                status = vurn.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                status = None
            check(f"{how}: no restart, the crash's status", status == 128 + signal.SIGSEGV, f"status {status}")
            check(f"{how}: no second show", vurn.count("title") == 1)
        finally:
            vurn.close()
    return case


def too_many_crashes(desktop, vurn_path, work):
    vurn = Vurn(desktop, vurn_path, work)
    try:
        for i in range(1, 7):
            if not check(f"crash {i}: the show is locked before it", vurn.locked(count=i)):
                return
            os.kill(vurn.show_pid(), signal.SIGSEGV)
        try:
            status = vurn.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            status = None
        check("six crashes within a minute: the parent gives up with status 1", status == 1, f"status {status}")
        lines = [line for line in vurn.stderr().splitlines() if "not starting it again" in line]
        check("six crashes within a minute: one line says so", len(lines) == 1, vurn.stderr())
        check("six crashes within a minute: five restarts, no more", vurn.count("kidsecure on") == 6)
    finally:
        vurn.close()


RESTART_CASES = [
    ("a crash while started locked", crash_while_locked(by_space=False)),
    ("a crash while locked by Space", crash_while_locked(by_space=True)),
    ("a crash in normal mode", crash_in_normal_mode(after_unlock=False)),
    ("a crash after the three Esc", crash_in_normal_mode(after_unlock=True)),
    ("too many crashes", too_many_crashes),
]


# ---- A busy machine, as CI may be: the X server, the window manager, vurn and the helpers
# share one CPU with busy loops, so that each of them waits its turn for the CPU and what
# they do interleaves in ways an idle machine never shows.

BUSY_ROUNDS = 5
BUSY_LOOPS = 2


def busy_cpu():
    """Pins this script, and so everything it starts, to one of its CPUs, and starts busy
    loops there, which die with this script (and its process group) whatever ends it."""
    cpu = max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})
    return [subprocess.Popen([sys.executable, "-c", BUSY_LOOP, str(os.getpid())]) for _ in range(BUSY_LOOPS)]


BUSY_LOOP = """
import ctypes, os, signal, sys
ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG: gone with the test
if os.getppid() != int(sys.argv[1]):
    sys.exit(0)
while True:
    pass
"""


def main():
    global PROBE
    vurn_path, PROBE, wm = sys.argv[1], sys.argv[2], sys.argv[3]
    group = sys.argv[4] if len(sys.argv) > 4 else "lock"
    needed = ["Xvfb", "xdotool", "wmctrl", "xterm", "xprop", "xkill", "xinput", wm] + (["dbus-run-session"] if wm in ("mutter", "xfwm4") else [])
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if missing:
        print("SKIP: not installed: " + " ".join(missing))
        sys.exit(77)
    if group == "busy":
        hogs = busy_cpu()
    with tempfile.TemporaryDirectory() as work:
        desktop = Desktop(wm, work)
        try:
            if group == "lock":
                for name, case in LOCK_CASES:
                    print(f"-- {wm}: {name}", flush=True)
                    vurn = Vurn(desktop, vurn_path, work)
                    try:
                        if check(f"{name}: vurn starts locked", vurn.locked(), vurn.stderr()):
                            case(desktop, vurn, work)
                    finally:
                        vurn.close()
                for name, case in TAKING_CASES:
                    print(f"-- {wm}: {name}", flush=True)
                    case(desktop, vurn_path, work)
            elif group == "busy":
                for round_ in range(1, BUSY_ROUNDS + 1):
                    for name, case in TAKING_CASES:
                        print(f"-- {wm}, busy, round {round_}: {name}", flush=True)
                        case(desktop, vurn_path, work)
            else:
                for name, case in RESTART_CASES:
                    print(f"-- {wm}: {name}", flush=True)
                    case(desktop, vurn_path, work)
        finally:
            desktop.close()
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
