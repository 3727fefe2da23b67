#!/usr/bin/env python3
"""Benchmarks of the real program, vurn, in a private 1024x768 X server (Xvfb):

  first frame   from starting the process to the first lit pixel of the title on screen
  load          CPU seconds per wall second and wake-ups per second of each thread on
                the title, in random mode, and while keys arrive at 20 a second
  peak memory   the show process's peak resident set (VmHWM)
  key to frame  from a key press (XTest) to the frame that shows what the key did
  key to tone   from a key press to the first sample of its first tone
  soak          an hour of a toddler's keys in Kid-Secure mode (bench/vurn_soak.py): the
                resident set read every 10 s must not grow by 2 MiB after the first minute

usage: vurn_xvfb.py PATH-TO-vurn [--cpu-seconds S] [--presses N] [--starts N] [--wm PROGRAM]
                   [--soak-minutes M]

Sound goes to SDL's "disk" driver, which writes the samples to a file at the pace a
device would take them; a watcher notes when each buffer arrives, so the time a tone's
first sample was rendered can be read off the file.
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration", "lib"))
import vurn_soak  # noqa: E402
from vurntest import xprobe  # noqa: E402

def start_vurn(vurn, display, work, args=(), audio_file=None):
    trace = os.path.join(work, "trace.txt")
    if os.path.exists(trace):
        os.remove(trace)
    env = dict(os.environ, DISPLAY=display)
    if audio_file:
        env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio_file)
    else:
        env.update(SDL_AUDIODRIVER="dummy")
    started = time.monotonic()
    process = subprocess.Popen([vurn, "--trace", trace, *args], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return process, trace, started


def window_geometry(display, timeout=5.0):
    """(x, y, width, height) of vurn's window on the screen."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        out = subprocess.run(["xdotool", "search", "--name", "^Vurn$", "getwindowgeometry", "--shell"],
                             env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
        values = dict(line.split("=", 1) for line in out.stdout.split() if "=" in line)
        if {"X", "Y", "WIDTH", "HEIGHT"} <= values.keys():
            return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        time.sleep(0.02)
    raise RuntimeError("vurn's window did not appear")


def stop(process):
    process.terminate()
    try:
        return process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.wait()


def first_frames(vurn, display, work, starts):
    """Seconds from starting vurn to the first lit pixel of the title text."""
    d = xprobe.Display(display)
    out = []
    for _ in range(starts):
        process, _, started = start_vurn(vurn, display, work)
        seen = None
        while time.monotonic() - started < 10:
            # The whole screen's top third: wherever the window lands, the title's first
            # rows are in it.
            if d.grab(0, 0, 1024, 256).strip(b"\0"):
                seen = time.monotonic() - started
                break
            time.sleep(0.0005)
        stop(process)
        if seen is None:
            raise RuntimeError("no frame within 10 s")
        out.append(seen)
        time.sleep(0.3)  # the window gone, the screen black again
    return out


def load(vurn, display, work, seconds, mode):
    """What the show costs while it runs: CPU seconds per wall second (the show's process
    and its watching parent), wake-ups per second of the show's main thread and of its
    other threads (voluntary context switches), and the peak resident set.

    mode: "title" (no key at all), "random" (z, then no key) or "typing" (random mode
    with a key every 50 ms: letters and digits, each sounding its three tones).
    Sound goes to SDL's disk driver writing to /dev/null, so the audio thread runs at a
    device's pace."""
    d = xprobe.Display(display)
    process, _, _ = start_vurn(vurn, display, work, audio_file=os.devnull)
    show = xprobe.show_pid(process.pid)
    window_geometry(display)
    time.sleep(1.0)
    if mode != "title":
        d.press("z")  # straight on to random mode
        time.sleep(1.0)
    keys = "abcdefghijklmnopqrstuvwxy0123456789"

    def sample():
        # The started process's tree holds the watching parent and the show: each once.
        # (Adding the show's own figure to it, as this did until 24 Dec 2026, counted
        # the show twice.)
        return (xprobe.process_cpu_seconds(process.pid), xprobe.thread_switches(show),
                time.monotonic())

    cpu0, threads0, wall0 = sample()
    if mode == "typing":
        next_key = wall0
        while time.monotonic() < wall0 + seconds:
            d.press(random.choice(keys))
            next_key += 0.05
            time.sleep(max(0.0, next_key - time.monotonic()))
    else:
        time.sleep(seconds)
    cpu1, threads1, wall1 = sample()
    peak = xprobe.process_peak_rss_kib(show)
    stop(process)
    wall = wall1 - wall0
    main, others = 0.0, {}
    for tid, (name, switches) in threads1.items():
        woke = (switches - threads0.get(tid, (name, 0))[1]) / wall
        if tid == show:
            main = woke
        else:
            others[name] = others.get(name, 0.0) + woke
    return {"cpu": (cpu1 - cpu0) / wall, "main_wakeups": main, "other_wakeups": others,
            "peak_kib": peak}


