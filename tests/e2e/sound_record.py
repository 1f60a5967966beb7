#!/usr/bin/env python3
"""Records what the sink "heard" plays, through parec from its monitor, as the
player would hear it: BASE.raw (48 kHz mono, 16-bit little-endian samples)
and BASE.times, a line for each piece read: the wall clock when it came and
how many samples had come by then, so that a sample's time can be told.

As a command: sound_record.py BASE        (runs until it is ended)
Analysis:     sound_record.py --click BASE RELEASE_TIME
  prints the first click after RELEASE_TIME (a wall clock): its delay from
  then in ms, its length in ms, its pitch in Hz and whether a late buffer
  broke it (1 or 0), as "DELAY LENGTH HZ BROKEN"; "none" when no click came.
Analysis:     sound_record.py --sound BASE RELEASE_TIME
  prints the first sound of any kind after RELEASE_TIME (a clip's samples
  too) as "DELAY LENGTH", in ms, its end the last loud sample before 10 ms
  of quiet; "none" when nothing came.
"""

import array
import os
import signal
import subprocess
import sys
import time

RATE = 48000
# What the speaker's square wave reaches at the output: the game's level.
SPEAKER_LEVEL = 6000


def record(base):
    parec = subprocess.Popen(
        ["parec", "-d", "heard.monitor", "--raw", "--format=s16le", "--rate=%d" % RATE,
         "--channels=1", "--latency-msec=5"], stdout=subprocess.PIPE)
    signal.signal(signal.SIGTERM, lambda *_: (parec.terminate(), sys.exit(0)))
    samples = 0
    with open(base + ".raw", "wb") as raw, open(base + ".times", "w") as times:
        while True:
            piece = os.read(parec.stdout.fileno(), 4096)
            if not piece:
                return
            now = time.time()
            raw.write(piece)
            raw.flush()
            samples += len(piece) // 2
            times.write("%.6f %d\n" % (now, samples))
            times.flush()


def sample_time(times, index):
    """The wall clock at which sample INDEX was heard: the piece that held it
    came at its time, its last sample then; the ones before it earlier."""
    for now, count in times:
        if count > index:
            return now - (count - index) / RATE
    return None


# The quietest sample that counts as sound: two steps of a clip's 8 bits
# away from silence.
SOUND_LEVEL = 160


def load(base):
    samples = array.array("h")
    with open(base + ".raw", "rb") as f:
        data = f.read()
    samples.frombytes(data[:len(data) // 2 * 2])
    if sys.byteorder != "little":
        samples.byteswap()
    times = []
    with open(base + ".times") as f:
        for line in f:
            now, count = line.split()
            times.append((float(now), int(count)))
    return samples, times


def first_loud(samples, times, release, level):
    """The index of the first sample at least LEVEL loud that came after
    RELEASE (a wall clock), or None."""
    first = next((count for now, count in times if now >= release), None)
    if first is None:
        return None
    first = max(0, first - 4096)
    return next((i for i in range(first, len(samples)) if abs(samples[i]) >= level
                 and sample_time(times, i) >= release), None)


def sound(base, release):
    samples, times = load(base)
    start = first_loud(samples, times, release, SOUND_LEVEL)
    if start is None:
        print("none")
        return
    end = start
    i = start + 1
    while i < len(samples) and i - end < RATE // 100:
        if abs(samples[i]) >= SOUND_LEVEL:
            end = i
        i += 1
    delay_ms = (sample_time(times, start) - release) * 1000
    print("%.1f %.1f" % (delay_ms, (end - start + 1) * 1000 / RATE))


def click(base, release):
    samples, times = load(base)
    # The first sample after the release, then the first run of the
    # speaker's two levels from there (a gap of a few samples inside, the
    # output's resampling, still counts as the same run).
    start = first_loud(samples, times, release, SPEAKER_LEVEL * 0.8)
    if start is None:
        print("none")
        return
    # A tone starts with a whole half period high (the speaker's phase starts
    # afresh): one that starts otherwise lost its start.
    broken = samples[start] < 0 or any(abs(samples[i]) < SPEAKER_LEVEL * 0.5
                                       for i in range(start, start + HALF_PERIOD))
    end = start
    quiet = 0
    edges = 0
    late = 0  # the samples of the silences that late buffers left inside
    i = start + 1
    while i < len(samples):
        if quiet == QUIET_END:
            resume = next((j for j in range(i, min(len(samples), end + LONGEST_LATE_BUFFER))
                           if abs(samples[j]) >= SPEAKER_LEVEL * 0.5), None)
            if resume is None:
                break
            # The speaker's wave never falls silent inside a tone, but the
            # server plays silence when a buffer of the stream comes late
            # for it (a busy machine), and then drops the late samples
            # (PulseAudio) or plays them after it (PipeWire).
            broken = True
            late += resume - end - 1
            i = resume
            quiet = 0
        if abs(samples[i]) >= SPEAKER_LEVEL * 0.5:
            if (samples[i] > 0) != (samples[end] > 0):
                edges += 1
            end = i
            quiet = 0
        else:
            quiet += 1
        i += 1
    length = end - start + 1
    delay_ms = (sample_time(times, start) - release) * 1000
    length_ms = length * 1000 / RATE
    hz = edges / 2 / ((length - late) / RATE)
    print("%.1f %.1f %.0f %d" % (delay_ms, length_ms, hz, broken))


# The quiet samples that end a click, unless its wave sounds again.
QUIET_END = 24
# The longest silence that a buffer late for the server leaves inside a sound.
LONGEST_LATE_BUFFER = RATE // 4
# Half a period of the speaker's 3000 Hz click.
HALF_PERIOD = RATE // 3000 // 2


if __name__ == "__main__":
    if sys.argv[1] == "--click":
        click(sys.argv[2], float(sys.argv[3]))
    elif sys.argv[1] == "--sound":
        sound(sys.argv[2], float(sys.argv[3]))
    else:
        record(sys.argv[1])
