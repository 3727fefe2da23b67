"""Watching vurn in a private X server: start Xvfb, press keys through XTest, read the
screen back, and stamp trace lines with the wall time they appear.

Only the runtime libraries are needed (libX11, libXtst: xdotool brings them); they are
called through ctypes, so the timing of a key press is the time of the call itself, not of
starting a helper program.
"""

import ctypes
import ctypes.util
import os
import subprocess
import threading
import time


class _XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
        ("obdata", ctypes.c_void_p),
        # struct funcs: create_image, destroy_image, get_pixel, put_pixel, sub_image, add_pixel
        ("create_image", ctypes.c_void_p),
        ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)),
        ("get_pixel", ctypes.c_void_p), ("put_pixel", ctypes.c_void_p),
        ("sub_image", ctypes.c_void_p), ("add_pixel", ctypes.c_void_p),
    ]


def _load(name):
    path = ctypes.util.find_library(name)
    if path is None:
        raise OSError(f"lib{name} not found")
    return ctypes.CDLL(path)


class Xvfb:
    """A private X server on a free display, gone when the object is closed."""

    def __init__(self, size="1024x768"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait()


class Display:
    """An Xlib connection: XTest key presses and screen reads of the root window."""

    def __init__(self, name):
        self.x = _load("X11")
        self.xtst = _load("Xtst")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.dpy = self.x.XOpenDisplay(name.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {name}")
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.root = self.x.XDefaultRootWindow(self.dpy)
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]

    def keycode(self, keysym_name):
        sym = self.x.XStringToKeysym(keysym_name.encode())
        code = self.x.XKeysymToKeycode(self.dpy, sym)
        if code == 0:
            raise ValueError(f"no keycode for {keysym_name}")
        return code

    def press(self, keysym_name):
        """Presses and releases a key; returns the wall time the press reached the server."""
        code = self.keycode(keysym_name)
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        self.x.XSync(self.dpy, 0)
        sent = time.monotonic()
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x.XSync(self.dpy, 0)
        return sent

    def key(self, code, down):
        """One key going down or up, by keycode."""
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        self.x.XSync(self.dpy, 0)

    def close_request(self, window):
        _close_request(self, window)

    def grab(self, x, y, width, height):
        """The pixels of a screen rectangle, as bytes (32 bits a pixel)."""
        all_planes = (1 << 64) - 1
        image = self.x.XGetImage(self.dpy, self.root, x, y, width, height, all_planes, 2)
        if not image:
            raise RuntimeError("XGetImage failed")
        img = image.contents
        data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        img.destroy_image(ctypes.cast(image, ctypes.c_void_p))
        return data

    def lit(self, x, y, width, height):
        """How many pixels of the rectangle are not black."""
        data = self.grab(x, y, width, height)
        return sum(1 for i in range(0, len(data), 4) if data[i] | data[i + 1] | data[i + 2])


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def _close_request(display, window):
    """Asks a window to close the way a window manager's close button does: a
    WM_DELETE_WINDOW message of the WM_PROTOCOLS kind."""
    x = display.x
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(_XEvent)]
    event = _XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x.XInternAtom(display.dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(display.dpy, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x.XSendEvent(display.dpy, window, 0, 0, ctypes.byref(event))
    x.XSync(display.dpy, 0)


class TraceWatcher:
    """Follows a trace file as the program writes it and stamps each line with the wall
    time (time.monotonic) it was seen; polls every half millisecond."""

    def __init__(self, path):
        self.path = path
        self.lines = []  # (wall time, line)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not os.path.exists(self.path) and not self._stop.is_set():
            time.sleep(0.0005)
        with open(self.path, "rb") as f:
            partial = b""
            while True:
                chunk = f.read()
                now = time.monotonic()
                if chunk:
                    partial += chunk
                    *complete, partial = partial.split(b"\n")
                    for line in complete:
                        self.lines.append((now, line.decode("latin-1")))
                elif self._stop.is_set():
                    return
                else:
                    time.sleep(0.0005)

    def stop(self):
        self._stop.set()
        self._thread.join()

    def events(self, name, since=0.0):
        """(wall time, show seconds, event text) of the lines whose event is `name`."""
        out = []
        for wall, line in list(self.lines):
            parts = line.split(" ", 2)
            if len(parts) == 3 and wall >= since and parts[2].split(" ")[0] == name:
                out.append((wall, float(parts[1]), parts[2]))
        return out


def process_tree(pid):
    """The process and all its descendants. vurn runs its show in a child process, under
    a small parent that starts it again if a lock ends badly: the show's CPU, memory and
    wake-ups are the child's, so every figure must look below the pid that was started."""
    pids, todo = [], [pid]
    while todo:
        p = todo.pop()
        pids.append(p)
        try:
            for task in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{task}/children") as f:
                    todo.extend(int(c) for c in f.read().split())
        except OSError:
            pass  # gone meanwhile
    return pids


def _cpu_of(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def process_cpu_seconds(pid):
    """User plus system CPU time so far of a process and its descendants (the show)."""
    return sum(_cpu_of(p) for p in process_tree(pid))


def process_peak_rss_kib(pid):
    """Peak resident memory of the process that runs the show."""
    with open(f"/proc/{show_pid(pid)}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def process_rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def show_pid(pid, timeout=5.0):
    """The process that runs the show: vurn runs it in a child, which a small parent
    watches (and starts again if a lock ends the wrong way). That child, or `pid` itself
    when it has none."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                children = f.read().split()
        except FileNotFoundError:
            return pid
        if children:
            return int(children[0])
        time.sleep(0.02)
    return pid


def thread_switches(pid):
    """{thread id: (name, voluntary context switches)} of a process: each voluntary
    switch is one time the thread went to sleep and was woken again."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/status") as f:
                switches = next(int(line.split()[1]) for line in f
                                if line.startswith("voluntary_ctxt_switches:"))
        except (FileNotFoundError, ProcessLookupError, StopIteration):
            continue
        out[int(tid)] = (name, switches)
    return out


class WindowManager:
    """A window manager on a display (openbox by default), as a desktop would have one."""

    def __init__(self, display, program="openbox"):
        self.process = subprocess.Popen(
            [program, "--sm-disable"] if program == "openbox" else [program],
            env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        # Openbox takes over the screen within a few hundred milliseconds; windows that
        # come before it are managed all the same.
        time.sleep(0.5)
        if self.process.poll() is not None:
            raise RuntimeError(f"{program} did not start")

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