class AudioWatcher:
    """Notes the wall time each new piece of the disk driver's output file arrives."""

    def __init__(self, path):
        self.path = path
        self.arrivals = []  # (wall time, file size after it)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        size = 0
        while not self._stop.is_set():
            try:
                now_size = os.stat(self.path).st_size
            except FileNotFoundError:
                now_size = 0
            if now_size != size:
                self.arrivals.append((time.monotonic(), now_size))
                size = now_size
            time.sleep(0.0002)

    def stop(self):
        self._stop.set()
        self._thread.join()



class SampleClock:
    """When each sample of the audio file was rendered. The driver takes one buffer of
    BUFFER_BYTES (vurn asks for 512 frames of 16-bit mono) each period and writes it
    through stdio, which hands a full 4 KiB on only when the next buffer's write finds no
    room: the file reaching size S means the buffer beginning at byte S has just been
    rendered. A straight line through (size, time) of those steps gives the time the
    buffer at any offset was rendered; within a buffer, a sample sounds its offset after
    the buffer's first."""

    RATE = 48000

    def __init__(self, arrivals, buffer_bytes=1024):
        self.BUFFER_BYTES = buffer_bytes
        points = arrivals[1:]  # the first step may hold the driver's start-up
        n = len(points)
        if n < 2:
            raise RuntimeError("the audio driver wrote too little")
        mean_s = sum(p[1] for p in points) / n
        mean_t = sum(p[0] for p in points) / n
        slope = (sum((p[1] - mean_s) * (p[0] - mean_t) for p in points)
                 / sum((p[1] - mean_s) ** 2 for p in points))
        self.seconds_per_byte = slope
        self.origin = mean_t - slope * mean_s
        self.bytes_per_second = 1 / slope

    def rendered_at(self, first_byte):
        return self.origin + self.seconds_per_byte * first_byte

    def byte_at(self, wall):
        """The first byte of the buffer rendered at `wall`, less one buffer to spare."""
        return (wall - self.origin) / self.seconds_per_byte - self.BUFFER_BYTES

    def sounds_at(self, byte):
        begun = byte - byte % self.BUFFER_BYTES
        return self.rendered_at(begun) + (byte - begun) / 2 / self.RATE


