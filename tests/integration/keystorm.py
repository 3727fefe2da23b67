#!/usr/bin/env python3
"""A toddler's key storm against the real program in a private X server: a thousand keys
as fast as xdotool sends them. The program must keep presenting frames through it, hold
no more than the key queue's 15 keys when it ends, and within a second afterwards run
the show undisturbed: no key still being read, no phase change that a key asked for.

usage: keystorm.py PATH-TO-vurn
"""

import os
import random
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

KEYS = 1000
QUEUE = 15




class FrameSampler:
    """Reads a strip of the screen every 10 ms and notes when it changed."""

    def __init__(self, display):
        self.changes = []
        self._display = display
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        d = xprobe.Display(self._display)  # Xlib connections are not shared between threads
        last = None
        while not self._stop.is_set():
            now = d.grab(0, 0, 1024, 768)
            if now != last:
                self.changes.append(time.monotonic())
                last = now
            time.sleep(0.01)

    def stop(self):
        self._stop.set()
        self._thread.join()

    def longest_gap(self, start, end):
        times = [start] + [t for t in self.changes if start < t < end] + [end]
        return max(b - a for a, b in zip(times, times[1:]))


def storm_keys():
    # Letters, z, keypad + and -, arrows, digits and capitals: everything but Esc (the
    # farewell) and Space (Kid-Secure mode, which a storm would keep busy with sweeps).
    pool = ([chr(c) for c in range(ord("a"), ord("z") + 1)] + ["KP_Add", "KP_Subtract"] * 4
            + ["Up", "Down", "Left", "Right", "1", "7", "A", "Q"])
    rng = random.Random(8)
    return [rng.choice(pool) for _ in range(KEYS)]


def main():
    vurn = sys.argv[1]
    server = xprobe.Xvfb("1024x768")
    work = tempfile.mkdtemp()
    trace = os.path.join(work, "trace.txt")
    env = dict(os.environ, DISPLAY=server.display, SDL_AUDIODRIVER="dummy")
    process = subprocess.Popen([vurn, "--trace", trace], env=env)
    watcher = xprobe.TraceWatcher(trace)
    sampler = None
    try:
        d = xprobe.Display(server.display)
        deadline = time.monotonic() + 10
        while not watcher.events("title") and time.monotonic() < deadline:
            time.sleep(0.01)
        time.sleep(0.5)
        d.press("z")  # on to random mode
        time.sleep(1.0)
        sampler = FrameSampler(server.display)
        time.sleep(0.3)

        started = time.monotonic()
        subprocess.run(["xdotool", "key", "--delay", "0", *storm_keys()], env=env, check=True)
        ended = time.monotonic()
        time.sleep(3.0)
        after = time.monotonic()
        sampler.stop()

        keys = watcher.events("key")
        during = [k for k in keys if started <= k[0] <= ended]
        late = [k for k in keys if k[0] > ended + 0.1]
        print(f"storm: {KEYS} keys in {ended - started:.3f} s; the show read {len(during)} during "
              f"it and {len(late)} more after it")
        check("the program is still running after the storm", process.poll() is None)
        # During the storm every key going down ends the show's pauses at once, so frames
        # must keep coming. After it, a phase may pause for a whole second (SleepSeconds(1)
        # waits for a key that goes down after it began) and rightly draws nothing then.
        gap = sampler.longest_gap(started, ended)
        check("frames kept coming during the storm", gap < 0.25,
              f"longest time without a new frame {gap * 1000:.0f} ms")
        check(f"no more than the queue's {QUEUE} keys were left when the storm ended",
              len(late) <= QUEUE, f"{len(late)} read after it")
        check("the show read fewer keys than were sent", len(keys) < KEYS, f"{len(keys)} read")
        calm = ended + 1.0
        check("no key was read later than a second after the storm",
              not [k for k in keys if k[0] > calm])
        # After that only the show's own phase changes: a held phase starting over, or
        # the scheduler's choice.
        lines = [(w, line.split(" ", 2)[2]) for w, line in list(watcher.lines)]
        previous_event, previous_phase, unasked = "", "", []
        for wall, event in lines:
            if event.startswith("phase "):
                if wall > calm and previous_event != "scheduler" and event != previous_phase:
                    unasked.append(event)
                previous_phase = event
            previous_event = event
        check("after the calm only restarts and the scheduler change the phase", not unasked,
              ", ".join(unasked[:5]))
        drew = any(calm < t < after for t in sampler.changes)
        check("the show went on drawing after the calm", drew, "" if drew else "the screen stood still")
    finally:
        if sampler is not None and sampler._thread.is_alive():
            sampler.stop()
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        status = process.wait(timeout=10)
        watcher.stop()
        server.close()
    check("SIGTERM after the storm ends it with status 143", status == 143, f"status {status}")
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)


if __name__ == "__main__":
    main()
