#!/usr/bin/env python3
"""Runs commands one after the other and prints their wall time and CPU time in microseconds:
"WALL CPU". The time of this script itself is not counted.
With --peak it prints the largest peak resident memory of the commands in KiB instead, each run
under GNU time: a child forked from this script would count the script's own memory.

Usage: measure.py [--peak] [--cd DIR] CMD [ARG ...] [--then [--cd DIR] CMD [ARG ...]] ...
A command's standard output goes to /dev/null; a command that fails stops the run with its status.
"""

import resource
import subprocess
import sys
import tempfile
import time


def commands(argv):
    current = []
    for arg in argv:
        if arg == "--then":
            yield current
            current = []
        else:
            current.append(arg)
    yield current


def main(argv):
    peak = argv[1:2] == ["--peak"]
    if peak:
        argv = argv[1:]
    runs = []
    for command in commands(argv[1:]):
        folder = None
        if command[:1] == ["--cd"]:
            folder, command = command[1], command[2:]
        if not command:
            print(__doc__.strip().splitlines()[3], file=sys.stderr)
            return 2
        runs.append((folder, command))
    if peak:
        return print_peak(runs)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter_ns()
    for folder, command in runs:
        status = subprocess.run(command, cwd=folder, stdout=subprocess.DEVNULL).returncode
        if status != 0:
            print(f"measure.py: {' '.join(command)} ended with {status}", file=sys.stderr)
            return 1
    wall = (time.perf_counter_ns() - start) // 1000
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1e6
    print(wall, int(cpu))
    return 0


def print_peak(runs):
    largest = 0
    with tempfile.NamedTemporaryFile("r") as report:
        for folder, command in runs:
            timed = ["/usr/bin/time", "-f", "%M", "-o", report.name] + command
            if subprocess.run(timed, cwd=folder, stdout=subprocess.DEVNULL).returncode != 0:
                print(f"measure.py: {' '.join(command)} failed", file=sys.stderr)
                return 1
            report.seek(0)
            largest = max(largest, int(report.read().split()[-1]))
    print(largest)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