def changed_rows(a, b, width):
    stride = width * 4
    return {y for y in range(len(a) // stride) if a[y * stride:(y + 1) * stride] != b[y * stride:(y + 1) * stride]}


def find_message_band(d, width=1024, height=768):
    """Where + writes the new delay, found on the screen itself: the rows a + press
    changes, less those the title's flashing frame changes by itself. Text row 14 lies
    in the empty rows below the frame, so nothing else draws there during the title."""
    noise = set()
    previous = d.grab(0, 0, width, height)
    for _ in range(20):
        time.sleep(0.01)
        now = d.grab(0, 0, width, height)
        noise |= changed_rows(now, previous, width)
        previous = now
    d.press("KP_Add")
    time.sleep(0.3)
    after = d.grab(0, 0, width, height)
    rows = sorted(changed_rows(after, previous, width) - noise)
    if not rows:
        raise RuntimeError("a + press changed nothing on the screen")
    stride = width * 4
    columns = [x for x in range(width)
               if any(after[y * stride + 4 * x:y * stride + 4 * x + 3] != previous[y * stride + 4 * x:y * stride + 4 * x + 3]
                      for y in rows)]
    time.sleep(0.4)
    return (columns[0], rows[0], columns[-1] - columns[0] + 1, rows[-1] - rows[0] + 1)


def latencies(vurn, display, work, presses, audio_frames=512):
    """Key to frame and key to tone for keypad + presses during the title."""
    d = xprobe.Display(display)
    audio = os.path.join(work, "audio.raw")
    if os.path.exists(audio):
        os.remove(audio)
    process, trace, _ = start_vurn(vurn, display, work, audio_file=audio)
    watcher = xprobe.TraceWatcher(trace)
    sound = AudioWatcher(audio)
    geometry = window_geometry(display)
    time.sleep(1.0)
    band = find_message_band(d)
    samples = []
    for _ in range(presses):
        before = d.grab(*band)
        pressed = d.press("KP_Add")
        changed = None
        while time.monotonic() - pressed < 1.0:
            if d.grab(*band) != before:
                changed = time.monotonic()
                break
        samples.append((pressed, changed))
        # A spacing that is no whole number of refresh periods, so the presses fall at
        # every point between two frames rather than at one.
        time.sleep(0.4 + random.uniform(0, 0.017))
    time.sleep(0.3)
    stop(process)
    watcher.stop()
    sound.stop()

    keys = [e for e in watcher.events("key") if e[2] == "key +"][1:]  # [0]: finding the band
    tones = watcher.events("tone")
    with open(audio, "rb") as f:
        pcm = f.read()
    clock = SampleClock(sound.arrivals, 2 * audio_frames)

    frame, frame_net, tone = [], [], []
    for i, (pressed, changed) in enumerate(samples):
        if i >= len(keys) or changed is None:
            continue
        key_wall, key_show, _ = keys[i]
        # The show's own part: the three tones of a key come first, each waiting for
        # the one before it; the message is printed after the third.
        after = [t for t in tones if t[1] >= key_show][:3]
        if len(after) < 3:
            continue
        designed = after[2][1] - key_show
        frame.append(changed - pressed)
        frame_net.append(changed - pressed - designed)
        # The first sample of the first tone after this press.
        begin = max(0, int(clock.byte_at(pressed)))
        first_byte = next((j for j in range(begin - begin % 2, len(pcm) - 1, 2)
                           if pcm[j] or pcm[j + 1]), None)
        if first_byte is None:
            continue
        tone.append(clock.sounds_at(first_byte) - pressed)
    return {
        "geometry": geometry,
        "frame": frame,
        "frame_net": frame_net,
        "tone": tone,
        "audio_bytes_per_second": clock.bytes_per_second,
        "presses_seen": len(keys),
    }


def describe(name, values, unit=1000, suffix="ms"):
    if not values:
        return f"{name}: no samples"
    return (f"{name}: median {statistics.median(values) * unit:.1f} {suffix}, "
            f"min {min(values) * unit:.1f}, max {max(values) * unit:.1f} ({len(values)} samples)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("vurn")
    parser.add_argument("--cpu-seconds", type=float, default=30)
    parser.add_argument("--presses", type=int, default=20)
    parser.add_argument("--starts", type=int, default=5)
    parser.add_argument("--audio-frames", type=int, default=512,
                        help="the audio buffer vurn asks for, in frames (for reading its output)")
    parser.add_argument("--soak-minutes", type=float, default=60,
                        help="how long the soak in Kid-Secure mode runs (0: no soak)")
    parser.add_argument("--wm", default="openbox",
                        help="window manager to run on the X server ('none' for none)")
    a = parser.parse_args()
    server = xprobe.Xvfb("1024x768")
    wm = None
    try:
        if a.wm != "none":
            wm = xprobe.WindowManager(server.display, a.wm)
        with tempfile.TemporaryDirectory() as work:
            frames = first_frames(a.vurn, server.display, work, a.starts)
            # The title lasts about half a minute: at most 20 s of it are measured.
            costs = {mode: load(a.vurn, server.display, work,
                                min(a.cpu_seconds, 20) if mode == "title" else a.cpu_seconds, mode)
                     for mode in ("title", "random", "typing")}
            lat = latencies(a.vurn, server.display, work, a.presses, a.audio_frames)
            soaked = None
            if a.soak_minutes > 0:
                soaked = vurn_soak.soak(a.vurn, server.display, work, a.soak_minutes,
                                        log=lambda line: None)
    finally:
        if wm:
            wm.close()
        server.close()
    print(f"vurn under Xvfb 1024x768, window manager {a.wm}, window "
          f"{lat['geometry'][2]}x{lat['geometry'][3]}+{lat['geometry'][0]}+{lat['geometry'][1]}")
    print(describe("time to first frame", frames))
    targets = {"title": (0.02, 130), "random": (0.02, 130), "typing": (0.03, None)}
    for mode, c in costs.items():
        cpu_target, wake_target = targets[mode]
        others = ", ".join(f"{name} {rate:.0f}/s" for name, rate in sorted(c["other_wakeups"].items()))
        print(f"{mode}: cpu per wall second {c['cpu']:.3f} (target {cpu_target}), "
              f"main thread wake-ups {c['main_wakeups']:.0f}/s"
              + (f" (target {wake_target})" if wake_target else "")
              + f"; other threads: {others or 'none'}")
    print(f"peak memory (VmHWM, typing): {costs['typing']['peak_kib'] / 1024:.1f} MiB")
    print(describe("key to frame, raw", lat["frame"]))
    print(describe("key to frame, less the show's own tone waits", lat["frame_net"]))
    print(describe("key to tone (its first sample rendered for the device)", lat["tone"]))
    if soaked:
        samples, failure, presses = soaked
        rss = [kib for _, kib in samples]
        grew = vurn_soak.growth_after_first_minute(samples)
        print(f"soak, {a.soak_minutes:g} min in Kid-Secure mode, {presses} keys: rss "
              f"{min(rss)}..{max(rss)} KiB, growth after the first minute "
              f"{grew if grew is not None else '?'} KiB (at most 2048)"
              + (f"; FAILED: {failure}" if failure else ""))
    print(f"audio driver took {lat['audio_bytes_per_second']:.0f} bytes/s "
          f"(48000 Hz mono 16-bit is 96000)")


if __name__ == "__main__":
    main()
