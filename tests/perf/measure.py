#!/usr/bin/env python3
"""Measures the real game in a private X server (Xvfb) and prints one table of
medians, together with the medians of a Google Benchmark JSON report; what
each figure is held to, as a ratio to the peer's (peer.py), is compare.py's.

  measure.py GAME_DIR [--bench-json FILE] [--runs N] [--seconds S] [--json-out FILE]

What it measures:
  - exec to window mapped (median of N starts) and to the first frame shown,
    and exec to window mapped for the first start on a fresh X server;
  - CPU with the pointer still for S seconds: in the main loop, with a push
    button highlighted, with the About box open, and while a release is
    awaited (the left button held on a tile);
  - CPU while the pointer moves for S seconds over the board and the buttons,
    at 100 and at 300 moves a second;
  - release to the move shown in the window, and the CPU of one move;
  - peak resident memory, the window at scale 2 and, in a short game on a
    1024 x 768 screen of its own, at scale 1.
CPU is the time all threads of the game spent on a processor
(/proc/PID/task/*/schedstat, in nanoseconds), as a share of one core.
Everything is measured twice: with a sound output (SDL's dummy audio driver,
whose thread wakes as a real device's does), and without one (the start-up
prompt answered P through a pipe: PC-speaker mode with no audio thread).
With --json-out the figures are also written to FILE, for scripts/bench.
Exit status: 0 when measured, 2 on a failure.
"""

import argparse
import ctypes
import json
import math
import os
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xtool  # noqa: E402

SCREEN_WIDTH, SCREEN_HEIGHT = 640, 480
# Screen points of the game: a tile away from the hole, the two push buttons,
# a spot inside the About box away from its OK button, the OK button.
ON_A_TILE = (150, 150)
QUIT_BUTTON = (495, 430)
ABOUT_BUTTON = (495, 370)
INSIDE_ABOUT_BOX = (200, 150)
OK_BUTTON = (280, 290)
# Tile 88 starts in the extra cell, the hole on its left: clicks on it move it
# back and forth between these two cells.
EXTRA_CELL = (330, 410)
HOLE_CELL = (290, 410)
# Pointer moves a second, a slow mouse's report rate and a fast one's, with
# the ratio to the peer's CPU share that each is held to.
POINTER_RATE_LIMITS = {100: 0.8, 300: 1.5}


def motions_then_click(display, root_point):
    """A burst of 40 pointer motions about ROOT_POINT, then a press and its
    release, all in the connection at once, as a quick hand gives them."""
    x, y = root_point
    for i in range(40):
        xtool._fake_motion(display.handle, -1, x + i % 4, y + i % 3, 0)
    xtool._fake_button(display.handle, 1, 1, 0)
    xtool._fake_button(display.handle, 1, 0, 0)
    display.sync()


class Failure(Exception):
    pass


LIBC = ctypes.CDLL(None, use_errno=True)


def process_cpu_ns(pid):
    """CPU time of the whole process from its CPU-time clock, which, unlike
    the sum over /proc/PID/task, keeps the time of threads that have ended
    (SDL's audio thread ends whenever the output rests)."""
    clock = ctypes.c_int()
    if LIBC.clock_getcpuclockid(pid, ctypes.byref(clock)) != 0:
        raise Failure(f"no CPU clock for the game: {os.strerror(ctypes.get_errno())}")
    try:
        return time.clock_gettime_ns(clock.value)
    except OSError as error:
        raise Failure(f"the game is gone: {error}") from error


