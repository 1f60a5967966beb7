#!/usr/bin/env python3
"""What reaches the game's sound output, and when: plays the game through its
window while reading, from a named pipe that SDL's disk audio driver writes
as the output's device, each buffer the output receives, with the time it
came. The game must be running with SDL_AUDIODRIVER=disk and
SDL_DISKAUDIOFILE set to the pipe.

  audio_probe.py PIPE GAME_PID CLIP_FILE

The game's output rests after 3 s of silence (its thread ends, the pipe is
closed) and opens again for the next sound. Checked:
  - the output rests after 3 s of silence, and wakes for a move's click;
  - every click is a 10 ms square wave of 3000 Hz, and the clicks start
    within 20 ms of their releases (the median of five), in what the output
    receives;
  - the output's buffer is small enough for that: at most 15 ms;
  - the quit button's clip is the first 671 bytes of CLIP_FILE, at the
    card's rate.
Exit status 0 when all holds, 1 with a message when not.
"""

import array
import os
import statistics
import sys
import threading
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
import xtool  # noqa: E402
from game_window import GameWindow, fail, wait_until  # noqa: E402

RATE = 48000  # what the game asks of the output: mono, 16 bits
SPEAKER_LEVEL = 6000
CLICKS = 5
CLICK_DELAY_LIMIT_MS = 20.0
BUFFER_LIMIT_MS = 15.0
REST_AFTER_S = 3.0
# Tile 88 moves between the extra cell and the hole beside it, back and forth.
TILE_88_CELLS = [(350, 430), (310, 430)]
QUIT_BUTTON = (495, 430)
FIRST_TILE_FACE = (46, 46)


class Listener:
    """Reads the pipe in a thread of its own: every read as (the opening it
    belongs to, its bytes, the monotonic ns it came)."""

    def __init__(self, path):
        self.path = path
        self.reads = []
        self.openings = 0
        self.closed = 0
        self.lock = threading.Lock()
        threading.Thread(target=self._run, daemon=True).start()

    def _run(self):
        while True:
            # Blocks until the game opens its output.
            fd = os.open(self.path, os.O_RDONLY)
            with self.lock:
                self.openings += 1
                opening = self.openings
            while True:
                data = os.read(fd, 1 << 16)
                if not data:
                    break
                seen = time.monotonic_ns()
                with self.lock:
                    self.reads.append((opening, data, seen))
            os.close(fd)
            with self.lock:
                self.closed += 1


def audio_threads(pid):
    """How many of SDL's audio threads the game has now."""
    count = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                count += comm.read().startswith("SDLAudio")
        except OSError:
            pass  # a thread that has just ended
    return count


def audio_thread_wakes(pid):
    """(tid, voluntary context switches) of SDL's audio thread, or None."""
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                if not comm.read().startswith("SDLAudio"):
                    continue
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches:"):
                        return task, int(line.split()[1]), time.monotonic_ns()
        except OSError:
            pass
    return None


class Window(GameWindow):
    def click(self, at):
        """A click; gives the monotonic ns just before the release was sent."""
        self.move(at)
        time.sleep(0.1)
        self.display.button(True)
        time.sleep(0.05)
        released = time.monotonic_ns()
        self.display.button(False)
        return released


def click_runs(samples):
    """(first sample, length) of each run of samples at the speaker's two
    levels only, longer than 1 ms: the clicks."""
    runs, start = [], None
    for i, s in enumerate(samples):
        if abs(s) == SPEAKER_LEVEL:
            if start is None:
                start = i
        else:
            if start is not None and i - start > RATE // 1000:
                runs.append((start, i - start))
            start = None
    if start is not None and len(samples) - start > RATE // 1000:
        runs.append((start, len(samples) - start))
    return runs


