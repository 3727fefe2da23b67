#!/usr/bin/env python3
"""What the real program, vurn, costs on Wayland: a headless sway (wlroots' headless
backend, pixman rendering, a 1024x768 output), vurn on it through SDL's Wayland driver
with Mesa's software GL, no GPU.

  load   CPU seconds per wall second of the whole vurn process, on the title, with
         phase D held, and in random mode

usage: vurn_sway.py PATH-TO-vurn [--cpu-seconds S]

Sway refuses to run as root: run as root, sway, vurn and wtype run as an unprivileged
system user (vurn-test, created if missing), vurn copied to a folder that user owns.
"""

import argparse
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

USER = "vurn-test"


def as_user_args():
    if os.getuid() != 0:
        return []
    return ["setpriv", f"--reuid={USER}", f"--regid={USER}", "--clear-groups", "--"]


def ensure_user():
    if os.getuid() != 0:
        return
    try:
        pwd.getpwnam(USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", USER], check=False)
        pwd.getpwnam(USER)


def cpu_seconds(pid):
    """utime + stime of a process and the processes under it (vurn's show runs under
    a watching parent), in seconds."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        total = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/children") as f:
                total += sum(cpu_seconds(int(child)) for child in f.read().split())
    except FileNotFoundError:
        return 0.0
    return total


def load(pid, seconds):
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_seconds(pid) - c0) / (time.monotonic() - t0)


def wait_for(what, timeout=30.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if what():
            return True
        time.sleep(0.05)
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("vurn")
    parser.add_argument("--cpu-seconds", type=float, default=20.0)
    args = parser.parse_args()
    if shutil.which("sway") is None or shutil.which("wtype") is None:
        print("skipped: needs sway and wtype")
        return 0
    ensure_user()
    work = tempfile.mkdtemp()
    processes = []
    try:
        os.chmod(work, 0o755)
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        vurn = os.path.join(work, "vurn")
        shutil.copy(args.vurn, vurn)
        config = os.path.join(work, "sway.config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution 1024x768\n")
        if os.getuid() == 0:
            for path in (work, runtime, vurn, config):
                shutil.chown(path, USER)
        env = {"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": runtime, "WLR_BACKENDS": "headless",
               "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"}
        sway = subprocess.Popen(as_user_args() + ["sway", "-c", config], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(sway)
        if not wait_for(lambda: any(n.startswith("wayland-") and not n.endswith(".lock")
                                    for n in os.listdir(runtime))):
            raise RuntimeError("sway did not start")
        socket = next(n for n in os.listdir(runtime) if n.startswith("wayland-") and not n.endswith(".lock"))
        env = dict(env, WAYLAND_DISPLAY=socket, SDL_AUDIODRIVER="dummy",
                   DBUS_SESSION_BUS_ADDRESS=f"unix:path={work}/no-bus")
        keyboard = subprocess.Popen(as_user_args() + ["wtype", "-s", "3600000"], env=env)
        processes.append(keyboard)
        trace = os.path.join(work, "trace.txt")
        show = subprocess.Popen(as_user_args() + [vurn, "--trace", trace], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(show)

        def traced(event):
            try:
                with open(trace) as f:
                    return any(line.split(" ", 2)[2].strip() == event for line in f)
            except (OSError, IndexError):
                return False

        if not wait_for(lambda: traced("title 3000")):
            raise RuntimeError("vurn did not start")
        time.sleep(1.0)  # past the start-up
        print(f"title:         {100 * load(show.pid, args.cpu_seconds):5.1f}% of one core")
        subprocess.run(as_user_args() + ["wtype", "d"], env=env, check=True)
        if not wait_for(lambda: traced("phase D")):
            raise RuntimeError("phase D did not start")
        print(f"phase D held:  {100 * load(show.pid, args.cpu_seconds):5.1f}% of one core")
        subprocess.run(as_user_args() + ["wtype", "z"], env=env, check=True)
        if not wait_for(lambda: traced("scheduler")):
            raise RuntimeError("random mode did not start")
        print(f"random mode:   {100 * load(show.pid, args.cpu_seconds):5.1f}% of one core")
    finally:
        for p in reversed(processes):
            p.terminate()
        for p in processes:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
