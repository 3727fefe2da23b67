#!/usr/bin/env python3
"""A toddler's key storm against the real program in a private X server: a thousand keys
as fast as xdotool sends them. The program must keep presenting frames through it, read
what the storm left in its queue and then run the show undisturbed: no phase change
that a key asked for. Then a burst of keys that reaches the program all at once,
while it gets no CPU: it keeps the key queue's first 15, in order, and loses the rest.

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
# The keys a storm leaves in the queue are read as fast as the phase they land in reads
# keys: one that sleeps a second between its steps (and is not woken by keys already
# queued) reads about one a second. Far less than a backlog of the storm would take.
LEFT_READ = 30.0
# The burst: each key once, so that what is read says which keys were kept; none that
# changes the phase or the delay. Then a key of its own, read once the queue is empty.
BURST = [(str(d), str(d)) for d in [1, 2, 3, 4, 5, 6, 7, 8, 9, 0]] + [
    ("comma", ","), ("period", "."), ("slash", "/"), ("semicolon", ";"), ("bracketleft", "["),
    ("bracketright", "]"), ("apostrophe", "'"), ("backslash", "\\"), ("grave", "`")]
MARKER = ("equal", "=")


class FrameSampler:
    """Reads a strip of the screen every 10 ms and notes when it changed."""

    def __init__(self, display):
        self.changes = []
        self.samples = []
        self._display = display
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        d = xprobe.Display(self._display)  # Xlib connections are not shared between threads
        last = None
        while not self._stop.is_set():
            now = d.grab(0, 0, 1024, 768)
            self.samples.append(time.monotonic())
            if now != last:
                self.changes.append(self.samples[-1])
                last = now
            time.sleep(0.01)

    def stop(self):
        self._stop.set()
        self._thread.join()

    def longest_gap(self, start, end):
        """The longest time between two changes seen from start to end. On a busy machine
        this sampler may itself get no CPU for a while: a stretch it did not look into
        twice is the sampler's, not the show's, and counts for nothing."""
        times = [start] + [t for t in self.changes if start < t < end] + [end]
        looked = [(b - a, sum(1 for t in self.samples if a < t < b)) for a, b in zip(times, times[1:])]
        return max((gap for gap, samples in looked if samples >= 2), default=0.0)


def wait_for(condition, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.01)
    return bool(condition())


def show_seconds(line):
    """The show time of a trace line ("<poll> <show seconds> <event>")."""
    return float(line.split(" ", 2)[1])


def storm_keys():
    # Letters, z, keypad + and -, arrows, digits and capitals: everything but Esc (the
    # farewell) and Space (Kid-Secure mode, which a storm would keep busy with sweeps).
    pool = ([chr(c) for c in range(ord("a"), ord("z") + 1)] + ["KP_Add", "KP_Subtract"] * 4
            + ["Up", "Down", "Left", "Right", "1", "7", "A", "Q"])
    rng = random.Random(8)
    return [rng.choice(pool) for _ in range(KEYS)]


def main():
    vurn = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        storm(vurn, work)
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)


def storm(vurn, work):
    server = xprobe.Xvfb("1024x768")
    trace = os.path.join(work, "trace.txt")
    env = dict(os.environ, DISPLAY=server.display, SDL_AUDIODRIVER="dummy")
    process = subprocess.Popen([vurn, "--trace", trace], env=env)
    watcher = xprobe.TraceWatcher(trace)
    sampler = None
    try:
        d = xprobe.Display(server.display)
        if not check("the title starts", wait_for(lambda: watcher.events("title"), 30)):
            return
        d.press("z")  # on to random mode
        check("z starts a phase", wait_for(lambda: watcher.events("phase"), 30))
        sampler = FrameSampler(server.display)
        wait_for(lambda: len(sampler.samples) >= 10, 10)

        started = time.monotonic()
        subprocess.run(["xdotool", "key", "--delay", "0", *storm_keys()], env=env, check=True)
        ended = time.monotonic()
        # What follows is judged in show time, which stands still while the show gets no
        # CPU: the first trace line after the storm says when it ended for the show. The
        # show is watched until it has read no key for three seconds of its own time
        # (or, in a phase that traces nothing, for ten of the wall clock's).
        wait_for(lambda: [line for wall, line in list(watcher.lines) if wall > ended], 30)
        end_show = next(show_seconds(line) for wall, line in list(watcher.lines) if wall > ended)

        def quiet():
            last_wall, last_show = max(((k[0], k[1]) for k in watcher.events("key")), default=(ended, end_show))
            since = time.monotonic() - max(last_wall, ended)
            return since > 10.0 or (since > 1.0 and show_seconds(watcher.lines[-1][1]) > last_show + 3.0)

        wait_for(quiet, 60)
        after = time.monotonic()
        sampler.stop()

        keys = watcher.events("key")
        during = [k for k in keys if started <= k[0] <= ended]
        late = [k for k in keys if k[0] > ended and k[1] >= end_show]
        # How many keys were read after the storm depends on how many were still on their
        # way to the program when xdotool ended, which only the burst below rules out.
        print(f"storm: {KEYS} keys in {ended - started:.3f} s; the show read {len(during)} during "
              f"it and {len(late)} more after it")
        check("the program is still running after the storm", process.poll() is None)
        # During the storm every key going down ends the show's pauses at once, so frames
        # must keep coming. After it, a phase may pause for a whole second (SleepSeconds(1)
        # waits for a key that goes down after it began) and rightly draws nothing then.
        gap = sampler.longest_gap(started, ended)
        check("frames kept coming during the storm", gap < 0.25,
              f"longest time without a new frame {gap * 1000:.0f} ms")
        check("the show read fewer keys than were sent", len(keys) < KEYS, f"{len(keys)} read")
        last = max((k[1] for k in late), default=end_show)
        check(f"the keys the storm left are read within {LEFT_READ:.0f} s (of show time)",
              last - end_show < LEFT_READ, f"the last {last - end_show:.1f} s after it")
        # A second after the last of them, only the show's own phase changes: a held
        # phase starting over, or the scheduler's choice.
        calm = last + 1.0
        traced = [(w, show_seconds(line), line.split(" ", 2)[2]) for w, line in list(watcher.lines)]
        previous_event, previous_phase, unasked = "", "", []
        for wall, show, event in traced:
            if event.startswith("phase "):
                if wall > ended and show > calm and previous_event != "scheduler" and event != previous_phase:
                    unasked.append(event)
                previous_phase = event
            previous_event = event
        check("after the calm only restarts and the scheduler change the phase", not unasked,
              ", ".join(unasked[:5]))
        calm_wall = max((w for w, show, _ in traced if w > ended and show <= calm), default=ended)
        drew = any(calm_wall < t < after for t in sampler.changes)
        check("the show went on drawing after the calm", drew, "" if drew else "the screen stood still")
        burst(d, process, trace)
    finally:
        if sampler is not None and sampler._thread.is_alive():
            sampler.stop()
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        status = process.wait(timeout=10)
        watcher.stop()
        server.close()
    check("SIGTERM after the storm ends it with status 143", status == 143, f"status {status}")


def burst(d, process, trace):
    """A burst while the show is stopped: every key of it is on the program's connection
    before the program can take any, as on a machine that gives it no CPU meanwhile. It
    keeps the queue's first QUEUE keys and loses the rest."""
    # Phase D, held, reads a key at every step: the burst is read within a second.
    start = len(lines(trace))
    d.press("d")
    if not check("d starts phase D for the burst",
                 wait_for(lambda: any(line.endswith(" phase D") for line in lines(trace)[start:]), 30)):
        return
    show = xprobe.show_pid(process.pid)
    try:
        if not check("the show stops for the burst", xprobe.stop(show)):
            return
        for name, _ in BURST:
            code = d.keycode(name)
            d.key(code, True)  # each one synced: the server has sent it on
            d.key(code, False)
        # The stopped show writes nothing: what the trace holds now is all from before.
        before = len(lines(trace))
    finally:
        os.kill(show, signal.SIGCONT)

    def read():
        return [line.split(" ", 2)[2][len("key "):] for line in lines(trace)[before:]
                if line.split(" ", 2)[2].startswith("key ")]

    # Once the queue's worth is read, one key more: read once every key kept before it
    # has been, whether the program kept too many or too few.
    wait_for(lambda: len(read()) >= QUEUE, 30)
    d.press(MARKER[0])
    wait_for(lambda: MARKER[1] in read(), 30)
    kept = read()[:read().index(MARKER[1])] if MARKER[1] in read() else read()
    check(f"a burst of {len(BURST)} keys at once leaves the queue's first {QUEUE} to read, in order",
          kept == [text for _, text in BURST[:QUEUE]], f"read {' '.join(kept)}")


def lines(trace):
    """The trace's whole lines, read from the file itself."""
    with open(trace, "rb") as f:
        return f.read().decode("latin-1").split("\n")[:-1]


if __name__ == "__main__":
    main()