def output_channels(reads):
    """How many channels the output's device has. The game asks for one; an
    SDL may open the device with more (SDL 3, under SDL 2's compatibility
    layer, opens it with at least its default two) and copy the game's
    channel into each. The driver writes the device's samples at its pace,
    so the bytes a second over the opening tell: RATE samples of 2 bytes a
    second for each channel. reads: (opening, bytes, monotonic ns)."""
    if len(reads) < 2:
        fail("too little of the output to tell its format")
    written = sum(len(data) for _, data, _ in reads[1:])
    seconds = (reads[-1][2] - reads[0][2]) / 1e9
    per_second = written / 2 / seconds
    # A busy machine only slows the driver's pace, and one channel never
    # runs half as fast again as the rate.
    channels = max(1, round(per_second / RATE))
    print(f"output: {per_second:.0f} samples a second: {channels} channel(s) at {RATE} Hz")
    return channels


def one_channel(samples, channels):
    """The first channel of interleaved samples; each other channel must be
    the same, as the game's one channel copied."""
    if channels == 1:
        return samples
    first = samples[0::channels]
    for channel in range(1, channels):
        if samples[channel::channels] != first[:len(samples[channel::channels])]:
            fail(f"the output's {channels} channels differ: not one channel copied")
    return first


def stream_time_ns(received, total, sample):
    """When the output took sample in, at the latest, by the stream's own
    clock. The driver writes through a stdio buffer of four of its buffers,
    which is sent on when the next buffer is written: a read comes when the
    buffer after its last is written, so a sample's time is the read's, less
    the samples from it to the read's end, at the rate the stream ran
    meanwhile. That is when its buffer was written, plus its place in it.
    received: (first sample, monotonic ns) of each read; total: the samples
    of them all."""
    for k, (first, seen) in enumerate(received):
        end = received[k + 1][0] if k + 1 < len(received) else total
        if not first <= sample < end:
            continue
        low, high = max(0, k - 4), min(len(received) - 1, k + 5)
        rate = (received[high][0] - received[low][0]) / (received[high][1] - received[low][1])
        return seen - (end - sample) / rate
    fail("a click outside the stream")


