#!/usr/bin/env python3
"""Prints the figures of two trees side by side, as scripts/bench measures
them: for each figure the median over the runs of measure.py before and
after, with the spread (lowest to highest) beside each; then the peer's
median (peer.py, measured in the same run), the ratio of the "after" median
with a sound output to it, and the ratio it is held to.

  compare.py [--before FILE]... --after FILE... [--peer FILE]...
             [--bench-before FILE] [--bench-after FILE] [--no-marks]

FILEs are measure.py's and peer.py's --json-out files, one per run; the
bench files are Google Benchmark JSON reports. The last column marks OVER
a ratio past its limit; --no-marks leaves that column out, for a run too
short to hold a figure to anything. Exit status: 0 when every ratio keeps
its limit (or with --no-marks), 1 when one does not.
"""

import argparse
import json
import statistics
import sys

from measure import benchmark_rows, number, print_table

KINDS = ("with sound", "without sound")


def load(paths):
    """The rows of the first report, and every run's results."""
    reports = []
    for path in paths:
        with open(path) as report:
            reports.append(json.load(report))
    return reports[0]["rows"], [report["results"] for report in reports]


def figure(runs, kind, key):
    """Median and spread of one figure over the runs, as text."""
    values = [run[kind][key] for run in runs]
    median = statistics.median(values)
    if len(values) == 1:
        return median, number(median)
    return median, f"{number(median)} ({number(min(values))}-{number(max(values))})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--before", action="append", default=[])
    parser.add_argument("--after", action="append", required=True)
    parser.add_argument("--peer", action="append", default=[])
    parser.add_argument("--bench-before")
    parser.add_argument("--bench-after")
    parser.add_argument("--no-marks", action="store_true")
    options = parser.parse_args()

    rows, after = load(options.after)
    before = load(options.before)[1] if options.before else []
    peers = []
    for path in options.peer:
        with open(path) as report:
            peers.append(json.load(report)["results"])
    header = ["measure"]
    for kind in range(len(KINDS)):
        if before:
            header.append(f"{KINDS[kind]}: before")
        header.append(f"{KINDS[kind]}: after" if before else KINDS[kind])
    marks = [] if options.no_marks else ["mark"]
    table = [tuple(header + ["unit", "peer", "ratio", "limit"] + marks)]
    all_kept = True
    for name, key, unit, peer_key, ratio_limit in rows:
        cells = [name]
        for kind in range(len(KINDS)):
            if before:
                cells.append(figure(before, kind, key)[1])
            cells.append(figure(after, kind, key)[1])
        cells.append(unit)
        kept = True
        if peer_key is not None and peers:
            peer = statistics.median(result[peer_key] for result in peers)
            game = figure(after, 0, key)[0]
            cells.append(number(peer))
            if peer > 0:
                ratio = game / peer
                cells.append(f"{ratio:.2f}")
                kept = ratio_limit is None or ratio <= ratio_limit
            else:
                cells.append("")
        else:
            cells += ["", ""]
        cells.append("" if ratio_limit is None else f"{ratio_limit:.3g}")
        if marks:
            cells.append("" if kept else "OVER")
        all_kept = all_kept and kept
        table.append(tuple(cells))
    if options.bench_after:
        old = dict((name, value) for name, value, _ in benchmark_rows(options.bench_before)) \
            if options.bench_before else {}
        for name, value, unit in benchmark_rows(options.bench_after):
            cells = [f"benchmark {name}"]
            if before:
                cells.append(number(old[name]) if name in old else "")
            cells.append(number(value))
            cells += [""] * (len(header) - len(cells)) + [unit, "", "", ""] + [""] * len(marks)
            table.append(tuple(cells))
    print_table(table)
    return 0 if all_kept or options.no_marks else 1


if __name__ == "__main__":
    sys.exit(main())
