#!/usr/bin/env python3
"""vurn-sim's output files through the binary: two outputs that are one file are refused,
every output is checked before the run (also what only the end of the run would meet), a
file exists under its name only when whole and no name changes in a failed run, a trace
ends on a whole line, and SIGINT, SIGTERM or SIGHUP ends a run cleanly, at once even while
an output waits on its reader.

    sim_outputs_test.py PATH-TO-vurn-sim

The full-disk and read-only cases mount small tmpfs folders, so they need root and the
right to mount; without them they are skipped and said so.
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from vurntest import checks  # noqa: E402
from vurntest.checks import check  # noqa: E402

SIM = os.path.realpath(sys.argv[1])
TRACE_LINE = re.compile(r"^[0-9]+ [0-9]+\.[0-9]{6} [a-z]+( [^ ]+)*$")


def run(args, cwd):
    return subprocess.run([SIM] + args, cwd=cwd, capture_output=True, text=True, timeout=120)


def one_line(stderr):
    return stderr.count("\n") == 1 and stderr.endswith("\n")


def listing(folder):
    return sorted(os.listdir(folder))


def whole_trace(path):
    """The trace ends on a whole line, and every line is one."""
    with open(path, "rb") as f:
        data = f.read()
    if data and not data.endswith(b"\n"):
        return False, f"ends in {data[-20:]!r}"
    bad = [l for l in data.decode().splitlines() if not TRACE_LINE.match(l)]
    return not bad, f"{len(bad)} bad lines, first {bad[:1]}"


def mount_tmpfs(folder, options):
    """A small tmpfs on `folder`; False (and said) where mounting is not allowed: not
    root, or a container without the right to mount."""
    if os.geteuid() != 0:
        print(f"SKIP: a tmpfs ({options}) needs root")
        return False
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", folder],
                       capture_output=True, text=True)
    if r.returncode != 0:
        print(f"SKIP: cannot mount a tmpfs ({options}): {r.stderr.strip()}")
    return r.returncode == 0


def fresh(work, name):
    folder = os.path.join(work, name)
    os.mkdir(folder)
    return folder


def one_file_twice(work):
    """Two outputs that are one file: refused before anything is written, status 2."""
    d = fresh(work, "twice")
    with open(os.path.join(d, "kept"), "w") as f:
        f.write("kept")
    os.symlink("kept", os.path.join(d, "link"))
    os.link(os.path.join(d, "kept"), os.path.join(d, "hard"))
    os.symlink("not-yet", os.path.join(d, "dangling"))
    os.mkdir(os.path.join(d, "sub"))
    os.symlink("sub", os.path.join(d, "sublink"))
    cases = [
        ("trace and gif, one name", ["--trace", "same", "--gif", "same"]),
        ("gif and png, one name", ["--gif", "same", "--png", "same"]),
        ("a symlink to the dump's file", ["--dump", "kept", "--png", "link"]),
        ("a hard link to the wav's file", ["--wav", "kept", "--gif", "hard"]),
        ("./x and x, not there yet", ["--dump", "./x", "--wav", "x"]),
        ("sub/../y and y", ["--png", "sub/../y", "--dump", "y"]),
        ("an absolute and a relative name", ["--trace", os.path.join(d, "z"), "--png", "z"]),
        ("a dangling link and its target", ["--png", "dangling", "--gif", "not-yet"]),
        ("the folder given through a link", ["--wav", "sub/w", "--dump", "sublink/w"]),
    ]
    for what, args in cases:
        before = listing(d)
        r = run(["--seconds", "1"] + args, d)
        check(f"{what}: status 2", r.returncode == 2, f"got {r.returncode}")
        check(f"{what}: one line on stderr", one_line(r.stderr), repr(r.stderr))
        check(f"{what}: the line says the options name one file",
              "one file" in r.stderr, r.stderr.strip())
        check(f"{what}: nothing written", listing(d) == before, f"{listing(d)}")
        with open(os.path.join(d, "kept"), "rb") as f:
            check(f"{what}: an existing file is untouched", f.read() == b"kept")
    # A device that takes anything may take two outputs.
    r = run(["--seconds", "1", "--png", "/dev/null", "--dump", "/dev/null"], d)
    check("two outputs into /dev/null are fine", r.returncode == 0, r.stderr.strip())


def checked_at_the_start(work):
    """An output that cannot be written fails the run before it starts: the trace (or,
    for the trace itself, the dump) is never written."""
    d = fresh(work, "start")
    os.mkdir(os.path.join(d, "folder"))
    os.mkdir(os.path.join(d, "ro"))
    bad_paths = ["no/such/folder/x", "folder"]
    mounted = mount_tmpfs(os.path.join(d, "ro"), "ro,size=64k")
    if mounted:
        bad_paths.append("ro/x")
    try:
        for option in ["--png", "--dump", "--wav", "--gif", "--trace"]:
            for bad in bad_paths:
                witness = ["--dump", "w.bin"] if option == "--trace" else ["--trace", "w.txt"]
                r = run(["--key", "@5:b", "--seconds", "3"] + witness + [option, bad], d)
                what = f"{option} {bad}"
                check(f"{what}: status 1", r.returncode == 1, f"got {r.returncode}")
                check(f"{what}: one line naming the file",
                      one_line(r.stderr) and f"'{bad}'" in r.stderr, repr(r.stderr))
                w = os.path.join(d, witness[1])
                check(f"{what}: the run did not start", not os.path.exists(w) or
                      (option != "--trace" and os.path.getsize(w) == 0))
                if os.path.exists(w):
                    os.remove(w)
        check("nothing else left in the folder", listing(d) == ["folder", "ro"], f"{listing(d)}")
    finally:
        if mounted:
            subprocess.run(["umount", os.path.join(d, "ro")], check=True)


def full_disk(work):
    """A disk that fills: the file asked for is not there (or keeps what it held), no
    temporary is left, and a trace ends on its last whole line."""
    d = fresh(work, "full")
    if not mount_tmpfs(d, "size=128k"):
        return
    try:
        cases = [
            ("gif", ["--key", "@5:b", "--seconds", "60", "--gif", "x.gif"], "x.gif"),
            ("wav", ["--seconds", "60", "--wav", "x.wav"], "x.wav"),
            ("dump", ["--key", "@5:b", "--polls", "100", "--dump", "x.bin"], "x.bin"),
        ]
        for what, args, name in cases:
            for old in [None, "what it held"]:
                path = os.path.join(d, name)
                if old:
                    with open(path, "w") as f:
                        f.write(old)
                r = run(args, d)
                label = f"{what} on a full disk" + (" over a file" if old else "")
                check(f"{label}: status 1", r.returncode == 1, f"got {r.returncode}")
                check(f"{label}: one line naming the file and the reason",
                      one_line(r.stderr) and f"'{name}'" in r.stderr and "No space" in r.stderr,
                      repr(r.stderr))
                check(f"{label}: no other file is left",
                      listing(d) == ([name] if old else []), f"{listing(d)}")
                if old:
                    with open(path, "rb") as f:
                        check(f"{label}: the file keeps what it held", f.read() == old.encode())
                    os.remove(path)
        keys = [a for i in range(10, 6000) for a in ("--key", f"@{i}:+")]
        r = run(keys + ["--polls", "6000", "--trace", "t.txt"], d)
        check("a trace on a full disk: status 1", r.returncode == 1, f"got {r.returncode}")
        check("a trace on a full disk: one line naming it",
              one_line(r.stderr) and "'t.txt'" in r.stderr, repr(r.stderr))
        ok, detail = whole_trace(os.path.join(d, "t.txt"))
        check("a trace on a full disk ends on its last whole line", ok, detail)
        check("and holds what fitted", os.path.getsize(os.path.join(d, "t.txt")) > 64 * 1024)
    finally:
        subprocess.run(["umount", d], check=True)


def signals(work):
    """SIGINT and SIGTERM during a long run: status 128 plus the signal, none of the files
    that are written whole, no temporary, and the trace so far on whole lines."""
    for sig, status in [(signal.SIGINT, 130), (signal.SIGTERM, 143)]:
        d = fresh(work, f"signal{int(sig)}")
        args = ["--key", "@5:b", "--key", "3:+", "--seconds", "36000", "--gif", "x.gif",
                "--wav", "x.wav", "--png", "x.png", "--dump", "x.bin", "--trace", "t.txt"]
        p = subprocess.Popen([SIM] + args, cwd=d, stderr=subprocess.PIPE, text=True)
        # Until the GIF has frames in it: the run is well under way.
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and p.poll() is None:
            sizes = [os.path.getsize(os.path.join(d, n)) for n in os.listdir(d)]
            if any(s > 100000 for s in sizes):
                break
            time.sleep(0.05)
        p.send_signal(sig)
        try:
            _, err = p.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            _, err = p.communicate()
        name = signal.Signals(sig).name
        check(f"{name}: status {status}", p.returncode == status, f"got {p.returncode}")
        check(f"{name}: nothing on stderr", err == "", repr(err))
        check(f"{name}: only the trace is left", listing(d) == ["t.txt"], f"{listing(d)}")
        if os.path.exists(os.path.join(d, "t.txt")):
            ok, detail = whole_trace(os.path.join(d, "t.txt"))
            check(f"{name}: the trace is on whole lines", ok, detail)
            with open(os.path.join(d, "t.txt")) as f:
                check(f"{name}: the trace holds the run so far", " key +" in f.read())


NOBODY = 65534


def run_limited(args, cwd, nobody=False, limit_files=None):
    """vurn-sim as an unprivileged user when `nobody` (root passes every permission
    check), with at most `limit_files` open files when given (ulimit -n in the child)."""
    command = [SIM] + args
    if limit_files is not None:
        command = ["bash", "-c", f'ulimit -n {limit_files} && exec "$@"', "bash"] + command
    user = NOBODY if nobody and os.geteuid() == 0 else None
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=120,
                          user=user, group=user)


def content(path):
    with open(path, "rb") as f:
        return f.read()


def late_failures(work):
    """What fails at the end of a run is found at its start, and a failed run changes no
    name: another user's file in a sticky folder, a file whose folder takes no new file,
    an output that turns into a folder during the run, and too few file descriptors."""
    d = fresh(work, "late")
    os.chmod(work, 0o755)  # for the unprivileged user
    os.chmod(d, 0o777)
    if os.geteuid() == 0:
        # Another user's file that anyone may write, in a folder anyone may write but
        # only owners may rename over (sticky, as /tmp is): the rename at the end would
        # fail. And a file of ours in a folder we cannot write.
        sticky = os.path.join(d, "sticky")
        os.mkdir(sticky)
        os.chmod(sticky, 0o1777)
        with open(os.path.join(sticky, "x.png"), "w") as f:
            f.write("theirs")
        os.chmod(os.path.join(sticky, "x.png"), 0o666)
        closed = os.path.join(d, "closed")
        os.mkdir(closed)
        with open(os.path.join(closed, "x.png"), "w") as f:
            f.write("ours")
        os.chown(os.path.join(closed, "x.png"), NOBODY, NOBODY)
        os.chmod(closed, 0o755)
        for what, target, folder in [("another user's file in a sticky folder", "sticky/x.png",
                                      "sticky"),
                                     ("our file in a folder we cannot write", "closed/x.png",
                                      "closed")]:
            old = content(os.path.join(d, target))
            for option in ["--png", "--gif"]:
                r = run_limited(["--seconds", "2", "--trace", "w.txt", option, target], d,
                                nobody=True)
                label = f"{option} {what}"
                check(f"{label}: status 1 at the start", r.returncode == 1, f"got {r.returncode}")
                check(f"{label}: one line naming the file and its folder",
                      one_line(r.stderr) and f"'{target}'" in r.stderr
                      and f"folder '{folder}'" in r.stderr, repr(r.stderr))
                check(f"{label}: the run did not start",
                      not os.path.exists(os.path.join(d, "w.txt")), f"{listing(d)}")
                check(f"{label}: the file keeps what it held",
                      content(os.path.join(d, target)) == old)
                check(f"{label}: nothing left beside it", listing(os.path.join(d, folder)) ==
                      ["x.png"], f"{listing(os.path.join(d, folder))}")
                if os.path.exists(os.path.join(d, "w.txt")):
                    os.remove(os.path.join(d, "w.txt"))
        # A log is written where it is: the trace into our file there works.
        r = run_limited(["--polls", "5", "--trace", "closed/x.png"], d, nobody=True)
        check("--trace into our file in a folder we cannot write: status 0", r.returncode == 0,
              r.stderr.strip())
    else:
        print("SKIP: the sticky and closed folder cases need root, to run as another user")

    # An output that becomes a folder while the run goes: no output takes its name.
    with open(os.path.join(d, "a.gif"), "w") as f:
        f.write("old gif")
    p = subprocess.Popen([SIM, "--seconds", "600", "--gif", "a.gif", "--png", "b.png"], cwd=d,
                         stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + 30
    # Both outputs are made ready (their part files there) before the run starts.
    while time.monotonic() < deadline and p.poll() is None and \
            sum(".part-" in n for n in os.listdir(d)) < 2:
        time.sleep(0.01)
    running = p.poll() is None
    os.mkdir(os.path.join(d, "b.png"))
    _, err = p.communicate(timeout=120)
    check("b.png made a folder during the run: the run was still going", running)
    check("b.png made a folder during the run: status 1", p.returncode == 1, f"got {p.returncode}")
    check("b.png made a folder during the run: one line naming it",
          err.count("\n") == 1 and "'b.png'" in err, repr(err))
    check("b.png made a folder during the run: a.gif keeps what it held",
          content(os.path.join(d, "a.gif")) == b"old gif")
    check("b.png made a folder during the run: no part file left",
          not [n for n in os.listdir(d) if ".part-" in n], f"{listing(d)}")
    os.rmdir(os.path.join(d, "b.png"))

    # Too few file descriptors for the GIF: the run never starts, and the old trace is
    # not emptied for it.
    with open(os.path.join(d, "t.txt"), "w") as f:
        f.write("0 0.000000 title 3000\n")
    before = listing(d)
    r = run_limited(["--seconds", "2", "--gif", "g.gif", "--trace", "t.txt"], d, limit_files=4)
    check("ulimit -n 4: status 1", r.returncode == 1, f"got {r.returncode}")
    check("ulimit -n 4: one line", one_line(r.stderr), repr(r.stderr))
    check("ulimit -n 4: the old trace keeps what it held",
          content(os.path.join(d, "t.txt")) == b"0 0.000000 title 3000\n")
    check("ulimit -n 4: no file made or left", listing(d) == before, f"{listing(d)}")


def blocked_in(pid):
    """The system call a process waits in ("openat", "write"), or None while it runs."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
        with open(f"/proc/{pid}/syscall") as f:
            number = f.read().split()[0]
    except (OSError, IndexError):
        return None
    return {"257": "openat", "1": "write"}.get(number) if state == "S" else None


