#!/usr/bin/env python3
"""Measures the peer, Debian's GTK sliding puzzle (sgt-fifteen, of
sgt-puzzles), in a private X server, the way measure.py measures the game:
exec to window mapped (median of N starts), CPU with the pointer still, CPU
while the pointer moves over its window at 100 and 300 moves a second, the
CPU of one move made by a click (less the CPU at rest), the time from a
click's release to its slide's first frame (a click alone, and after a burst
of pointer motions), and peak resident memory. The figures of one machine and one run hold only beside the game's
of the same run: scripts/bench prints them side by side, with the ratios.

  peer.py [--runs N] [--seconds S] [--json-out FILE]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
import measure  # noqa: E402
import xtool  # noqa: E402

COMMAND = "/usr/games/sgt-fifteen"
WINDOW_NAME = "Fifteen"
# A 4 x 4 board with the gap at the bottom right, far from solved, so that
# no move completes it (which would flash).
BOARD = "4x4:2,1,4,3,6,5,8,7,10,9,12,11,13,14,15,0"
# Its window at the default size: a menu bar, then a border of half a tile
# around the tiles of 48 pixels. The last row's two right cells: tile 15 and
# the gap, which a click on either moves 15 between.
TILE = 48
GRID_ORIGIN = (TILE // 2, 24 + TILE // 2)
LAST_ROW_CELLS = [(2, 3), (3, 3)]


class Peer:
    """One run of the peer, its window found; what measure.share_of_core needs."""

    def __init__(self, display):
        self.display = display
        display.watch_maps()
        self.started_ns = time.monotonic_ns()
        self.process = subprocess.Popen([COMMAND, BOARD], stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mapped = display.wait_for_map(WINDOW_NAME, 10)
        if mapped is None:
            self.kill()
            raise measure.Failure("the peer's window was not mapped within 10 s")
        self.window, self.mapped_ns = mapped
        self.size = display.size(self.window)

    @property
    def pid(self):
        return self.process.pid

    def move_to(self, x, y):
        origin = self.display.origin(self.window)
        self.display.move_pointer(origin[0] + x, origin[1] + y)

    def root_point(self, x, y):
        origin = self.display.origin(self.window)
        return origin[0] + x, origin[1] + y

    def release_to_change(self, release):
        """Ms from release() to the first change of the gap's middle, the
        slide's first frame (both of the last row's cells, one of which is
        the gap)."""
        points = [self.cell(*cell) for cell in LAST_ROW_CELLS]
        before = [self.display.pixel(self.window, *point) for point in points]
        release()
        released = time.monotonic_ns()
        deadline = time.monotonic() + 2
        while time.monotonic() < deadline:
            if [self.display.pixel(self.window, *point) for point in points] != before:
                return (time.monotonic_ns() - released) / 1e6
        raise measure.Failure("the peer's move was not shown within 2 s")

    def move(self, point):
        """measure.sweep's screen point, scaled onto the peer's window."""
        self.move_to(point[0] * self.size[0] // 640, point[1] * self.size[1] // 480)

    def cell(self, column, row):
        return (GRID_ORIGIN[0] + column * TILE + TILE // 2, GRID_ORIGIN[1] + row * TILE + TILE // 2)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def measure_peer(display, runs, seconds):
    results = {}
    mapped = []
    for _ in range(runs):
        display.move_pointer(5, 1020)
        peer = Peer(display)
        mapped.append((peer.mapped_ns - peer.started_ns) / 1e6)
        time.sleep(0.5)
        peer.kill()
    results["mapped"] = statistics.median(mapped)

    display.move_pointer(5, 1020)
    peer = Peer(display)
    try:
        settle = 1.0
        peer.move_to(*peer.cell(0, 0))
        time.sleep(settle)
        results["idle_main"] = measure.share_of_core(peer, seconds)[0]
        for rate in measure.POINTER_RATE_LIMITS:
            results[f"moving_{rate}"] = measure.share_of_core(
                peer, seconds, lambda t: peer.move(measure.sweep(t)), rate)[0]
            peer.move_to(*peer.cell(0, 0))
            time.sleep(settle)
        moves = 20
        idle_rate = results["idle_main"] / 100.0
        latencies = []
        start_cpu, start = measure.process_cpu_ns(peer.pid), time.monotonic()
        for i in range(moves):
            # Tile 15 sits left of the gap, then in it: each click moves it.
            peer.move_to(*peer.cell(*LAST_ROW_CELLS[i % 2]))
            time.sleep(0.05)
            display.button(True)
            time.sleep(0.05)
            latencies.append(peer.release_to_change(lambda: display.button(False)))
            # Past its slide's animation.
            time.sleep(0.4)
        spent = (measure.process_cpu_ns(peer.pid) - start_cpu) / 1e9
        spent -= idle_rate * (time.monotonic() - start)
        results["cpu_per_move"] = 1000.0 * spent / moves
        results["release_to_shown"] = statistics.median(latencies)
        latencies = []
        for i in range(moves):
            x, y = peer.cell(*LAST_ROW_CELLS[i % 2])
            peer.move_to(x, y)
            time.sleep(0.3)
            latencies.append(peer.release_to_change(
                lambda: measure.motions_then_click(display, peer.root_point(x, y))))
            time.sleep(0.4)
        results["motions_click_to_shown"] = statistics.median(latencies)
        results["peak_rss"] = measure.peak_rss_kib(peer.pid) / 1024.0
    finally:
        peer.kill()
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--json-out")
    options = parser.parse_args()
    if not os.access(COMMAND, os.X_OK):
        print(f"peer: no {COMMAND} (package sgt-puzzles)", file=sys.stderr)
        return 2
    xvfb = measure.Xvfb()
    display = None
    try:
        display = xtool.Display()
        results = measure_peer(display, options.runs, options.seconds)
    except measure.Failure as failure:
        print(f"peer: {failure}", file=sys.stderr)
        return 2
    finally:
        if display is not None:
            display.close()
        xvfb.stop()
    if options.json_out:
        with open(options.json_out, "w") as out:
            json.dump({"results": results}, out)
    for key, value in results.items():
        print(f"{key}: {measure.number(value)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
