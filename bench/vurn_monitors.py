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
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xprobe  # noqa: E402

XORG_CONF = """
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 4096 2048
    Modes "1024x768"
  EndSubSection
EndSection
"""


class DummyXorg:
    """A private Xorg on a free display with two monitors, gone when closed."""

    def __init__(self, work):
        conf = os.path.join(work, "xorg.conf")
        with open(conf, "w") as f:
            f.write(XORG_CONF)
        confdir = os.path.join(work, "conf.d")
        os.makedirs(confdir, exist_ok=True)
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xorg", "-config", conf, "-configdir", confdir, "-noreset", "-nolisten", "tcp",
             "-logfile", os.path.join(work, "xorg.log"), "-displayfd", str(write_end)],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xorg did not start (see its log in " + work + ")")
        self.display = ":" + number
        env = dict(os.environ, DISPLAY=self.display)
        for args in (["--addmode", "DUMMY1", "800x600"],
                     ["--output", "DUMMY1", "--mode", "800x600", "--right-of", "DUMMY0"], []):
            # The last, plain query makes the server probe its outputs again and see the
            # second one as plugged in.
            subprocess.run(["xrandr", *args], env=env, check=True, stdout=subprocess.DEVNULL)

    def close(self):
        self.process.terminate()
        self.process.wait()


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