def signals_while_waiting(work):
    """An output that waits on its reader (a FIFO nobody opens, a pipe nobody reads): a
    stop signal still ends the run at once with 128 plus the signal, and leaves no
    temporary file and no name changed."""
    cases = [
        # what, the options (FIFO named "f"), where it waits, the signal
        ("a PNG into a FIFO at the end", ["--seconds", "1", "--png", "f", "--gif", "g.gif"],
         "openat", signal.SIGINT),
        ("a GIF into a FIFO from the start", ["--seconds", "1", "--gif", "f", "--png", "p.png"],
         "openat", signal.SIGTERM),
        ("a trace into a FIFO", ["--seconds", "1", "--trace", "f", "--png", "p.png"],
         "openat", signal.SIGHUP),
        ("a trace into a pipe nobody reads", ["--seconds", "36000", "--trace", "/dev/stdout",
                                              "--png", "p.png"], "write", signal.SIGTERM),
    ]
    for what, args, call, sig in cases:
        d = fresh(work, "waiting" + str(len(os.listdir(work))))
        os.mkfifo(os.path.join(d, "f"))
        for old in ("g.gif", "p.png"):
            with open(os.path.join(d, old), "w") as f:
                f.write("old")
        p = subprocess.Popen([SIM] + args, cwd=d, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and p.poll() is None and blocked_in(p.pid) != call:
            time.sleep(0.02)
        waiting = blocked_in(p.pid)
        sent = time.monotonic()
        p.send_signal(sig)
        try:
            p.wait(timeout=5)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()
        took = time.monotonic() - sent
        name = signal.Signals(sig).name
        check(f"{what}: it waits in {call}", waiting == call, f"waits in {waiting}")
        check(f"{what}: {name} ends it at once with status {128 + sig}",
              p.returncode == 128 + sig and took < 2, f"status {p.returncode} after {took:.1f} s")
        check(f"{what}: no temporary left, no name changed", listing(d) == ["f", "g.gif", "p.png"]
              and all(open(os.path.join(d, n)).read() == "old" for n in ("g.gif", "p.png")),
              f"{listing(d)}")
        p.stdout.close()
        p.stderr.close()


def wav_limit(work):
    """A WAV holds about 13.5 hours at 44.1 kHz: a longer run is refused at the start."""
    d = fresh(work, "wav")
    r = run(["--seconds", "48696", "--wav", "x.wav"], d)
    check("a WAV past its limit: status 2", r.returncode == 2, f"got {r.returncode}")
    check("a WAV past its limit: one line naming the limit",
          one_line(r.stderr) and "48695 seconds" in r.stderr, repr(r.stderr))
    check("a WAV past its limit: no file", listing(d) == [], f"{listing(d)}")


def main():
    with tempfile.TemporaryDirectory() as work:
        one_file_twice(work)
        checked_at_the_start(work)
        full_disk(work)
        signals(work)
        late_failures(work)
        signals_while_waiting(work)
        wav_limit(work)
    print(f"sim_outputs: {checks.passes} passed, {len(checks.failures)} failed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
