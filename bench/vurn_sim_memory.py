#!/usr/bin/env python3
"""Peak resident set of vurn-sim over a day of Kid-Secure typing, against the same run with
no key: the show must not hold on to what each key leaves behind, and the script of keys
itself must stay small.

usage: vurn_sim_memory.py PATH-TO-vurn-sim [--seconds S] [--every S]

Both runs are `vurn-sim --kid-secure --seconds S`; the typing run adds a key every
`--every` seconds of show time (`--key 2.0:b --key 4.0:c ...`, letters and digits in
turn), as a script on the command line. The peak is GNU time's (`/usr/bin/time -f %M`):
a child forked from Python would count Python's own pages until it runs vurn-sim."""

import argparse
import os
import subprocess
import sys
import time

TIME = "/usr/bin/time"
TARGET_KIB = 1024  # the typing run's peak may be at most this much above no key's


def peak_rss_kib(command):
    started = time.monotonic()
    done = subprocess.run([TIME, "-f", "%M", *command], stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"vurn_sim_memory: {command[0]} ended with status {done.returncode}: "
                 f"{done.stderr.strip()[-200:]}")
    return int(done.stderr.split()[-1]), time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("sim")
    parser.add_argument("--seconds", type=float, default=24000)
    parser.add_argument("--every", type=float, default=2.0)
    args = parser.parse_args()
    if not os.access(TIME, os.X_OK):
        sys.exit(f"vurn_sim_memory: needs GNU time at {TIME} (Debian's package time)")

    run = [args.sim, "--kid-secure", "--seconds", f"{args.seconds:g}"]
    names = "abcdefghijklmnopqrstuvwxyz0123456789"
    script = []
    t, i = args.every, 0
    while t < args.seconds:
        script += ["--key", f"{t:.1f}:{names[i % len(names)]}"]
        t += args.every
        i += 1

    quiet, quiet_wall = peak_rss_kib(run)
    typing, typing_wall = peak_rss_kib(run + script)
    print(f"vurn-sim --kid-secure --seconds {args.seconds:g}: no key: peak RSS {quiet} KiB "
          f"({quiet_wall:.1f} s)")
    print(f"  {i} keys, one every {args.every:g} s: peak RSS {typing} KiB ({typing_wall:.1f} s)")
    more = typing - quiet
    verdict = "met" if more <= TARGET_KIB else "NOT met"
    print(f"  the keys add {more} KiB (target at most {TARGET_KIB} KiB: {verdict})")


if __name__ == "__main__":
    main()
