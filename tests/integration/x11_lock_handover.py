#!/usr/bin/env python3
"""Keys pressed while the Kid-Secure lock takes the keyboard (Space) or gives it back
(the third Esc) reach the show, each as exactly one key, on X11.

This script is itself the window manager, and a slow one at the two moments that matter:
- when the lock withdraws the show's window from it (to bring the window back as one no
  window manager manages), the lock waits until the window manager has let go; this one
  lets go only after keys were pressed;
- when the lock gives the window back, the window is shown only once the window manager
  maps it; this one maps it only after keys were pressed.
So on every run those keys are pressed while the window is between hands, and each must
reach the show as one key, in the order pressed, with the keys pressed right after.

usage: x11_lock_handover.py PROGRAM [ARG...]   (PROGRAM starts vurn)
"""

import ctypes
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

UNMAP_NOTIFY, MAP_REQUEST, CONFIGURE_REQUEST = 18, 20, 23
SUBSTRUCTURE_NOTIFY, SUBSTRUCTURE_REDIRECT = 1 << 19, 1 << 20
IS_UNMAPPED, REVERT_TO_PARENT, NORMAL_STATE = 0, 2, 1


class _Any(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong)]


class _MapRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class _Unmap(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("event", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("from_configure", ctypes.c_int)]


class _ConfigureRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("above", ctypes.c_ulong), ("detail", ctypes.c_int),
                ("value_mask", ctypes.c_ulong)]


class _Event(ctypes.Union):
    _fields_ = [("any", _Any), ("map_request", _MapRequest), ("unmap", _Unmap),
                ("configure_request", _ConfigureRequest), ("pad", ctypes.c_long * 24)]


class _WindowChanges(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
# A window gone between two requests is no fault of the show's: the error is ignored.
_ignore_errors = _ErrorHandler(lambda display, error: 0)


class HoldingWindowManager:
    """A window manager that maps what asks to be mapped, gives it the focus and marks it
    managed (WM_STATE), and lets go of a window withdrawn from it; with a hook at each of
    those two moments that runs before it answers."""

    def __init__(self, display):
        x = self.x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
        x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_void_p, ctypes.c_int]
        x.XDeleteProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        x.XConfigureWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint,
                                       ctypes.POINTER(_WindowChanges)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                           ctypes.POINTER(_WindowAttributes)]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler(_ignore_errors)
        self.dpy = x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        self.root = x.XDefaultRootWindow(self.dpy)
        self.wm_state = x.XInternAtom(self.dpy, b"WM_STATE", 0)
        x.XSelectInput(self.dpy, self.root, SUBSTRUCTURE_REDIRECT | SUBSTRUCTURE_NOTIFY)
        x.XSync(self.dpy, 0)
        self.managed = set()
        self.on_withdraw = None     # called once with the window, before letting go of it
        self.on_map_request = None  # called once with the window, before mapping it

    def mapped(self, window):
        a = _WindowAttributes()
        if not self.x.XGetWindowAttributes(self.dpy, window, ctypes.byref(a)):
            return False
        return a.map_state != IS_UNMAPPED

    def pump(self):
        """Answers every request that has come."""
        e = _Event()
        while self.x.XPending(self.dpy) > 0:
            self.x.XNextEvent(self.dpy, ctypes.byref(e))
            if e.any.type == MAP_REQUEST:
                window = e.map_request.window
                hook, self.on_map_request = self.on_map_request, None
                if hook is not None:
                    hook(window)
                self.x.XMapRaised(self.dpy, window)
                state = (ctypes.c_long * 2)(NORMAL_STATE, 0)
                self.x.XChangeProperty(self.dpy, window, self.wm_state, self.wm_state, 32, 0,
                                       state, 2)
                self.x.XSetInputFocus(self.dpy, window, REVERT_TO_PARENT, 0)
                self.managed.add(window)
            elif e.any.type == CONFIGURE_REQUEST:
                r = e.configure_request
                changes = _WindowChanges(r.x, r.y, r.width, r.height, r.border_width, r.above,
                                         r.detail)
                self.x.XConfigureWindow(self.dpy, r.window, r.value_mask & 0x7F,
                                        ctypes.byref(changes))
            elif e.any.type == UNMAP_NOTIFY and e.unmap.window in self.managed:
                # Withdrawn (the real unmap or the client's synthetic one, whichever
                # comes first): no longer managed once WM_STATE is gone.
                window = e.unmap.window
                self.managed.discard(window)
                hook, self.on_withdraw = self.on_withdraw, None
                if hook is not None:
                    hook(window)
                self.x.XDeleteProperty(self.dpy, window, self.wm_state)
            self.x.XSync(self.dpy, 0)

    def close(self):
        self.x.XCloseDisplay(self.dpy)


