#!/usr/bin/env python3
"""Runs commands one after the other and prints their wall time and CPU time in microseconds and
their peak resident memory in KiB: "WALL CPU PEAK". The time of this script itself is not counted.

Usage: measure.py [--cd DIR] CMD [ARG ...] [--then [--cd DIR] CMD [ARG ...]] ...
A command's standard output goes to /dev/null; a command that fails stops the run with its status.
"""

import resource
import subprocess
import sys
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
    runs = []
    for command in commands(argv[1:]):
        folder = None
        if command[:1] == ["--cd"]:
            folder, command = command[1], command[2:]
        if not command:
            print(__doc__.strip().splitlines()[3], file=sys.stderr)
            return 2
        runs.append((folder, command))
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
    print(wall, int(cpu), after.ru_maxrss)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
