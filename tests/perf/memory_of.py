#!/usr/bin/env python3
"""Prints the resident peak (VmHWM) and the proportional share (Pss) of a
process, in MiB: "PEAK PSS".

  memory_of.py PID
"""

import sys


def kib_of(path, key):
    with open(path) as lines:
        return next(int(line.split()[1]) for line in lines if line.startswith(key + ":"))


def main():
    pid = sys.argv[1]
    peak = kib_of(f"/proc/{pid}/status", "VmHWM")
    pss = kib_of(f"/proc/{pid}/smaps_rollup", "Pss")
    print("%.1f %.1f" % (peak / 1024, pss / 1024))


if __name__ == "__main__":
    main()
