#!/usr/bin/env python3
"""The Kid-Secure lock under enlightenment, which acts on windows it does not manage:
it minimises, hides or moves to another desktop even the lock's override-redirect
window when a pager or a client asks it to, and its compositor then stops drawing the
window, though to X it is mapped and on top. Each case starts a fresh `vurn
--kid-secure` on one enlightenment desktop, does that to the window, and checks that
the show is drawn again while locked and still reads its keys; then that three Esc
unlock, the window is back in enlightenment's hands and shown, and a fourth Esc ends
vurn with status 0.

Started on its default profile in a new home, enlightenment runs its first-run wizard,
which holds the keyboard and draws over everything. Started on the installed "standard"
profile (-profile standard), it copies that profile into the private home and shows its
desktop at once.

usage: x11_lock_enlightenment_test.py PATH-TO-vurn PATH-TO-x11_lock_probe
Skips (status 77) when enlightenment or the X tools are not installed.
"""

import collections
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from vurntest import xprobe  # noqa: E402
from vurntest.checks import check, failures  # noqa: E402

PROFILE = "standard"
# The share of the screen in the desktop's own colours above which the show is not
# what is on screen: its pictures, drawn, cover all of it.
DESKTOP_SHOWS = 0.5


def wait_until(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


def steady(condition, hold, timeout):
    """Whether `condition` comes to hold on every look for `hold` seconds in a row,
    within `timeout`."""
    deadline = time.monotonic() + timeout
    since = None
    while time.monotonic() < deadline:
        if not condition():
            since = None
        elif since is None:
            since = time.monotonic()
        elif time.monotonic() - since >= hold:
            return True
        time.sleep(0.05)
    return False


def profile_installed():
    """Whether enlightenment has the profile to start on."""
    binary = shutil.which("enlightenment")
    if binary is None:
        return False
    prefix = os.path.dirname(os.path.dirname(os.path.realpath(binary)))
    return os.path.isdir(os.path.join(prefix, "share", "enlightenment", "data", "config", PROFILE))


class Desktop:
    """Xvfb and enlightenment with a private home and session bus."""

    def __init__(self, work):
        self.server = xprobe.Xvfb("1024x768")
        self.env = xprobe.desktop_env(self.server.display, work)
        self.env.pop("E_CONF_PROFILE", None)
        self.log = open(os.path.join(work, "enlightenment.log"), "w")
        # Its own process group, ended as a whole: enlightenment_start, enlightenment and
        # its helpers, the bus.
        self.wm = subprocess.Popen(["dbus-run-session", "--", "enlightenment_start", "-profile", PROFILE],
                                   env=self.env, stdout=self.log, stderr=subprocess.STDOUT,
                                   start_new_session=True, preexec_fn=xprobe.ends_with_parent)
        try:
            self.display = xprobe.Display(self.server.display)
            if not wait_until(self.ready, 60):
                raise RuntimeError("enlightenment did not start")
            if not wait_until(self.drawn, 30):
                raise RuntimeError("enlightenment did not draw its desktop")
            # On a machine with ACPI and no acpid, enlightenment says so in a dialog a
            # moment after its desktop, which would take the focus from the show.
            if os.path.isdir("/proc/acpi") and not os.path.exists("/var/run/acpid.socket"):
                if not (wait_until(lambda: self.dialog() is not None, 30)
                        and wait_until(self.dialog_closed, 10) and wait_until(self.drawn, 10)):
                    raise RuntimeError("enlightenment's ACPI dialog did not come and go")
            self.wallpaper = self.colours()
        except BaseException:
            self.close()
            raise

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=30)

    def ready(self):
        """enlightenment manages the screen."""
        return "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout

    def dialog(self):
        ids = self.run("xdotool", "search", "--name", "^ACPI Error$").stdout.split()
        return int(ids[0]) if ids else None

    def dialog_closed(self):
        """Asks the dialog to close as its close button would (it has no OK of ours to
        press); whether it is gone."""
        window = self.dialog()
        if window is not None:
            self.display.close_request(window)
        return window is None

    def drawn(self):
        """The desktop is drawn: the screen is not black, and two reads of it a moment
        apart are the same."""
        first = self.display.grab(0, 0, 1024, 768)
        if first.count(0) > len(first) // 2:
            return False
        time.sleep(0.3)
        return first == self.display.grab(0, 0, 1024, 768)

    def colours(self):
        """The pixel values that make up most of the desktop as it is now."""
        values, _ = self.display.pixels(self.display.root, 0, 0, 1024, 768)
        common, covered = set(), 0
        for value, n in collections.Counter(values).most_common():
            if covered >= 0.9 * len(values):
                break
            common.add(value)
            covered += n
        return common

    def desktop_share(self):
        """How much of the screen shows the desktop's own colours."""
        values, _ = self.display.pixels(self.display.root, 0, 0, 1024, 768)
        return sum(1 for v in values if v in self.wallpaper) / len(values)

    def close(self):
        try:
            os.killpg(self.wm.pid, signal.SIGTERM)
            try:
                self.wm.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.wm.pid, signal.SIGKILL)
                self.wm.wait()
            # What stayed in the group once its leader went.
            os.killpg(self.wm.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.log.close()
        self.server.close()


class Vurn:
    """One `vurn --kid-secure` with its trace, and its window."""

    def __init__(self, desktop, vurn, probe, work):
        self.desktop, self.probe = desktop, probe
        self.trace = os.path.join(work, f"trace-{time.monotonic_ns()}.txt")
        with open(self.trace + ".stderr", "w") as err:
            self.process = subprocess.Popen([vurn, "--trace", self.trace, "--kid-secure"],
                                            env=dict(desktop.env, SDL_AUDIODRIVER="dummy"), stderr=err)
        self.watcher = xprobe.TraceWatcher(self.trace)
        self.window = None

    def count(self, event):
        return sum(1 for e in self.watcher.events(event.split(" ")[0]) if e[2] == event)

    def traced(self, event, at_least=1, timeout=15):
        return wait_until(lambda: self.count(event) >= at_least, timeout)

    def found(self):
        ids = self.desktop.run("xdotool", "search", "--name", "^Vurn$").stdout.split()
        if ids:
            self.window = int(ids[-1])
        return bool(ids)

    def state(self):
        return self.desktop.run(self.probe, "state", str(self.window)).stdout.strip()

    def holds(self):
        """Shown, focused and the keyboard held. The pointer is left out: enlightenment
        holds it for moments of its own, and then the lock takes it again."""
        state = self.state().split()
        return not any(word in state for word in ("not-shown", "not-full-screen", "covered", "not-focused",
                                                  "keyboard-free"))

    def locked(self):
        return self.traced("kidsecure on") and wait_until(self.found, 15) and wait_until(self.holds, 15)

    def key_reaches(self, key="q"):
        before = self.count(f"key {key}")
        self.desktop.display.press(key)
        return self.traced(f"key {key}", before + 1, timeout=5)

    def close(self):
        xprobe.end(self.process)
        self.watcher.stop()


def net_wm_state(action, state):
    def send(desktop, window):
        return desktop.run("wmctrl", "-i", "-r", str(window), "-b", f"{action},{state}")
    return send


def command(*args):
    def send(desktop, window):
        return desktop.run(*[str(window) if a == "{w}" else a for a in args])
    return send


# What a pager or another client asks enlightenment to do with the locked window.
# xdotool's minimise is the ICCCM request (WM_CHANGE_STATE, iconic) to the root.
NOT_DRAWN = [
    ("minimised", command("xdotool", "windowminimize", "{w}")),
    ("hidden", net_wm_state("add", "hidden")),
    ("moved to another desktop", command("wmctrl", "-i", "-r", "{w}", "-t", "1")),
]


def not_drawn(name, attack, desktop, vurn):
    if not check(f"{name}: vurn starts locked, drawn", vurn.locked() and wait_until(
            lambda: desktop.desktop_share() < DESKTOP_SHOWS, 10), f"{vurn.state()}, {desktop.desktop_share():.2f}"):
        return
    attack(desktop, vurn.window)
    # The desktop may flash up for a moment; then the show is drawn again, for good.
    check(f"{name}: drawn again while locked, and stays",
          steady(lambda: desktop.desktop_share() < DESKTOP_SHOWS and vurn.holds(), 2, 8),
          f"desktop on {desktop.desktop_share():.0%} of the screen; {vurn.state()}")
    check(f"{name}: keys still reach the show", vurn.key_reaches("q"))
    # The key's sweep throws away a key that waits at its end: the Esc come after it.
    vurn.traced("scheduler", vurn.count("scheduler") + 1)
    for _ in range(3):
        time.sleep(0.2)
        desktop.display.press("Escape")
    if not check(f"{name}: three Esc unlock", vurn.traced("kidsecure off")):
        return

    def handed_back():
        state = vurn.state()
        return "not-shown" not in state and "not-focused" not in state
    check(f"{name}: unlocked, the window is shown and focused", wait_until(handed_back, 5), vurn.state())
    check(f"{name}: unlocked, enlightenment draws it",
          wait_until(lambda: desktop.desktop_share() < DESKTOP_SHOWS, 5), f"{desktop.desktop_share():.0%}")
    time.sleep(0.3)
    state = vurn.state()
    desktop.display.press("Escape")
    try:
        status = vurn.process.wait(timeout=20)
    except subprocess.TimeoutExpired:
        status = None
    check(f"{name}: the fourth Esc ends vurn with status 0", status == 0,
          f"status {status}; {vurn.count('key #27')} Esc read; {state} as it was pressed, {vurn.state()} now")


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        sys.exit(2)
    vurn_path, probe = sys.argv[1:3]
    needed = ["Xvfb", "xdotool", "wmctrl", "xprop", "dbus-run-session", "enlightenment", "enlightenment_start"]
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if missing or not profile_installed():
        print("SKIP: not installed: " + (" ".join(missing) or f"enlightenment's {PROFILE} profile"))
        sys.exit(77)
    with tempfile.TemporaryDirectory() as work:
        desktop = Desktop(work)
        try:
            for name, attack in NOT_DRAWN:
                print(f"-- enlightenment: {name}", flush=True)
                vurn = Vurn(desktop, vurn_path, probe, work)
                try:
                    not_drawn(name, attack, desktop, vurn)
                finally:
                    vurn.close()
        finally:
            desktop.close()
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
