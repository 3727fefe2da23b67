"""A private session bus for one test, which the test can stop (SIGSTOP) to play a bus
that takes connections and never answers."""

import ctypes
import os
import shutil
import signal
import subprocess
import tempfile

PR_SET_PDEATHSIG = 1


def _die_with_parent():
    # A test killed outright must not leave a stopped bus behind: SIGKILL ends it even
    # while it is stopped.
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


class PrivateBus:
    """dbus-daemon on a socket in a folder of its own; `address` is what
    DBUS_SESSION_BUS_ADDRESS takes. Gone when closed."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="vurn-bus-")
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", f"--print-address={write_end}",
             f"--address=unix:path={self.folder}/bus"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=_die_with_parent)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            self.address = f.readline().strip()
        if not self.address:
            self.close()
            raise RuntimeError("dbus-daemon did not start")

    def stop(self):
        """From now on the bus takes connections into its backlog and answers nothing."""
        self.process.send_signal(signal.SIGSTOP)

    def close(self):
        self.process.kill()
        self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)
