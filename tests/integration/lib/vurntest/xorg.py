"""A private Xorg with the dummy driver: a screen of up to 4096x2048 made of dummy
monitors (xorg-dummy.conf beside this package, which the shell tests use too). The
first monitor is always on; the others light up when xrandr gives them a mode. Needs
Xorg with the dummy driver (xserver-xorg-core, xserver-xorg-video-dummy) and xrandr;
runs Xorg itself, so as root."""

import os
import subprocess

CONF = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "xorg-dummy.conf")


def randr(display, *args):
    """A change of monitors. The dummy driver's outputs count as plugged in from their
    first mode on, but the server takes note only when it probes them again, as it does
    on a real monitor's hot-plug signal: a plain query after it makes it probe."""
    env = dict(os.environ, DISPLAY=display)
    subprocess.run(["xrandr", *args], env=env, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["xrandr"], env=env, check=True, stdout=subprocess.DEVNULL)


class DummyXorg:
    """A private Xorg on a free display, gone when closed. The server's default
    configuration folders are left out, so nothing of this machine's own setup gets in."""

    def __init__(self, work):
        confdir = os.path.join(work, "conf.d")
        os.makedirs(confdir, exist_ok=True)
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xorg", "-config", CONF, "-configdir", confdir, "-noreset", "-nolisten", "tcp",
             "-logfile", os.path.join(work, "xorg.log"), "-displayfd", str(write_end)],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xorg did not start (see its log in " + work + ")")
        self.display = ":" + number

    def close(self):
        self.process.terminate()
        self.process.wait()
