"""Counted checks: each prints one line, "ok   WHAT" or "FAIL WHAT (DETAIL)"; the
failed ones are kept in `failures` for the script's verdict."""

failures = []
passes = 0


def check(what, ok, detail=""):
    """Counts `ok` as a pass or a failure, says which, and returns it."""
    global passes
    print(("ok   " if ok else "FAIL ") + what + (f" ({detail})" if detail else ""), flush=True)
    if ok:
        passes += 1
    else:
        failures.append(what)
    return bool(ok)
