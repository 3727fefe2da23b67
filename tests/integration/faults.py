#!/usr/bin/env python3
"""The real program when the world around it fails or interferes, in a private X server;
the cases vurn_xvfb_test.sh leaves out: without an audio device the show keeps the
timing it has with one; a display that names no server gives one line on stderr and
status 1 (vurn_xvfb_test.sh runs with no DISPLAY at all); SIGTERM in normal mode and
SIGINT and SIGHUP in both modes end the program at once with 128 plus the signal
(vurn_xvfb_test.sh sends SIGTERM in Kid-Secure mode); a show stopped and continued, or whose clock jumps ahead,
goes on from where it stood instead of racing through the lost time, and still ends at
once on SIGINT; too few file descriptors to reach a display are named as the reason; a
session or system bus that never answers holds neither the title nor the keys; a
trace that cannot be written is said, and in the status, while the show goes on; the
manual page names every file a run leaves behind; --list-displays into a full output
fails.

usage: faults.py PATH-TO-vurn
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from vurntest import session_bus, xprobe  # noqa: E402
from vurntest.checks import check, failures  # noqa: E402


class Run:
    """One vurn in the X server, its trace followed as it is written."""

    def __init__(self, vurn, display, work, audio="dummy", args=(), env=None):
        self.trace = os.path.join(work, f"trace-{time.monotonic_ns()}.txt")
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER=audio, **(env or {}))
        self.started = time.monotonic()
        self.process = subprocess.Popen([vurn, "--trace", self.trace, *args], env=env,
                                        stderr=subprocess.PIPE, text=True)
        self.watcher = xprobe.TraceWatcher(self.trace)
        self.display = xprobe.Display(display)
        try:
            self.wait_for("title")
            self.window = self.find_window(display)
        except (RuntimeError, subprocess.TimeoutExpired, IndexError):
            self.close()  # a show that never got going is not left running
            raise

    def find_window(self, display):
        out = subprocess.run(["xdotool", "search", "--sync", "--name", "^Vurn$"],
                             env=dict(os.environ, DISPLAY=display), capture_output=True,
                             text=True, timeout=10)
        return int(out.stdout.split()[0])

    def wait_for(self, event, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = [e for e in self.watcher.events(event.split(" ")[0]) if e[2] == event
                     or e[2].split(" ")[0] == event]
            if found:
                return found[-1]
            time.sleep(0.01)
        raise RuntimeError(f"no '{event}' in the trace within {timeout} s")

    def probe(self, keysym, timeout=10.0):
        """Presses a key: (wall time of the press, show seconds the show read it at), or
        None when the show did not read it within `timeout`."""
        sent = self.display.press(keysym)
        deadline = sent + timeout
        while time.monotonic() < deadline:
            read = [e for e in self.watcher.events("key", since=sent) if e[2] == f"key {keysym}"]
            if read:
                return sent, read[0][1]
            time.sleep(0.005)
        return None

    def latest_show_time(self):
        return max((float(line.split(" ", 2)[1]) for _, line in list(self.watcher.lines)),
                   default=0.0)

    def kid_secure(self):
        self.display.press("space")
        self.wait_for("kidsecure on")

    def finish(self, timeout=5.0):
        """The exit status, or None when the program was still running after `timeout`."""
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            status = None
        return status

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stderr = self.process.stderr.read()
        self.watcher.stop()


def no_audio(vurn, display, work):
    """A bogus audio driver: a one-line note, then the show on the same timing."""
    gaps = {}
    for audio in ("dummy", "no-such-driver"):
        run = Run(vurn, display, work, audio=audio)
        try:
            time.sleep(0.5)
            run.display.press("KP_Add")
            key = run.wait_for("key +")
            delay = run.wait_for("delay")
            # Wall time against show time from the key to the new delay: the three tones
            # in between take their time whether or not anything plays them.
            gaps[audio] = (delay[0] - key[0], delay[1] - key[1])
            alive = run.process.poll() is None
            run.process.send_signal(signal.SIGTERM)
            status = run.finish()
        finally:
            run.close()
        if audio != "dummy":
            check("no audio device: the show runs on", alive)
            check("no audio device: SIGTERM still ends it with status 143", status == 143, f"status {status}")
            lines = [line for line in run.stderr.splitlines() if line.startswith("vurn:")]
            check("no audio device: one line about it on stderr", len(lines) == 1, repr(run.stderr))
    wall, show = gaps["no-such-driver"]
    # The show runs in batches, each when the next frame (or the next tone) is due, so a
    # trace line may appear up to one refresh (16.7 ms at 60 Hz) after its time.
    check("no audio device: the tones still take their time (wall matches show time)",
          abs(wall - show) < 0.010 + 1 / 60 and show > 0.020,
          f"wall {wall * 1000:.1f} ms, show {show * 1000:.1f} ms")
    with_sound = gaps["dummy"][0]
    check("no audio device: the same timing as with one", abs(wall - with_sound) < 0.010 + 1 / 60,
          f"{wall * 1000:.1f} ms silent, {with_sound * 1000:.1f} ms with a device")


def no_display(vurn, work):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["DISPLAY"] = ":65000"  # no server there
    process = subprocess.Popen([vurn], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               text=True)
    try:
        status = process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        # Still running with nothing to show on: it must not pick a display of its own.
        process.kill()
        process.wait()
        status = "still running after 5 s"
    stderr = process.stderr.read()
    check("no display: status 1", status == 1, f"status {status}")
    lines = stderr.strip().splitlines()
    check("no display: one line on stderr", len(lines) == 1 and lines[0].startswith("vurn:"),
          repr(stderr))


def silent_buses(vurn, display, work):
    """A session or system bus that takes the connection and never answers (a stopped
    dbus-daemon): SDL's own start waited on it with no limit; the title comes within a
    bound, with one line that says the show goes on without that bus."""
    for kind, variable in (("session", "DBUS_SESSION_BUS_ADDRESS"),
                           ("system", "DBUS_SYSTEM_BUS_ADDRESS")):
        what = f"silent {kind} bus"
        bus = session_bus.PrivateBus()
        try:
            bus.stop()
            started = time.monotonic()
            try:
                run = Run(vurn, display, work, env={variable: bus.address})
            except RuntimeError as e:
                check(f"{what}: the title within 10 s", False, str(e))
                continue
            took = time.monotonic() - started
            try:
                answered = run.probe("x") is not None
                run.process.send_signal(signal.SIGINT)
                status = run.finish()
            finally:
                run.close()
        finally:
            bus.close()
        check(f"{what}: the title within 10 s", took < 10, f"{took:.1f} s")
        check(f"{what}: the show answers keys", answered)
        check(f"{what}: SIGINT still ends it with status 130", status == 130, f"status {status}")
        said = [line for line in run.stderr.splitlines() if line.startswith("vurn:")]
        check(f"{what}: one line says the show goes on without it",
              said == [f"vurn: the {kind} bus did not answer within 2 s; going on without it"],
              repr(run.stderr))


def few_descriptors(vurn, display):
    """A display that is there, but too few file descriptors left to connect to it (a low
    ulimit -n): the line names that, not a missing display."""
    for limit in (5, 6):
        done = subprocess.run(["bash", "-c", f'ulimit -n {limit} && exec "$0" --mute', vurn],
                              env=dict(os.environ, DISPLAY=display), stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True, timeout=20)
        said = [line for line in done.stderr.splitlines() if line.startswith("vurn:")]
        check(f"ulimit -n {limit}: status 1", done.returncode == 1, f"status {done.returncode}")
        check(f"ulimit -n {limit}: one line, naming the descriptors as the reason",
              len(said) == 1 and "Too many open files" in said[0] and "ulimit -n" in said[0]
              and "no X11 or Wayland display" not in said[0], repr(done.stderr))


def signals(vurn, display, work):
    for kid_secure, sig in ((False, signal.SIGTERM), (False, signal.SIGINT), (True, signal.SIGINT),
                            (False, signal.SIGHUP), (True, signal.SIGHUP)):
        mode = "Kid-Secure" if kid_secure else "normal"
        run = Run(vurn, display, work)
        try:
            if kid_secure:
                run.kid_secure()
            else:
                time.sleep(0.3)
            sent = time.monotonic()
            run.process.send_signal(sig)
            status = run.finish(timeout=3)
            took = time.monotonic() - sent
        finally:
            run.close()
        check(f"{sig.name} in {mode} mode: status {128 + sig}, at once", status == 128 + sig and took < 1.0,
              f"status {status}, {took * 1000:.0f} ms")


# How far apart show time and wall time may come between two keys read by a show that
# keeps time: each key is read up to a frame or two late on a busy machine.
SLACK = 0.25


def stop_and_continue(vurn, display, work):
    """The show's process stopped (SIGSTOP, as a debugger or a starved or paused machine
    would) and continued: it goes on from where it stood, with the time it was stopped
    lost, not run through in a burst."""
    run = Run(vurn, display, work)
    try:
        run.probe("a")  # the show begins
        show = xprobe.show_pid(run.process.pid)
        stop = 1.5
        # Once in a phase running on its own, once with phase X held.
        for key in ("a", "x"):
            before = run.probe(key)
            os.kill(show, signal.SIGSTOP)
            time.sleep(stop)
            os.kill(show, signal.SIGCONT)
            time.sleep(0.3)
            latest = run.latest_show_time()
            after = run.probe(key)
            if before is None or after is None:
                check(f"stopped and continued ({key}): the show reads its keys", False)
                continue
            wall = after[0] - before[0]
            show_moved = after[1] - before[1]
            # Going on from where it stood: the show moves on by the wall time it was
            # running, give or take how late each key was read (a frame or two on a busy
            # machine); a burst would add the whole stop.
            check(f"stopped {stop} s and continued ({key}): no burst, the show goes on where it stood",
                  abs(show_moved - (wall - stop)) < SLACK
                  and latest < before[1] + wall - stop + SLACK,
                  f"show moved {show_moved:.3f} s in {wall:.3f} s of wall time, "
                  f"{wall - stop:.3f} s of it running; latest show time {latest - before[1]:.3f} s on")
        sent = time.monotonic()
        run.process.send_signal(signal.SIGINT)
        status = run.finish(timeout=3)
        took = time.monotonic() - sent
    finally:
        run.close()
    check("stopped and continued: SIGINT then ends it at once with status 130",
          status == 130 and took < 1.0, f"status {status}, {took * 1000:.0f} ms")


FAKETIME_LIBRARIES = ("/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                      "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                      "/usr/lib/faketime/libfaketime.so.1")


def clock_step(vurn, display, work):
    """The clock the show is lined up with jumps five hours ahead (libfaketime) while
    phase X is held: the show goes on from where it stood, and SIGINT ends it at once."""
    library = next((p for p in FAKETIME_LIBRARIES if os.path.exists(p)), None)
    check("libfaketime is installed (Debian's faketime package)", library is not None)
    if library is None:
        return
    stamp = os.path.join(work, "faketime")
    with open(stamp, "w") as f:
        f.write("+0\n")
    env = {"LD_PRELOAD": library, "FAKETIME_TIMESTAMP_FILE": stamp, "FAKETIME_NO_CACHE": "1"}
    run = Run(vurn, display, work, env=env)
    try:
        run.probe("x")  # phase X, held
        before = run.probe("x")
        with open(stamp, "w") as f:
            f.write("+5h\n")
        time.sleep(0.5)
        after = run.probe("x")
        latest = run.latest_show_time()
        running = time.monotonic() - run.started
        sent = time.monotonic()
        run.process.send_signal(signal.SIGINT)
        status = run.finish(timeout=30)
        took = time.monotonic() - sent
    finally:
        run.close()
    ok = before is not None and after is not None
    detail = (f"show moved {after[1] - before[1]:.3f} s in {after[0] - before[0]:.3f} s"
              if ok else "a key was not read within 3 s")
    check("the clock jumped 5 h ahead: the show goes on where it stood",
          ok and abs((after[1] - before[1]) - (after[0] - before[0])) < SLACK
          and latest < running, f"{detail}; latest show time {latest:.1f} s after {running:.1f} s")
    check("the clock jumped 5 h ahead: SIGINT ends it at once with status 130",
          status == 130 and took < 1.0, f"status {status}, {took * 1000:.0f} ms")


class FullFilesystem:
    """A small tmpfs filled to the last byte, as a full disk; None when this machine
    does not let us mount one (not root, or a container without the right)."""

    def __init__(self, work):
        self.path = os.path.join(work, "full")
        os.mkdir(self.path)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", self.path],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.mounted = mounted.returncode == 0
        if self.mounted:
            try:
                with open(os.path.join(self.path, "filler"), "wb") as f:
                    while True:
                        f.write(b"\0" * 4096)
                        f.flush()
            except OSError:
                pass  # full

    def close(self):
        if self.mounted:
            subprocess.run(["umount", self.path], check=True)


def trace_not_written(vurn, display, work):
    """A trace file that cannot be written: one line on stderr naming it and why, the
    show going on regardless, and status 1 once it ends."""
    targets = [("/dev/full", "/dev/full")]
    full = FullFilesystem(work) if os.geteuid() == 0 else None
    if full is not None and full.mounted:
        targets.append(("a full filesystem", os.path.join(full.path, "trace.txt")))
    else:
        print("skip a full filesystem: cannot mount a tmpfs here (/dev/full only)")
    try:
        for what, path in targets:
            env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
            process = subprocess.Popen([vurn, "--trace", path], env=env, stderr=subprocess.PIPE,
                                       text=True)
            try:
                shown = subprocess.run(["xdotool", "search", "--sync", "--name", "^Vurn$"],
                                       env=env, capture_output=True, timeout=10).returncode == 0
                keys = xprobe.Display(display)
                keys.press("a")  # more trace lines: still no second message
                time.sleep(0.5)
                keys.press("x")
                time.sleep(0.5)
                running = process.poll() is None
                # The farewell, not a signal: a signal's status would win (128 plus it).
                keys.press("Escape")
                status = process.wait(timeout=15)
            finally:
                if process.poll() is None:
                    process.kill()
                    process.wait()
            stderr = process.stderr.read()
            check(f"trace to {what}: the show goes on", shown and running)
            check(f"trace to {what}: one line naming the file and the reason",
                  stderr == f"vurn: cannot write '{path}': No space left on device\n", repr(stderr))
            check(f"trace to {what}: status 1 at the end", status == 1, f"status {status}")
    finally:
        if full is not None:
            full.close()


MAN_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging",
                        "vurn.6.in")


def files_written(vurn, display, work):
    """Every file a run leaves in its working folder, SDL's disk audio driver's too, is
    one the manual page's FILES names."""
    with open(MAN_PAGE) as f:
        page = f.read()
    files_section = page.split(".SH FILES", 1)[1].split("\n.SH ", 1)[0]
    folder = os.path.join(work, "working-folder")
    os.mkdir(folder)
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="disk")
    process = subprocess.Popen([vurn], env=env, cwd=folder, stderr=subprocess.DEVNULL)
    try:
        subprocess.run(["xdotool", "search", "--sync", "--name", "^Vurn$"], env=env,
                       capture_output=True, timeout=10)
        xprobe.Display(display).press("a")  # a few tones
        time.sleep(0.5)
        process.send_signal(signal.SIGINT)
        process.wait(timeout=5)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    left = sorted(os.listdir(folder))
    unnamed = [name for name in left if name not in files_section]
    check("SDL_AUDIODRIVER=disk: the manual page names every file left in the working folder",
          left and not unnamed, f"left {left}, not in FILES: {unnamed}")


def list_displays_not_written(vurn, display):
    """--list-displays into an output that fails (a full disk): one line and status 1."""
    with open("/dev/full", "w") as full:
        done = subprocess.run([vurn, "--list-displays"], env=dict(os.environ, DISPLAY=display),
                              stdout=full, stderr=subprocess.PIPE, text=True, timeout=10)
    check("--list-displays >/dev/full: status 1", done.returncode == 1, f"status {done.returncode}")
    check("--list-displays >/dev/full: one line naming the failure",
          done.stderr == "vurn: cannot write the standard output: No space left on device\n",
          repr(done.stderr))


def main():
    vurn = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        no_display(vurn, work)
        server = xprobe.Xvfb("1024x768")
        try:
            no_audio(vurn, server.display, work)
            few_descriptors(vurn, server.display)
            silent_buses(vurn, server.display, work)
            signals(vurn, server.display, work)
            stop_and_continue(vurn, server.display, work)
            clock_step(vurn, server.display, work)
            trace_not_written(vurn, server.display, work)
            files_written(vurn, server.display, work)
            list_displays_not_written(vurn, server.display)
        finally:
            server.close()
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)


if __name__ == "__main__":
    main()
