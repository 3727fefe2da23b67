#!/usr/bin/env python3
"""Runs vurn-sim over a fixed set of runs and compares every output byte for byte with
the hashes kept beside it, so a change that was meant to leave the show alone cannot move
a pixel, a tone or a trace line unnoticed.

usage: sim_reference.py VURN_SIM RUNS REFERENCE          compare (status 1 on a difference)
       sim_reference.py VURN_SIM RUNS REFERENCE --write  record the outputs of VURN_SIM

Traces are hashed in chunks of lines, so a difference names the first lines that moved
and shows them as this build writes them."""
import concurrent.futures
import hashlib
import os
import shlex
import subprocess
import sys
import tempfile

CHUNK = 50  # trace lines per hash


def read_runs(path):
    runs = []
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                name, *args = shlex.split(line)
                runs.append((name, args))
    return runs


def sha(data):
    return hashlib.sha256(data).hexdigest()


def run_one(sim, name, args, top):
    """Returns ({key: hash}, {key: text to show on a difference}, error or None)."""
    out = os.path.join(top, name)
    os.mkdir(out)
    argv = [sim] + [a.replace("OUT", out) for a in args]
    done = subprocess.run(argv, capture_output=True, timeout=600)
    hashes, shown = {}, {}
    hashes["status"] = str(done.returncode)
    if done.returncode != 0:
        return hashes, shown, done.stderr.decode(errors="replace").strip()
    for file in sorted(os.listdir(out)):
        data = open(os.path.join(out, file), "rb").read()
        hashes[file] = "%d %s" % (len(data), sha(data))
        if file == "trace":
            lines = data.decode().splitlines(keepends=True)
            for first in range(0, len(lines), CHUNK):
                chunk = lines[first:first + CHUNK]
                key = "trace@%d" % (first + 1)
                hashes[key] = sha("".join(chunk).encode())
                shown[key] = "".join(chunk[:20])
    return hashes, shown, None


def main():
    if len(sys.argv) not in (4, 5) or (len(sys.argv) == 5 and sys.argv[4] != "--write"):
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    sim, runs_file, reference = sys.argv[1:4]
    write = len(sys.argv) == 5
    runs = read_runs(runs_file)
    with tempfile.TemporaryDirectory() as top:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            results = list(pool.map(lambda r: run_one(sim, r[0], r[1], top), runs))
    if write:
        with open(reference, "w") as f:
            for (name, _), (hashes, _, error) in zip(runs, results):
                if error:
                    print("%s: %s" % (name, error), file=sys.stderr)
                    return 1
                for key, value in hashes.items():
                    f.write("%s %s %s\n" % (name, key, value))
        print("sim_reference: wrote %s for %d runs" % (reference, len(runs)))
        return 0

    expected = {}
    with open(reference) as f:
        for line in f:
            name, key, value = line.rstrip("\n").split(" ", 2)
            expected.setdefault(name, {})[key] = value
    failures = 0
    for (name, args), (hashes, shown, error) in zip(runs, results):
        want = expected.get(name)
        if want is None:
            print("FAIL %s: no reference recorded for this run" % name)
            failures += 1
            continue
        differs = [k for k in list(want) + [k for k in hashes if k not in want]
                   if want.get(k) != hashes.get(k)]
        if not differs:
            continue
        failures += 1
        print("FAIL %s: vurn-sim %s" % (name, " ".join(shlex.quote(a) for a in args)))
        if error:
            print("  it failed: %s" % error)
        for key in differs:
            if key.startswith("trace@"):
                continue
            print("  %s: expected %s, got %s" % (key, want.get(key, "nothing"),
                                                 hashes.get(key, "nothing")))
        chunks = [k for k in differs if k.startswith("trace@")]
        if chunks:
            first = min(chunks, key=lambda k: int(k[6:]))
            print("  the trace first differs in the %d lines from line %s; this build wrote:"
                  % (CHUNK, first[6:]))
            print("    " + shown.get(first, "(nothing)\n").replace("\n", "\n    ").rstrip())
    print("sim_reference: %d runs, %d differ" % (len(runs), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