class Session:
    """vurn under the holding window manager, its trace followed, keys pressed by XTest."""

    def __init__(self, wm, keys, watcher):
        self.wm, self.keys, self.watcher = wm, keys, watcher
        self.held = {}  # hook name: (still between hands after the presses, seconds taken)

    def key_lines(self):
        return [text[4:] for _, _, text in self.watcher.events("key")]

    def wait_for(self, ready, seconds=10.0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.wm.pump()
            if ready():
                return True
            time.sleep(0.002)
        return False

    def press(self, name):
        code = self.keys.keycode(name)
        self.keys.key(code, True)
        self.keys.key(code, False)

    def until_tab(self, start, want):
        """The key texts from `start` on, up to a Tab pressed once as many keys as `want`
        came (or ten seconds passed)."""
        self.wait_for(lambda: len(self.key_lines()) >= start + len(want))
        self.press("Tab")
        self.wait_for(lambda: "#9" in self.key_lines()[start:])
        got = self.key_lines()[start:]
        return got[:got.index("#9")] if "#9" in got else got

    def hold(self, name, pressed):
        """A hook that presses the keys `pressed` and notes whether the window was still
        between hands once they had gone in, and how long that took."""
        def run(window):
            began = time.monotonic()
            for key in pressed:
                self.press(key)
            self.held[name] = (not self.wm.mapped(window), time.monotonic() - began)
        return run

    def held_between(self, name, what):
        if name in self.held:
            between, seconds = self.held[name]
            check(f"{what} went in while the window was between hands", between,
                  "" if between else f"the lock went on without the window manager, {seconds:.3f} s")


def handover(s, process):
    """Across Space and across the third Esc; the exit status of the Esc after."""
    # Space, then a, b, c while the lock waits for the window manager to let go of the
    # window, and d, e at once after.
    s.wm.on_withdraw = s.hold("take", ["a", "b", "c"])
    start = len(s.key_lines())
    s.press("space")
    check("Space withdraws the window from the window manager",
          s.wait_for(lambda: "take" in s.held))
    s.held_between("take", "a, b, c")
    for key in ("d", "e"):
        s.press(key)
    got = s.until_tab(start, [" ", "a", "b", "c", "d", "e"])
    check("taking the keyboard: Space, a, b, c, d, e, each once, in order",
          got == [" ", "a", "b", "c", "d", "e"], f"got {got}")
    check("the lock is on", s.watcher.events("kidsecure"))

    # The last key's sweep throws away a key pressed while it sounds: Esc only once the
    # scheduler has come after it.
    after = len(s.watcher.lines)
    s.wait_for(lambda: any(line.endswith(" scheduler") for _, line in s.watcher.lines[after:]))
    # Esc, Esc, then the third, with 1 and 2 pressed before the window manager maps the
    # window given back, and 3 at once after.
    for i in range(3):
        if i == 2:
            s.wm.on_map_request = s.hold("release", ["1", "2"])
        count = len(s.key_lines())
        s.press("Escape")
        s.wait_for(lambda: len(s.key_lines()) > count)
    start = len(s.key_lines())
    check("three Esc unlock", s.wait_for(
        lambda: [e for e in s.watcher.events("kidsecure") if e[2] == "kidsecure off"]))
    check("the window is given back to the window manager",
          s.wait_for(lambda: "release" in s.held))
    s.held_between("release", "1, 2")
    s.press("3")
    got = s.until_tab(start, ["1", "2", "3"])
    check("giving the keyboard back: 1, 2, 3, each once, in order", got == ["1", "2", "3"],
          f"got {got}")
    s.press("Escape")
    try:
        return process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        return None


def main():
    program = sys.argv[1:]
    if not program:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        sys.exit(2)
    if shutil.which("Xvfb") is None:
        print("skipped: no Xvfb")
        sys.exit(77)
    work = tempfile.mkdtemp()
    server = xprobe.Xvfb("800x600")
    wm = process = watcher = None
    status = None
    try:
        wm = HoldingWindowManager(server.display)
        trace = os.path.join(work, "trace.txt")
        env = dict(os.environ, DISPLAY=server.display, SDL_AUDIODRIVER="dummy")
        process = subprocess.Popen([*program, "--trace", trace], env=env)
        watcher = xprobe.TraceWatcher(trace)
        s = Session(wm, xprobe.Display(server.display), watcher)
        if check("the window is shown", s.wait_for(lambda: wm.managed, 20)):
            s.press("Tab")
            if check("the window takes keys", s.wait_for(lambda: "#9" in s.key_lines(), 20)):
                status = handover(s, process)
        check("Esc in normal mode ends it with status 0", status == 0, f"status {status}")
    finally:
        if process is not None:
            xprobe.end(process)
        if watcher is not None:
            watcher.stop()
        if wm is not None:
            wm.close()
        server.close()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)


if __name__ == "__main__":
    main()
