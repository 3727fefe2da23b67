"""The integration tests' scaffold, shared by the tests and the benchmarks (bench/):

  checks   counted checks, one line each
  xprobe   X servers and window managers to run vurn in, the screen's pixels, the
           show's trace as it is written, and the show process's CPU and memory
  xorg     a private Xorg with the dummy driver's monitors (xorg-dummy.conf)
  remote_desktop  keys into mutter or GNOME Shell through their RemoteDesktop interface

A script finds it with
  sys.path.insert(0, <the tests' integration/lib folder>); from vurntest import ...
A script the compositor tests copy for the session's user finds it in lib/ beside
itself (copy_session_script in vurn_test.sh puts it there).
"""

import signal as _signal
import sys as _sys


def _exit_on_term(signum, frame):
    # A test stopped by SIGTERM (ctest's time limit, a stopped CI job) unwinds like one
    # that ends: its finally blocks and context managers stop what it started.
    _sys.exit(128 + signum)


if _signal.getsignal(_signal.SIGTERM) is _signal.SIG_DFL:
    _signal.signal(_signal.SIGTERM, _exit_on_term)
