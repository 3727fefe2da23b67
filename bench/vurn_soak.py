#!/usr/bin/env python3
"""A soak of the real program: vurn in Kid-Secure mode in a private X server with a
window manager (openbox), a small child at the keyboard for as long as asked, and its
resident memory read every 10 s. It fails when the resident set grows by more than
2 MiB after the first minute, or when vurn ends before the time is up.

The child types as small children do: bursts of one to eight keys at one to ten a
second, chords (two or three keys going down together), and pauses. No Esc: three of
them would unlock the show, and a fourth would then end it, which is not what this
measures. Sound goes to SDL's disk driver writing to /dev/null, at a device's pace, so
the audio output runs as it does on a sound card.

usage: vurn_soak.py PATH-TO-vurn [--minutes M] [--wm PROGRAM] [--max-growth-kib K]
Exit status: 0 when it held, 1 when it did not, 77 when Xvfb or the window manager is
not installed.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration", "lib"))
from vurntest import xprobe  # noqa: E402

SAMPLE_EVERY = 10.0   # seconds between readings of the resident set
SETTLED_AFTER = 60.0  # the first minute is start-up: fonts, tables, the first phases

KEYS = (list("abcdefghijklmnopqrstuvwxyz0123456789") +
        ["space", "Return", "Tab", "BackSpace", "Up", "Down", "Left", "Right", "KP_Add",
         "KP_Subtract", "F1", "Home", "Shift_L", "Control_L"])


class Toddler:
    """Types at vurn from a thread of its own until stopped."""

    def __init__(self, display, seed):
        self.presses = 0
        self._display = display
        self._random = random.Random(seed)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        d = xprobe.Display(self._display)  # an Xlib connection of this thread's own
        r = self._random
        while not self._stop.is_set():
            if r.random() < 0.15:
                # A palm on the keyboard: two or three keys down together, then up.
                codes = [d.keycode(k) for k in r.sample(KEYS, r.choice((2, 3)))]
                for c in codes:
                    d.key(c, True)
                time.sleep(r.uniform(0.02, 0.15))
                for c in codes:
                    d.key(c, False)
                self.presses += len(codes)
            else:
                for _ in range(r.randint(1, 8)):
                    d.press(r.choice(KEYS))
                    self.presses += 1
                    if self._stop.wait(r.uniform(0.1, 1.0)):
                        return
            self._stop.wait(r.uniform(0.5, 3.0))

    def stop(self):
        self._stop.set()
        self._thread.join()


def soak(vurn, display, work, minutes, seed=1, log=print):
    """Runs the soak on `display`; returns (samples, failure or None, keys pressed).
    Samples are (seconds since start, resident KiB)."""
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.devnull)
    with open(os.path.join(work, "vurn-stderr.txt"), "w") as stderr:
        process = subprocess.Popen([vurn, "--kid-secure"], env=env, stdout=subprocess.DEVNULL,
                                   stderr=stderr)
    samples, failure = [], None
    toddler = None
    try:
        show = xprobe.show_pid(process.pid)
        start = time.monotonic()
        time.sleep(1.0)
        toddler = Toddler(display, seed)
        end = start + minutes * 60
        next_sample = start
        while time.monotonic() < end:
            if process.poll() is not None:
                failure = f"vurn ended after {time.monotonic() - start:.0f} s (status {process.returncode})"
                break
            now = time.monotonic()
            if now >= next_sample:
                try:
                    samples.append((now - start, xprobe.process_rss_kib(show)))
                except FileNotFoundError:
                    failure = f"the show's process ended after {now - start:.0f} s"
                    break
                log(f"{samples[-1][0]:7.0f} s  rss {samples[-1][1]} KiB  keys {toddler.presses}")
                next_sample += SAMPLE_EVERY
            time.sleep(max(0.0, min(next_sample, end) - time.monotonic()))
    finally:
        if toddler:
            toddler.stop()
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    return samples, failure, (toddler.presses if toddler else 0)


def growth_after_first_minute(samples):
    """The largest rise of the resident set over its first reading after a minute."""
    settled = [kib for t, kib in samples if t >= SETTLED_AFTER]
    if not settled:
        return None
    return max(settled) - settled[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vurn")
    parser.add_argument("--minutes", type=float, default=60)
    parser.add_argument("--wm", default="openbox")
    parser.add_argument("--max-growth-kib", type=int, default=2048)
    parser.add_argument("--seed", type=int, default=1)
    a = parser.parse_args()
    for tool in ("Xvfb", a.wm):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    server = xprobe.Xvfb("1024x768")
    wm = None
    try:
        wm = xprobe.WindowManager(server.display, a.wm)
        with tempfile.TemporaryDirectory() as work:
            samples, failure, presses = soak(a.vurn, server.display, work, a.minutes, a.seed)
    finally:
        if wm:
            wm.close()
        server.close()
    grew = growth_after_first_minute(samples)
    if failure is None and grew is None:
        failure = "too short to read the resident set after the first minute"
    if failure is None and grew > a.max_growth_kib:
        failure = f"the resident set grew by {grew} KiB after the first minute (at most {a.max_growth_kib})"
    rss = [kib for _, kib in samples]
    print(f"vurn soak: {a.minutes:g} min in Kid-Secure mode under {a.wm}, {presses} keys, "
          f"rss {min(rss) if rss else 0}..{max(rss) if rss else 0} KiB, "
          f"growth after the first minute {grew if grew is not None else '?'} KiB: "
          + ("ok" if failure is None else "FAILED: " + failure))
    return 0 if failure is None else 1


if __name__ == "__main__":
    sys.exit(main())