def main(arguments):
    if len(arguments) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pipe, pid, clip_file = arguments[0], int(arguments[1]), arguments[2]
    listener = Listener(pipe)
    display = xtool.Display()
    window = Window(display)
    wait_until("the board not shown", lambda: window.pixel(FIRST_TILE_FACE) not in (None, 0), 10)
    window.move((20, 470))

    # Nothing has sounded since the start: the output rests.
    wait_until(f"the output still awake {REST_AFTER_S + 3:g} s after the start",
               lambda: audio_threads(pid) == 0, REST_AFTER_S + 3)
    rested_openings = listener.openings

    releases = []
    wakes = []
    for i in range(CLICKS):
        releases.append(window.click(TILE_88_CELLS[i % 2]))
        if i == 0:
            wait_until("no audio thread after the first click: the output did not wake",
                       lambda: audio_threads(pid) > 0, 2)
        time.sleep(0.3)
        wakes.append(audio_thread_wakes(pid))
        if wakes[-1] is None:
            fail(f"no audio thread after click {i + 1}: the output rested between clicks")
    # The disk driver's thread sleeps one buffer's time between buffers: how
    # often it wakes tells how long its buffer is.
    if wakes[0][0] != wakes[-1][0]:
        fail("the output was opened again between the clicks")
    buffer_ms = (wakes[-1][2] - wakes[0][2]) / 1e6 / (wakes[-1][1] - wakes[0][1])
    print(f"output buffer: {buffer_ms:.1f} ms (from its thread's wake-ups)")
    if buffer_ms > BUFFER_LIMIT_MS:
        fail(f"the output's buffer holds {buffer_ms:.1f} ms, more than {BUFFER_LIMIT_MS:g}")
    # Well before its rest time it stays awake; after it, it rests.
    if audio_threads(pid) == 0:
        fail("the output rested within 0.4 s of a click")
    last_click = releases[-1]
    wait_until(f"the output still awake {REST_AFTER_S + 2:g} s after the last click",
               lambda: audio_threads(pid) == 0, REST_AFTER_S + 2)
    rested_for_s = (time.monotonic_ns() - last_click) / 1e9
    if rested_for_s < REST_AFTER_S:
        fail(f"the output rested {rested_for_s:.2f} s after the last click, before 3 s")
    window.click(QUIT_BUTTON)
    # The game ends once the clip has played, and closes its output.
    wait_until("the output not closed after the quit button",
               lambda: listener.openings >= rested_openings + 2 and
               listener.closed == listener.openings, 10)
    display.close()

    with listener.lock:
        reads = list(listener.reads)
    # The clicks' opening: the first after the rest.
    click_reads = [r for r in reads if r[0] == rested_openings + 1]
    channels = output_channels(click_reads)
    samples = array.array("h")
    received = []  # (first sample, monotonic ns) of each read
    for _, data, seen in click_reads:
        received.append((len(samples) // channels, seen))
        samples.frombytes(data)
    if sys.byteorder != "little":
        samples.byteswap()
    samples = one_channel(samples, channels)

    runs = click_runs(samples)
    if len(runs) != CLICKS:
        fail(f"{len(runs)} clicks in the output, not {CLICKS}")
    lengths, delays = [], []
    for (start, length), released in zip(runs, releases):
        lengths.append(length * 1000 / RATE)
        edges = sum(1 for i in range(start + 1, start + length)
                    if (samples[i] > 0) != (samples[i - 1] > 0))
        hz = edges / 2 / (length / RATE)
        if not 2800 <= hz <= 3200:
            fail(f"a click's tone is {hz:.0f} Hz, not 3000")
        delays.append((stream_time_ns(received, len(samples), start) - released) / 1e6)
    print("clicks: " + ", ".join(f"{ms:.1f}" for ms in lengths) + " ms long, " +
          ", ".join(f"{ms:.1f}" for ms in delays) + " ms after the release")
    # A Delay never ends early; a busy machine may end it late, so the
    # shortest click tells the length the game gave it.
    if min(lengths) < 9.5:
        fail(f"a click lasts {min(lengths):.1f} ms, less than 10")
    if min(lengths) > 12.0:
        fail(f"the shortest click lasts {min(lengths):.1f} ms, not 10")
    if min(delays) < 0:
        fail("a click came before its release")
    # A busy machine may hold back one click or two: the median tells what
    # the game does.
    if statistics.median(delays) > CLICK_DELAY_LIMIT_MS:
        fail(f"the clicks came {statistics.median(delays):.1f} ms after their releases "
             f"(the median), more than {CLICK_DELAY_LIMIT_MS:g}")

    # The clip: the quit button's, in the last opening, the first sound there.
    clip_samples = array.array("h")
    for opening, data, _ in reads:
        if opening == listener.openings:
            clip_samples.frombytes(data)
    if sys.byteorder != "little":
        clip_samples.byteswap()
    clip_samples = one_channel(clip_samples, channels)
    clip_start = next((i for i, s in enumerate(clip_samples) if s != 0), None)
    if clip_start is None:
        fail("no clip after the quit button")
    with open(clip_file, "rb") as f:
        played = f.read(671)
    card_rate = 1000000 / 90
    expected = [(b - 128) * 80 for b in played]
    got = [clip_samples[min(len(clip_samples) - 1, clip_start + round(i * RATE / card_rate))]
           for i in range(len(expected))]
    mean_e, mean_g = statistics.fmean(expected), statistics.fmean(got)
    cov = sum((e - mean_e) * (g - mean_g) for e, g in zip(expected, got))
    var_e = sum((e - mean_e) ** 2 for e in expected)
    var_g = sum((g - mean_g) ** 2 for g in got)
    correlation = cov / (var_e * var_g) ** 0.5 if var_g > 0 else 0
    print(f"clip: correlation {correlation:.3f} with the clip file")
    if correlation <= 0.95:
        fail(f"the clip does not sound like the clip file ({correlation:.3f})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
