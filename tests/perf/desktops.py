#!/usr/bin/env python3
"""Measures the running game on a desktop whose input goes in through an X
server (the Xvfb in DISPLAY, under Weston or bare): CPU share of one core at
rest with the pointer still over the board, and while the pointer sweeps the
board at RATE moves a second, each over SECONDS, then the peak resident
memory. Prints one line: "REST_PERCENT MOTION_PERCENT PEAK_MIB".

As a command: desktops.py PID SCALE X Y [--seconds S] [--rate HZ] [--enter-from X]
where the game's screen is drawn at SCALE with its top-left corner at X Y
of the X server's screen.
"""

import argparse
import math
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xtool  # noqa: E402


def cpu_ns(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])  # utime + stime
    return ticks * 1e9 / os.sysconf("SC_CLK_TCK")


def share(pid, seconds, during=None, rate=None):
    start_cpu, start = cpu_ns(pid), time.monotonic()
    if during is None:
        time.sleep(seconds)
    else:
        next_at = start
        while time.monotonic() - start < seconds:
            during(time.monotonic() - start)
            next_at += 1.0 / rate
            pause = next_at - time.monotonic()
            if pause > 0:
                time.sleep(pause)
    return 100.0 * (cpu_ns(pid) - start_cpu) / ((time.monotonic() - start) * 1e9)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pid", type=int)
    parser.add_argument("scale", type=int)
    parser.add_argument("x", type=int)
    parser.add_argument("y", type=int)
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--rate", type=float, default=160.0)
    # A nested mutter takes the pointer's place only from its entering the
    # output's window: each move then comes in from this column beside it.
    parser.add_argument("--enter-from", type=int)
    options = parser.parse_args()
    display = xtool.Display()
    move_pointer = display.move_pointer
    if options.enter_from is not None:
        def move_pointer(x, y):
            display.move_pointer(options.enter_from, 8)
            display.move_pointer(x, y)

    def to_screen(x, y):
        return (options.x + x * options.scale + options.scale // 2,
                options.y + y * options.scale + options.scale // 2)

    def sweep(elapsed):
        x = 20 + 280 * (0.5 - 0.5 * math.cos(2 * math.pi * elapsed / 2.0))
        y = 20 + 400 * (0.5 - 0.5 * math.cos(2 * math.pi * elapsed / 3.3))
        move_pointer(*to_screen(int(x), int(y)))

    move_pointer(*to_screen(150, 150))
    time.sleep(1.0)
    rest = share(options.pid, options.seconds)
    motion = share(options.pid, options.seconds, sweep, options.rate)
    with open(f"/proc/{options.pid}/status") as status:
        peak = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
    print("%.2f %.1f %.1f" % (rest, motion, peak / 1024))


if __name__ == "__main__":
    main()
