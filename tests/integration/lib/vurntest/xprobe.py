"""Watching vurn in a private X server: start Xvfb, press keys through XTest, read the
screen back, and stamp trace lines with the wall time they appear.

It is also the tests' one pixel probe, runnable from shell on $DISPLAY:
  python3 -m vurntest.xprobe sample WINDOW X0 Y0 X1 Y1
        counts the white, black, grey and coloured pixels of the picture area
        (X0,Y0)-(X1,Y1), given in the 640x480 picture's own coordinates
  python3 -m vurntest.xprobe count RRGGBB [X Y WIDTH HEIGHT]
        how many pixels of the whole screen (or of that rectangle) have that colour
  python3 -m vurntest.xprobe bright X Y WIDTH HEIGHT
        how many pixels of that screen rectangle are not black
  python3 -m vurntest.xprobe banner WINDOW SECONDS
        watches the top of the picture for the banner text and its flickering line;
        succeeds once the text was seen with the line in two different colours,
        neither of them black, white nor grey

Only the runtime libraries are needed (libX11, libXtst: xdotool brings them); they are
called through ctypes, so the timing of a key press is the time of the call itself, not of
starting a helper program.
"""

import collections
import ctypes
import ctypes.util
import os
import signal
import subprocess
import sys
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


def ends_with_parent():
    """For a child's preexec_fn: the kernel sends it SIGTERM when the thread that started
    it ends, however the test ends (SIGKILL from a time limit included), so that no
    server outlives its test."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class Xvfb:
    """A private X server on a free display, gone when the object is closed."""

    def __init__(self, size="1024x768"):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{size}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=ends_with_parent)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait()


def desktop_env(display, work):
    """The environment of a desktop on `display` that keeps off the machine's own: a
    private home with its XDG folders under `work`, and no Wayland display or session
    bus of the caller's."""
    home = os.path.join(work, "home")
    for sub in ("config", "cache", "data", "runtime"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    os.chmod(os.path.join(home, "runtime"), 0o700)
    env = dict(os.environ, DISPLAY=display, HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
    env.pop("WAYLAND_DISPLAY", None)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    return env


class Display:
    """An Xlib connection: XTest key presses and screen reads of the root window."""

    def __init__(self, name=None):
        """On the display `name`, or on $DISPLAY when it is None."""
        self.x = _load("X11")
        self.xtst = _load("Xtst")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.dpy = self.x.XOpenDisplay(name.encode() if name is not None else None)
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

    def use_master(self, pointer):
        """From now on this connection's key presses and clicks come from the master
        pointer `pointer` (an XInput 2 device number) and its keyboard, as another
        seat's would: XTest sends through the client pointer's pair."""
        xi = _load("Xi")
        xi.XISetClientPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        xi.XISetClientPointer(self.dpy, 0, pointer)
        self.x.XSync(self.dpy, 0)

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

    def click(self, button=1):
        """Presses and releases a mouse button where the pointer is."""
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent(self.dpy, button, 1, 0)
        self.x.XSync(self.dpy, 0)
        self.xtst.XTestFakeButtonEvent(self.dpy, button, 0, 0)
        self.x.XSync(self.dpy, 0)

    def key(self, code, down):
        """One key going down or up, by keycode."""
        self.xtst.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
        self.x.XSync(self.dpy, 0)

    def button(self, number):
        """Presses and releases a mouse button (4 and 5 are a wheel's tick up and down)."""
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent(self.dpy, number, 1, 0)
        self.x.XSync(self.dpy, 0)
        self.xtst.XTestFakeButtonEvent(self.dpy, number, 0, 0)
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

    def pixels(self, drawable, x, y, width, height):
        """The pixel values of a rectangle of a window, row by row, as the server keeps
        them (depth bits only), and the image's red, green and blue masks; None when the
        server gives no image."""
        all_planes = (1 << 64) - 1
        image = self.x.XGetImage(self.dpy, drawable, x, y, width, height, all_planes, 2)
        if not image:
            return None
        img = image.contents
        try:
            data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
            size = img.bits_per_pixel // 8
            native = 0 if sys.byteorder == "little" else 1  # LSBFirst, MSBFirst
            order = "little" if img.byte_order == 0 else "big"
            values = []
            if size in (2, 4) and img.byte_order == native and img.bits_per_pixel % 8 == 0:
                view = memoryview(data).cast("H" if size == 2 else "I")
                stride = img.bytes_per_line // size
                for row in range(img.height):
                    values.extend(view[row * stride:row * stride + img.width])
            else:
                for row in range(img.height):
                    base = row * img.bytes_per_line
                    values.extend(int.from_bytes(data[base + i * size:base + (i + 1) * size], order)
                                  for i in range(img.width))
            if img.depth < 32:
                keep = (1 << img.depth) - 1
                values = [v & keep for v in values]
            return values, (img.red_mask, img.green_mask, img.blue_mask)
        finally:
            img.destroy_image(ctypes.cast(image, ctypes.c_void_p))

    def geometry(self, window):
        """(width, height) of a window."""
        g = self.x.XGetGeometry
        g.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not g(self.dpy, window, *(ctypes.byref(v) for v in (root, x, y, w, h, border, depth))):
            raise RuntimeError(f"no window {window:#x}")
        return w.value, h.value

    def picture(self, window):
        """(x, y, width, height) of the picture: the largest 4:3 box in the middle of the
        window."""
        width, height = self.geometry(window)
        pw, ph = width, height
        if pw * 3 > ph * 4:
            pw = (ph * 4 + 1) // 3
        else:
            ph = (pw * 3 + 2) // 4
        return (width - pw) // 2, (height - ph) // 2, pw, ph

    def sample(self, window, x0, y0, x1, y1):
        """Counts of the picture area [x0, x1] x [y0, y1], in the 640x480 picture's own
        coordinates: a dict of white, black, grey and colour, and "dominant", the most
        common coloured pixel as 0xRRGGBB (0 when there is none). None when the window
        gives no image."""
        px, py, pw, ph = self.picture(window)
        wx0, wy0 = px + int(x0 * pw / 640), py + int(y0 * ph / 480)
        wx1, wy1 = px + int((x1 + 1) * pw / 640), py + int((y1 + 1) * ph / 480)
        got = self.pixels(window, wx0, wy0, max(1, wx1 - wx0), max(1, wy1 - wy0))
        if got is None:
            return None
        values, masks = got
        counts = {"white": 0, "black": 0, "grey": 0, "colour": 0, "dominant": 0}
        kinds = {}
        for value, n in collections.Counter(values).items():
            rgb = _rgb(value, masks)
            kind = _kind(rgb)
            kinds[value] = (kind, rgb)
            counts[kind] += n
        if counts["colour"]:
            # The first colour to lead, in screen order, among colours told apart by
            # their 4 high bits a channel.
            by_key, best = collections.Counter(), 0
            for value in values:
                kind, rgb = kinds[value]
                if kind == "colour":
                    key = (rgb >> 20 & 0xF) << 8 | (rgb >> 12 & 0xF) << 4 | (rgb >> 4 & 0xF)
                    by_key[key] += 1
                    if by_key[key] > best:
                        best = by_key[key]
                        counts["dominant"] = rgb
        return counts

    def count(self, rgb, area=None):
        """How many pixels of the whole screen, or of the rectangle area (x, y, width,
        height), have the colour 0xRRGGBB (the low 24 bits of the pixel value)."""
        self.x.XDefaultScreen.argtypes = [ctypes.c_void_p]
        self.x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        screen = self.x.XDefaultScreen(self.dpy)
        width = self.x.XDisplayWidth(self.dpy, screen)
        height = self.x.XDisplayHeight(self.dpy, screen)
        got = self.pixels(self.root, *(area or (0, 0, width, height)))
        if got is None:
            return None
        return sum(n for value, n in collections.Counter(got[0]).items()
                   if value & 0xFFFFFF == rgb)

    def bright(self, x, y, width, height):
        """How many pixels of a screen rectangle are not black (a channel of 40 or more
        out of 255); None when the server gives no image."""
        got = self.pixels(self.root, x, y, width, height)
        if got is None:
            return None
        values, masks = got
        return sum(n for value, n in collections.Counter(values).items()
                   if _kind(_rgb(value, masks)) != "black")

    def banner(self, window, seconds, say=print, program=None):
        """Watches for the banner "Entering Kid-Secure mode": 24 white characters on text
        row 1 (y 0 to 15), and the line under it at y = 22 from x = 0 to 192 that takes a
        new random colour 3333 times. True once the text was seen with the line in two
        colours of the palette that are neither black, white nor grey (which a screen
        that has lost its colours shows too), False when `seconds` pass first, None when
        the window gives no image.

        The line flickers for less than half a second, which a busy machine may give this
        probe no CPU in. With `program` (vurn's process id) the show is stopped while each
        look is taken and runs a few milliseconds between two: it flickers on only as
        fast as it is looked at."""
        show = show_pid(program) if program is not None else None
        colours, frames = set(), 0
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if show is not None:
                stop(show)
            try:
                text = self.sample(window, 0, 2, 190, 13)
                line = self.sample(window, 0, 22, 191, 22)
            finally:
                if show is not None:
                    os.kill(show, signal.SIGCONT)
            if text is None or line is None:
                return None
            if text["white"] > 200 and text["colour"] == 0:
                frames += 1
                if line["colour"] > line["white"] and line["colour"] > line["black"]:
                    name = f"{line['dominant']:06x}"
                    colours.add(name)
                else:
                    name = "white" if line["white"] > line["black"] else "black"
                say(f"banner frame: line {name}")
                if len(colours) >= 2:
                    return True
            time.sleep(0.005)
        say(f"banner: {frames} frames with the text, {len(colours)} line colours")
        return False


def stop(pid, seconds=10.0):
    """Stops the process (SIGSTOP) and waits until it stands; False if it did not in
    `seconds`. SIGCONT lets it go on."""
    os.kill(pid, signal.SIGSTOP)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        with open(f"/proc/{pid}/stat") as f:
            if f.read().rsplit(")", 1)[1].split()[0] in ("T", "t"):
                return True
        time.sleep(0.0005)
    return False


def _channel(value, mask):
    """A channel of a pixel value scaled to 8 bits from its own width (10 bits on a screen
    of depth 30, 5 or 6 on depths 15 and 16)."""
    if mask == 0:
        return 0
    shift = (mask & -mask).bit_length() - 1
    mask >>= shift
    return (((value >> shift) & mask) * 255 + mask // 2) // mask


def _rgb(value, masks):
    red, green, blue = masks
    return _channel(value, red) << 16 | _channel(value, green) << 8 | _channel(value, blue)


def _kind(rgb):
    """Black, white, grey or colour, as the eye would sort the pixel: dark, light, a
    channel spread under 40 (grey), the rest coloured."""
    r, g, b = rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF
    hi, lo = max(r, g, b), min(r, g, b)
    if hi < 40:
        return "black"
    if lo > 215:
        return "white"
    if hi - lo < 40:
        return "grey"
    return "colour"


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


def end(process, seconds=10):
    """Ends `process` if it still runs: SIGTERM, and SIGKILL once `seconds` have passed."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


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
        end(self.process, 5)


def _window(text):
    return int(text, 0)


def main(argv):
    """The pixel commands for shell tests; exit status 0 yes, 1 no, 2 no answer."""
    usage = ("usage: python3 -m vurntest.xprobe sample WINDOW X0 Y0 X1 Y1 | count RRGGBB [X Y W H]"
             " | bright X Y WIDTH HEIGHT | banner WINDOW SECONDS [VURN-PID]")
    if not argv or (argv[0], len(argv)) not in (("sample", 6), ("count", 2), ("count", 6), ("bright", 5),
                                                ("banner", 3), ("banner", 4)):
        print(usage, file=sys.stderr)
        return 2
    try:
        display = Display()
    except RuntimeError:
        print("xprobe: cannot open the display", file=sys.stderr)
        return 2
    what = argv[0]
    if what == "sample":
        counts = display.sample(_window(argv[1]), *(float(a) for a in argv[2:6]))
        if counts is None:
            return 2
        print("white {white} black {black} grey {grey} colour {colour}".format(**counts))
        return 0
    if what == "count":
        n = display.count(int(argv[1], 16), tuple(int(a) for a in argv[2:6]) or None)
        if n is None:
            return 2
        print(n)
        return 0
    if what == "bright":
        n = display.bright(*(int(a) for a in argv[1:5]))
        if n is None:
            return 2
        print(n)
        return 0
    seen = display.banner(_window(argv[1]), float(argv[2]),
                          say=lambda line: print(line, flush=True),
                          program=int(argv[3]) if len(argv) == 4 else None)
    return 2 if seen is None else 0 if seen else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
