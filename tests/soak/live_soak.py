#!/usr/bin/env python3
"""The real game in a private X server (Xvfb), played without pause for a
while: tile moves, the About box opened and closed, the pointer sweeping over
the board and hovering on both push buttons. Its resident memory is read
every second and must not grow beyond noise from the second minute to the
last; its CPU is read every second too, and measured, pointer still and
pointer moving, at the start and at the end, to be compared with the figures
of scripts/bench.

  live_soak.py GAME_DIR [--minutes M]

Prints its figures; exit status 0 when the memory stayed flat and the game
played and quit as it should, 1 when not, 2 on a failure.
"""

import argparse
import os
import statistics
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "perf"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import measure  # noqa: E402
import xtool  # noqa: E402

# Growth of the resident memory, from the second minute's median to the last
# minute's, that still counts as noise.
RSS_NOISE_KIB = 512
# The longest CPU window at the start and at the end; a short soak takes
# shorter ones.
WINDOW_S = 10.0
# Pointer moves a second while the pointer sweeps: a slow mouse's rate.
POINTER_RATE_HZ = 100


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise measure.Failure("no VmRSS")


class Sampler(threading.Thread):
    """Reads the game's resident memory and CPU share once a second."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid = pid
        self.samples = []  # (seconds since start, RSS KiB, % of a core over the last second)
        self.stopping = threading.Event()

    def run(self):
        start = time.monotonic()
        last_cpu, last = measure.process_cpu_ns(self.pid), start
        while not self.stopping.wait(1.0):
            try:
                cpu, now = measure.process_cpu_ns(self.pid), time.monotonic()
                rss = resident_kib(self.pid)
            except (OSError, measure.Failure):
                return
            self.samples.append((now - start, rss, 100.0 * (cpu - last_cpu) / ((now - last) * 1e9)))
            last_cpu, last = cpu, now


class Player:
    """Plays the game in cycles of about twelve seconds."""

    def __init__(self, game):
        self.game = game
        self.moves = 0
        self.about_boxes = 0
        self.hovers = 0
        self.tile_in_extra_cell = True

    def move_tile(self):
        source, target = ((measure.EXTRA_CELL, measure.HOLE_CELL) if self.tile_in_extra_cell
                          else (measure.HOLE_CELL, measure.EXTRA_CELL))
        face_corner = (target[0] + 36, target[1] + 36)
        self.game.click((source[0] + 20, source[1] + 20))
        if self.game.wait_for_pixel(face_corner, lambda value: value != 0, 2) is None:
            raise measure.Failure(f"move {self.moves + 1} was not shown within 2 s")
        self.tile_in_extra_cell = not self.tile_in_extra_cell
        self.moves += 1
        time.sleep(0.1)

    def sweep(self, seconds):
        start = time.monotonic()
        while (elapsed := time.monotonic() - start) < seconds:
            self.game.move(measure.sweep(elapsed))
            time.sleep(1.0 / POINTER_RATE_HZ)

    def hover(self, point, seconds):
        self.game.move(point)
        time.sleep(seconds)
        self.hovers += 1

    def about_box(self):
        self.game.click(measure.ABOUT_BUTTON)
        time.sleep(0.3)
        self.game.move(measure.INSIDE_ABOUT_BOX)
        time.sleep(0.2)
        self.game.click(measure.OK_BUTTON)
        time.sleep(0.1)
        self.game.move(measure.ON_A_TILE)
        time.sleep(0.2)
        self.about_boxes += 1

    def cycle(self):
        self.sweep(3.0)
        for _ in range(10):
            self.move_tile()
        self.hover(measure.ABOUT_BUTTON, 0.5)
        self.hover(measure.QUIT_BUTTON, 0.5)
        self.game.move(measure.ON_A_TILE)
        time.sleep(0.2)
        self.about_box()


def cpu_windows(game, seconds):
    """CPU share of one core with the pointer still, then moving, seconds each."""
    game.move(measure.ON_A_TILE)
    time.sleep(1.0)
    still = measure.share_of_core(game, seconds)[0]
    moving = measure.share_of_core(game, seconds, lambda t: game.move(measure.sweep(t)),
                                   POINTER_RATE_HZ)[0]
    game.move(measure.ON_A_TILE)
    return still, moving


def minute_median(samples, minute):
    values = [rss for t, rss, _ in samples if minute * 60 <= t < (minute + 1) * 60]
    return statistics.median(values) if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game_dir")
    parser.add_argument("--minutes", type=float, default=10.0)
    options = parser.parse_args()
    game_dir = os.path.abspath(options.game_dir)
    window_s = max(1.0, min(WINDOW_S, options.minutes * 60 / 6))

    xvfb = measure.Xvfb()
    display = None
    output = tempfile.TemporaryFile()
    try:
        display = xtool.Display()
        game = measure.Game(game_dir, display, output, sound=True)
        try:
            start_cpu = cpu_windows(game, window_s)
            sampler = Sampler(game.pid)
            sampler.start()
            player = Player(game)
            started = time.monotonic()
            while time.monotonic() - started < options.minutes * 60:
                player.cycle()
            played_s = time.monotonic() - started
            sampler.stopping.set()
            sampler.join()
            end_cpu = cpu_windows(game, window_s)
            peak = measure.peak_rss_kib(game.pid)
        except BaseException:
            game.kill()
            raise
        code = game.quit()
    except measure.Failure as failure:
        print(f"live soak: {failure}", file=sys.stderr)
        return 2
    finally:
        if display is not None:
            display.close()
        xvfb.stop()

    samples = sampler.samples
    minutes = int(played_s // 60)
    second_minute = minute_median(samples, 1 if minutes > 1 else 0)
    last_minute = minute_median(samples, max(minutes - 1, 0))
    rss = [value for _, value, _ in samples]
    cpu = [share for _, _, share in samples]
    growth = last_minute - second_minute
    print(f"Live soak under Xvfb: {played_s / 60:.1f} min of play, {player.moves} moves, "
          f"{player.about_boxes} About boxes, {player.hovers} button hovers, "
          f"{len(samples)} samples, exit code {code}")
    print(f"  resident memory: median {statistics.median(rss) / 1024:.2f} MiB, "
          f"min {min(rss) / 1024:.2f}, max {max(rss) / 1024:.2f}, peak (VmHWM) {peak / 1024:.2f}")
    print(f"  resident memory, median of minute 2: {second_minute / 1024:.2f} MiB, "
          f"of the last minute: {last_minute / 1024:.2f} MiB, growth {growth:+.0f} KiB "
          f"(noise allowed {RSS_NOISE_KIB} KiB)")
    print(f"  CPU while playing, per second: median {statistics.median(cpu):.2f} % of a core, "
          f"90th percentile {statistics.quantiles(cpu, n=10)[-1]:.2f}, max {max(cpu):.2f}")
    print(f"  CPU pointer still {window_s:g} s: {start_cpu[0]:.3f} % at the start, "
          f"{end_cpu[0]:.3f} % at the end (scripts/bench measures it beside its peer)")
    print(f"  CPU pointer moving {window_s:g} s at {POINTER_RATE_HZ} Hz: {start_cpu[1]:.2f} % "
          f"at the start, {end_cpu[1]:.2f} % at the end")
    flat = growth <= RSS_NOISE_KIB
    print("PASS" if flat and code == 0 else "FAIL")
    return 0 if flat and code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
