"""The integration tests' scaffold, shared by the tests and the benchmarks (bench/):

  checks   counted checks, one line each
  xprobe   X servers and window managers to run vurn in, the screen's pixels, the
           show's trace as it is written, and the show process's CPU and memory
  xorg     a private Xorg with the dummy driver's monitors (xorg-dummy.conf)

A script finds it with
  sys.path.insert(0, <the tests' integration/lib folder>); from vurntest import ...
"""