def thread_cpu_ns(pid):
    """CPU time of each thread now running, with whether it is SDL's audio
    thread: {tid: (ns, is_audio)}."""
    threads = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError as error:
        raise Failure(f"the game is gone: {error}") from error
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                spent = int(stat.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                is_audio = comm.read().startswith("SDLAudio")
        except (OSError, ValueError, IndexError):
            continue  # a thread that has just ended
        threads[task] = (spent, is_audio)
    return threads


def cpu_ns(pid):
    """The whole process's CPU time, and the threads' own."""
    return process_cpu_ns(pid), thread_cpu_ns(pid)


def cpu_spent_ns(begin, end):
    """CPU time between two cpu_ns readings: of the whole process, and of
    SDL's audio threads, counted as what the threads that are not audio
    threads and ran throughout did not spend, so that an audio thread which
    ended in between still counts. The readings are a few microseconds
    apart, so a share of nothing is kept from going below zero."""
    total = end[0] - begin[0]
    others = sum(end[1][tid][0] - spent for tid, (spent, is_audio) in begin[1].items()
                 if not is_audio and tid in end[1])
    return total, max(0, total - others)


def peak_rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise Failure("no VmHWM")


def private_x_displays():
    """The first and last display number the tests' own X servers take (see
    tests/private_x_displays)."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "private_x_displays")
    with open(path) as listing:
        first, last = next(line for line in listing if not line.startswith("#")).split()
    return int(first), int(last)


def lock_holder(number):
    try:
        with open(f"/tmp/.X{number}-lock") as lock:
            return int(lock.read().strip() or 0)
    except (OSError, ValueError):
        return 0


class Xvfb:
    """A private X server, named by DISPLAY from now on. Its 1280 x 1024 screen
    puts the game's window at scale 2; 1024 x 768 puts it at scale 1.

    Its number is the first one of private_x_displays() no other server
    holds, as tests/e2e/lib.sh picks it: the server takes the lock file, and
    one that finds the number taken ends and the next is tried."""

    START_BOUND_S = 10
    # What it says when another server has the number, or another user's
    # stale lock keeps it from us; any other reason to end is a fault.
    NUMBER_TAKEN = ("already active", "Cannot establish any listening sockets",
                    "Could not create server lock file")

    def __init__(self, screen="1280x1024x24"):
        first, last = private_x_displays()
        for number in range(first, last + 1):
            holder = lock_holder(number)
            if holder and os.path.isdir(f"/proc/{holder}"):
                continue
            if self._start(number, screen):
                os.environ["DISPLAY"] = f":{number}"
                return
        raise Failure(f"Xvfb did not start: every display number from {first} to {last} is taken")

    def _start(self, number, screen):
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["Xvfb", f":{number}", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
            stdout=self.log, stderr=self.log)
        deadline = time.monotonic() + self.START_BOUND_S
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                self.log.seek(0)
                said = self.log.read().decode(errors="replace")
                if any(taken in said for taken in self.NUMBER_TAKEN):
                    return False
                raise Failure(f"Xvfb did not start: {said}")
            # Its lock names it, or the answer could be another server's.
            if lock_holder(number) == self.process.pid and self._answers(number):
                return True
            time.sleep(0.05)
        self.stop()
        raise Failure(f"Xvfb did not answer on :{number} within {self.START_BOUND_S} s")

    @staticmethod
    def _answers(number):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as client:
            try:
                client.connect(f"/tmp/.X11-unix/X{number}")
            except OSError:
                return False
        return True

    def stop(self):
        self.process.terminate()
        self.process.wait()


class Game:
    """One run of the game in its folder, with its window found."""

    def __init__(self, game_dir, display, output, sound):
        self.display = display
        display.watch_maps()
        environment = dict(os.environ, SDL_AUDIODRIVER="dummy" if sound else "no-such-driver")
        self.started_ns = time.monotonic_ns()
        self.process = subprocess.Popen(["./pulvaneta"], cwd=game_dir, env=environment,
                                        stdin=subprocess.DEVNULL if sound else subprocess.PIPE,
                                        stdout=output, stderr=subprocess.DEVNULL)
        if not sound:
            # The answer waits in the pipe when the prompt comes; the pipe
            # stays open, as a terminal would.
            self.process.stdin.write(b"p")
            self.process.stdin.flush()
        mapped = display.wait_for_map("Pulvaneta", 10)
        if mapped is None:
            self.kill()
            raise Failure("the game's window was not mapped within 10 s")
        self.window, self.mapped_ns = mapped
        size = display.size(self.window)
        self.scale = max(1, min(size[0] // SCREEN_WIDTH, size[1] // SCREEN_HEIGHT))
        self.offset = ((size[0] - SCREEN_WIDTH * self.scale) // 2,
                       (size[1] - SCREEN_HEIGHT * self.scale) // 2)

    @property
    def pid(self):
        return self.process.pid

    def window_point(self, point):
        """The middle of screen pixel point's block in the window."""
        return (self.offset[0] + point[0] * self.scale + self.scale // 2,
                self.offset[1] + point[1] * self.scale + self.scale // 2)

    def root_point(self, point):
        origin = self.display.origin(self.window)
        x, y = self.window_point(point)
        return origin[0] + x, origin[1] + y

    def move(self, point):
        origin = self.display.origin(self.window)
        x, y = self.window_point(point)
        self.display.move_pointer(origin[0] + x, origin[1] + y)

    def pixel(self, point):
        x, y = self.window_point(point)
        return self.display.pixel(self.window, x, y)

    def wait_for_pixel(self, point, test, timeout_s):
        """Polls a pixel until test holds; gives the monotonic ns it did, or None."""
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            value = self.pixel(point)
            if value is not None and test(value):
                return time.monotonic_ns()
        return None

    def click(self, point, hold_s=0.05):
        self.move(point)
        time.sleep(0.02)
        self.display.button(True)
        time.sleep(hold_s)
        self.display.button(False)

    def quit(self):
        self.display.focus(self.window)
        self.display.key("Escape")
        try:
            code = self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Failure("the game did not end within 10 s of Escape")
        if self.process.stdin is not None:
            self.process.stdin.close()
        return code

    def kill(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        if self.process.stdin is not None:
            self.process.stdin.close()


def end_game(game):
    """Ends the game with Escape: a Failure unless it exits with code 0."""
    code = game.quit()
    if code != 0:
        raise Failure(f"exit code {code} after Escape")


def share_of_core(game, seconds, during=None, rate_hz=None):
    """CPU share of one core, in percent, over seconds, of the whole game and
    of its audio thread; during(t) is called rate_hz times a second with the
    time elapsed, for input while it is measured."""
    start_cpu, start = cpu_ns(game.pid), time.monotonic()
    if during is None:
        time.sleep(seconds)
    else:
        step = 1.0 / rate_hz
        next_at = start
        while True:
            elapsed = time.monotonic() - start
            if elapsed >= seconds:
                break
            during(elapsed)
            next_at += step
            pause = next_at - time.monotonic()
            if pause > 0:
                time.sleep(pause)
    end_cpu, wall_ns = cpu_ns(game.pid), (time.monotonic() - start) * 1e9
    return tuple(100.0 * spent / wall_ns for spent in cpu_spent_ns(start_cpu, end_cpu))


def sweep(elapsed):
    """A path over the board and the buttons, back and forth, never still."""
    x = 20 + 550 * (0.5 - 0.5 * math.cos(2 * math.pi * elapsed / 2.0))
    y = 20 + 430 * (0.5 - 0.5 * math.cos(2 * math.pi * elapsed / 3.3))
    return int(x), int(y)


def measure_starts(game_dir, display, runs, output, sound):
    mapped, shown = [], []
    for _ in range(runs):
        # The pointer out of the window, as when the game is started from a menu.
        display.move_pointer(5, 1020)
        game = Game(game_dir, display, output, sound)
        mapped.append((game.mapped_ns - game.started_ns) / 1e6)
        first_tile_face = (46, 46)
        at = game.wait_for_pixel(first_tile_face, lambda value: value != 0, 5)
        if at is None:
            game.kill()
            raise Failure("the board was not shown within 5 s of the window")
        shown.append((at - game.started_ns) / 1e6)
        end_game(game)
    return statistics.median(mapped), statistics.median(shown)


def measure_play(game_dir, display, seconds, output, sound):
    display.move_pointer(5, 1020)
    results = {}
    game = Game(game_dir, display, output, sound)
    results["first_mapped"] = (game.mapped_ns - game.started_ns) / 1e6
    try:
        settle = 1.0
        game.move(ON_A_TILE)
        time.sleep(settle)
        results["idle_main"], results["idle_audio"] = share_of_core(game, seconds)

        game.move(QUIT_BUTTON)
        time.sleep(settle)
        results["idle_button"] = share_of_core(game, seconds)[0]

        game.click(ABOUT_BUTTON)
        time.sleep(0.2)
        game.move(INSIDE_ABOUT_BOX)
        time.sleep(settle)
        results["idle_about"] = share_of_core(game, seconds)[0]
        game.click(OK_BUTTON)
        time.sleep(0.1)
        game.move(ON_A_TILE)
        time.sleep(settle)

        game.display.button(True)
        time.sleep(settle)
        results["idle_held"] = share_of_core(game, seconds)[0]
        game.display.button(False)
        time.sleep(settle)

        for rate in POINTER_RATE_LIMITS:
            results[f"moving_{rate}"] = share_of_core(game, seconds,
                                                      lambda t: game.move(sweep(t)), rate)[0]
            game.move(ON_A_TILE)
            time.sleep(settle)

        latencies = []
        moves = 20
        idle_rate = results["idle_main"] / 100.0
        start_cpu, start = cpu_ns(game.pid), time.monotonic()
        for i in range(moves):
            source, target = (EXTRA_CELL, HOLE_CELL) if i % 2 == 0 else (HOLE_CELL, EXTRA_CELL)
            face_corner = (target[0] + 36, target[1] + 36)
            if game.pixel(face_corner) != 0:
                raise Failure(f"move {i + 1}: the cell it should move into is not empty")
            game.move((source[0] + 20, source[1] + 20))
            time.sleep(0.05)
            game.display.button(True)
            time.sleep(0.05)
            game.display.button(False)
            released = time.monotonic_ns()
            shown = game.wait_for_pixel(face_corner, lambda value: value != 0, 2)
            if shown is None:
                raise Failure(f"move {i + 1} was not shown within 2 s")
            latencies.append((shown - released) / 1e6)
            time.sleep(0.1)
        spent, audio = (ns / 1e9 for ns in cpu_spent_ns(start_cpu, cpu_ns(game.pid)))
        spent -= idle_rate * (time.monotonic() - start)
        results["release_to_shown"] = statistics.median(latencies)
        latencies = []
        for i in range(moves):
            source, target = (EXTRA_CELL, HOLE_CELL) if i % 2 == 0 else (HOLE_CELL, EXTRA_CELL)
            face_corner = (target[0] + 36, target[1] + 36)
            game.move((source[0] + 20, source[1] + 20))
            time.sleep(0.3)
            x, y = game.root_point((source[0] + 20, source[1] + 20))
            motions_then_click(game.display, (x, y))
            released = time.monotonic_ns()
            shown = game.wait_for_pixel(face_corner, lambda value: value != 0, 2)
            if shown is None:
                raise Failure(f"move {i + 1} after motions was not shown within 2 s")
            latencies.append((shown - released) / 1e6)
            time.sleep(0.1)
        results["motions_click_to_shown"] = statistics.median(latencies)
        results["cpu_per_move"] = 1000.0 * spent / moves
        results["cpu_per_move_audio"] = 1000.0 * audio / moves
        results["peak_rss"] = peak_rss_kib(game.pid) / 1024.0
    except BaseException:
        game.kill()
        raise
    end_game(game)
    return results


def measure_memory_at_scale_1(game_dir, output, sound):
    """Peak resident memory of a short game (the About box, pointer motion, a
    move) in a window at scale 1, on an X server of its own."""
    saved_display = os.environ.get("DISPLAY")
    xvfb = Xvfb("1024x768x24")
    display = None
    try:
        display = xtool.Display()
        display.move_pointer(5, 760)
        game = Game(game_dir, display, output, sound)
        try:
            if game.scale != 1:
                raise Failure(f"the window is at scale {game.scale} on a 1024 x 768 screen")
            game.move(ON_A_TILE)
            time.sleep(0.5)
            game.click(ABOUT_BUTTON)
            time.sleep(0.5)
            game.click(OK_BUTTON)
            time.sleep(0.3)
            for step in range(100):
                game.move(sweep(step / 100))
                time.sleep(0.01)
            game.click((EXTRA_CELL[0] + 20, EXTRA_CELL[1] + 20))
            time.sleep(0.3)
            peak = peak_rss_kib(game.pid) / 1024.0
        except BaseException:
            game.kill()
            raise
        end_game(game)
        return peak
    finally:
        if display is not None:
            display.close()
        xvfb.stop()
        os.environ["DISPLAY"] = saved_display


MICROSECONDS_PER_UNIT = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def benchmark_rows(path):
    """(name, median, unit) of every median aggregate of a Google Benchmark
    report, in microseconds."""
    with open(path) as report:
        data = json.load(report)
    rows = []
    for entry in data.get("benchmarks", []):
        if entry.get("aggregate_name") != "median":
            continue
        name = "/".join(part for part in entry["run_name"].split("/")
                        if not part.startswith("repeats:") and part != "manual_time")
        rows.append((name, entry["real_time"] * MICROSECONDS_PER_UNIT[entry["time_unit"]], "us"))
    return rows


def print_table(rows):
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    for index, row in enumerate(rows):
        print("  ".join(cell.ljust(widths[i]) if i == 0 else cell.rjust(widths[i])
                        for i, cell in enumerate(row)).rstrip())
        if index == 0:
            print("  ".join("-" * width for width in widths))


def number(value):
    return f"{value:.3f}" if value < 10 else f"{value:.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("game_dir")
    parser.add_argument("--bench-json")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--json-out")
    options = parser.parse_args()
    game_dir = os.path.abspath(options.game_dir)

    display = None
    output = tempfile.TemporaryFile()
    results = []
    xvfb = Xvfb()
    try:
        display = xtool.Display()
        for sound in (True, False):
            if sound is False:
                # A fresh X server for each kind of run: its first start is one figure.
                display.close()
                display = None
                xvfb.stop()
                xvfb = Xvfb()
                display = xtool.Display()
            result = measure_play(game_dir, display, options.seconds, output, sound)
            result["mapped"], result["shown"] = measure_starts(game_dir, display, options.runs,
                                                               output, sound)
            result["peak_rss_scale_1"] = measure_memory_at_scale_1(game_dir, output, sound)
            results.append(result)
    except Failure as failure:
        print(f"measure: {failure}", file=sys.stderr)
        return 2
    finally:
        if display is not None:
            display.close()
        xvfb.stop()

    still = f"CPU, pointer still {options.seconds:g} s:"
    # Each row: its name, key, unit, the peer's key (peer.py) and the ratio to
    # the peer's figure that the game's is held to. An absolute limit would
    # hold only on the machine that set it; the ratios are the limits this
    # project kept on its own machine (75 ms to the window, 0.7 and 1.4 % of
    # a core under pointer motion, 1 ms a move, 12 and 16 MiB) over the
    # peer's figures in a whole bench there.
    measured = [
        ("exec to window mapped, first start on a fresh X server", "first_mapped", "ms", None, None),
        (f"exec to window mapped (median of {options.runs})", "mapped", "ms", "mapped", 2.0),
        (f"exec to first frame shown (median of {options.runs})", "shown", "ms", None, None),
        # The peer at rest wakes for nothing: a ratio to nothing holds nothing.
        (f"{still} main loop", "idle_main", "% core", "idle_main", None),
        ("  of which SDL's audio thread", "idle_audio", "% core", None, None),
        (f"{still} button highlighted", "idle_button", "% core", None, None),
        (f"{still} About box open", "idle_about", "% core", None, None),
        (f"{still} release awaited", "idle_held", "% core", None, None),
        *((f"CPU, pointer moving {options.seconds:g} s at {rate} Hz", f"moving_{rate}", "% core",
           f"moving_{rate}", limit) for rate, limit in POINTER_RATE_LIMITS.items()),
        ("release to move shown (median of 20)", "release_to_shown", "ms", "release_to_shown",
         0.5),
        # What window_input_test held to a refresh and its drawing, which only
        # a quiet machine keeps.
        ("motions, then a click: release to move shown (median of 20)",
         "motions_click_to_shown", "ms", "motions_click_to_shown", 1.5),
        ("CPU of one move (whole process, less idle)", "cpu_per_move", "ms", "cpu_per_move", 0.3),
        ("  of which SDL's audio thread, awake", "cpu_per_move_audio", "ms", None, None),
        # At scale 2 the window's surface, shared with the X server, takes
        # 4.7 MiB of it; at scale 1, 1.2 MiB.
        ("peak resident memory, window at scale 1", "peak_rss_scale_1", "MiB", "peak_rss", 0.46),
        ("peak resident memory, window at scale 2", "peak_rss", "MiB", "peak_rss", 0.6),
    ]
    if options.json_out:
        with open(options.json_out, "w") as out:
            json.dump({"seconds": options.seconds, "runs": options.runs,
                       "rows": [list(row) for row in measured], "results": results}, out)
    rows = [("measure", "sound output", "none", "unit")]
    for name, key, unit, _, _ in measured:
        rows.append((name, *(number(value) for value in (result[key] for result in results)),
                     unit))
    if options.bench_json:
        for name, value, unit in benchmark_rows(options.bench_json):
            rows.append((f"benchmark {name}", number(value), "", unit))
    print_table(rows)
    return 0

if __name__ == "__main__":
    sys.exit(main())
