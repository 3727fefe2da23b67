#!/usr/bin/env python3
"""What a second monitor costs: vurn on an X server with two monitors (Xorg's dummy
driver, 1024x768 and 800x600 side by side), CPU seconds per wall second with the show
on the first monitor only (--display 0), on the second only (--display 1), and on both
(the default). The show draws each frame once whatever the number of windows, so the
second window should add at most what presenting its own picture costs: both minus the
first alone stays below the second alone, which also draws the show.

usage: vurn_monitors.py PATH-TO-vurn [--seconds S] [--phases KEYS]

Needs Xorg with the dummy driver (xserver-xorg-core, xserver-xorg-video-dummy), xrandr,
and the libraries of xdotool (for XTest); runs Xorg itself, so as root.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "integration", "lib"))
from vurntest import xprobe  # noqa: E402
from vurntest.xorg import DummyXorg, randr  # noqa: E402

def windows(display):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vurn$"],
                         env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    return out.stdout.split()


def cpu_per_second(vurn, display, args, phase, seconds, expected_windows):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    process = subprocess.Popen([vurn, *args], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 10
        while len(windows(display)) != expected_windows:
            if time.monotonic() > deadline:
                raise RuntimeError(f"vurn {' '.join(args)}: not {expected_windows} windows")
            time.sleep(0.05)
        time.sleep(0.5)
        d = xprobe.Display(display)
        d.press(phase)  # the phase, held
        time.sleep(1.0)
        cpu0, wall0 = xprobe.process_cpu_seconds(process.pid), time.monotonic()
        time.sleep(seconds)
        cpu1, wall1 = xprobe.process_cpu_seconds(process.pid), time.monotonic()
        return (cpu1 - cpu0) / (wall1 - wall0)
    finally:
        process.terminate()
        process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("vurn")
    parser.add_argument("--seconds", type=float, default=8.0)
    parser.add_argument("--phases", default="ajny",
                        help="the phases to hold, one key each (default: ajny)")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        xorg = DummyXorg(work)
        try:
            # Two monitors side by side, 1024x768 and 800x600.
            randr(xorg.display, "--addmode", "DUMMY1", "800x600")
            randr(xorg.display, "--output", "DUMMY1", "--mode", "800x600", "--right-of", "DUMMY0")
            print("phase  first only  second only  both    both - first")
            for phase in options.phases:
                first = cpu_per_second(options.vurn, xorg.display, ["--display", "0"], phase,
                                       options.seconds, 1)
                second = cpu_per_second(options.vurn, xorg.display, ["--display", "1"], phase,
                                        options.seconds, 1)
                both = cpu_per_second(options.vurn, xorg.display, [], phase, options.seconds, 2)
                verdict = "ok" if both - first <= second else "MORE than the second alone"
                print(f"{phase}      {first:.3f}       {second:.3f}        {both:.3f}   "
                      f"{both - first:+.3f} ({verdict})")
        finally:
            xorg.close()


if __name__ == "__main__":
    main()
