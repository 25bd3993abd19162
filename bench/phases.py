#!/usr/bin/env python3
"""Where the time of one conversion goes: ZEL is run on a package several times under perf, with
user-space probes at the entry and the return of its steps, the start and end of both processes
(ZEL and the compiler child) and CPU samples; it prints, per step, its wall time (median over
the runs) and the CPU time spent inside it (mean), each step below the one that calls it, and
what is left in each step beside the steps it calls.

Usage: phases.py --dist DIR --debug DIR --package ZIP [--runs N] [--temp DIR]
  DIR of --dist: the runnable tree (ZEL, libZELKernel.so, themec.exe); --debug: the folder of
  their debug files (NAME.debug), which name the probed functions.
Needs perf and a writable /sys/kernel/tracing (root); the probes are removed at the end.
"""

import argparse
import bisect
import collections
import fnmatch
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TRACING = "/sys/kernel/tracing"
GROUP = "zelphase"

# (binary, pattern of the demangled name, label): every function the pattern matches is
# probed; a step called inside another is shown below it.
STEPS = [
    ("ZEL", "main", "ZEL main"),
    ("libZELKernel.so", "CZELKernel::CZELKernel()", "kernel construction (work folders, lock)"),
    ("libZELKernel.so", "CZELKernel::SetNorvekInputPkg(*", "SetNorvekInputPkg"),
    ("libZELKernel.so", "CArchiveExtractor::CArchiveExtractor(*", "opening the input package"),
    ("libZELKernel.so", "ExtractPaths::ResetTargetFolder(*", "emptying NTheme"),
    ("libZELKernel.so", "CArchiveExtractor::ExtractAll(*", "unpacking"),
    ("libZELKernel.so", "CEntryInflater::Inflate(*", "reading and inflating entries"),
    ("libZELKernel.so", "ExtractPaths::SetEntryFileTime(*", "setting file times"),
    ("libZELKernel.so", "CInputTheme::Read()", "reading config.spc and the skin scheme"),
    ("libZELKernel.so", "CZELKernel::ConvertTheme(*", "ConvertTheme"),
    ("libZELKernel.so", "CConvTagTable::ReadFile(*", "reading the tag file"),
    ("libZELKernel.so", "CThemeConverter::PlaceResourceTags()", "placing resource tags"),
    ("libZELKernel.so", "CThemeConverter::PlaceColorTags()", "placing colour tags"),
    ("libZELKernel.so", "COutputTheme::WriteThemeScript(*", "writing theme.lua"),
    ("libZELKernel.so", "CThemeConverter::CopyResources()", "staging the resources"),
    ("libZELKernel.so", "CThemeConverter::CompileThemeScript()", "compiling"),
    ("libZELKernel.so", "CThemeConverter::CopyCompilerTools()", "copying the compiler pair"),
    ("libZELKernel.so", "Process::RunAndWait(*", "running the compiler"),
    ("libZELKernel.so", "CThemeConverter::WriteContentDescriptors()",
     "final names and descriptors"),
    ("libZELKernel.so", "CThemeConverter::CreatePackage()", "packing"),
    ("libZELKernel.so", "CArchiveWriter::Open(*", "opening the package"),
    ("libZELKernel.so", "CArchiveWriter::AddFile(*", "adding entries"),
    ("libZELKernel.so", "CEntryDeflater::ReadUpTo(*", "reading files whole"),
    ("libZELKernel.so", "CEntryDeflater::ChooseEngine(*", "sampling (ISA-L level 1)"),
    ("libZELKernel.so", "CEntryDeflater::DeflateWhole(*", "libdeflate level 6, whole files"),
    ("libZELKernel.so", "CEntryDeflater::Stream(*", "ISA-L or zlib, streamed"),
    ("libZELKernel.so", "std::_Function_handler<*CArchiveWriter::AddFile*_M_invoke(*",
     "minizip writing deflated bytes"),
    ("libZELKernel.so", "CArchiveWriter::Close()", "closing the package"),
    ("libZELKernel.so", "FileSystem::RemoveTree(*", "removing a tree"),
    ("libZELKernel.so", "CZELKernel::~CZELKernel()", "kernel destruction"),
    ("libZELKernel.so", "FileSystem::CopyFile(*", "file copies"),
    ("libZELKernel.so", "CFile::CreateForWrite(*", "file creations"),
]


def symbols(debug_file):
    """Demangled name -> address, for the functions of the file (their main bodies)."""
    out = subprocess.run(["nm", "-C", debug_file], capture_output=True, text=True, check=True)
    found = {}
    for line in out.stdout.splitlines():
        parts = line.split(" ", 2)
        if len(parts) != 3 or not parts[0] or parts[1] not in ("t", "T") or \
                parts[2].endswith("[clone .cold]"):
            continue
        found.setdefault(parts[2], int(parts[0], 16))
    return found


def matching(table, pattern):
    """The addresses of the functions whose names the pattern matches."""
    return sorted({address for name, address in table.items() if fnmatch.fnmatchcase(name, pattern)})


def file_offset(binary, address):
    out = subprocess.run(["readelf", "-lW", binary], capture_output=True, text=True, check=True)
    for line in out.stdout.splitlines():
        fields = line.split()
        if fields[:1] != ["LOAD"]:
            continue
        offset, vaddr, filesz = int(fields[1], 16), int(fields[2], 16), int(fields[4], 16)
        if vaddr <= address < vaddr + filesz:
            return address - vaddr + offset
    raise SystemExit(f"phases.py: {address:#x} lies in no segment of {binary}")


def write_probes(line):
    # Each definition is one write of its own to the end of the list.
    fd = os.open(os.path.join(TRACING, "uprobe_events"), os.O_WRONLY | os.O_APPEND)
    try:
        os.write(fd, line.encode())
    finally:
        os.close(fd)


def register_probes(dist, debug):
    events = []
    tables = {}
    for index, (binary, name, label) in enumerate(STEPS):
        if binary not in tables:
            tables[binary] = symbols(os.path.join(debug, binary + ".debug"))
        addresses = matching(tables[binary], name)
        if not addresses:
            print(f"phases.py: no {name} in {binary}; left out", file=sys.stderr)
        path = os.path.join(dist, binary)
        for copy, address in enumerate(addresses):
            offset = file_offset(path, address)
            write_probes(f"p:{GROUP}/s{index}_{copy}_in {path}:{offset:#x}\n")
            write_probes(f"r:{GROUP}/s{index}_{copy}_out {path}:{offset:#x}\n")
        events.append(index)
    return events


def remove_probes():
    with open(os.path.join(TRACING, "uprobe_events")) as probes:
        ours = [line.split()[0].split(":", 1)[1] for line in probes if f":{GROUP}/" in line]
    for event in ours:
        write_probes(f"-:{event}\n")


LINE = re.compile(r"^\s*(?P<comm>.+?)\s+(?P<pid>\d+)\s+(?P<time>\d+\.\d+):\s+(?P<period>\d+)\s+"
                  r"(?P<event>[\w:-]+):\s*(?P<rest>.*)$")


def record(dist, package, runs, temp):
    """The perf script text of the whole system while the conversions run, and the process id
    of the shell that runs them. The events are recorded for every processor rather than
    inherited by each new process, which would make every fork pay for copying them."""
    data = tempfile.NamedTemporaryFile(suffix=".perf", delete=False).name
    perf = subprocess.Popen(["perf", "record", "-q", "-a", "-m", "1024", "-o", data, "-e", f"{GROUP}:*",
                             "-e", "sched:sched_process_fork", "-e", "sched:sched_process_exec",
                             "-e", "sched:sched_process_exit", "-e", "cpu-clock", "-F", "10000"],
                            stderr=subprocess.DEVNULL)
    time.sleep(1.5)
    loop = (f'for i in $(seq {runs}); do ./ZEL "{package}" "{temp}/out.zip" -c >/dev/null || '
            "exit 1; done")
    shell = subprocess.Popen(["sh", "-c", loop], cwd=dist, env=dict(os.environ, TEMP=temp))
    status = shell.wait()
    time.sleep(0.2)
    perf.send_signal(signal.SIGINT)
    perf.wait()
    if status != 0:
        raise SystemExit("phases.py: a conversion failed")
    out = subprocess.run(["perf", "script", "-i", data, "-F",
                          "comm,pid,time,period,event,ip,sym,dso,trace"],
                         capture_output=True, text=True, check=True).stdout
    os.unlink(data)
    return out, shell.pid


class Node:
    def __init__(self, label):
        self.label = label
        self.children = collections.OrderedDict()
        self.walls = collections.defaultdict(float)  # run -> seconds
        self.cpu = 0.0  # seconds, all runs
        self.symbols = collections.Counter()  # "symbol (library)" -> seconds, all runs
        self.calls = 0
        # Its CPU time is another process's, not part of its parent's.
        self.other_process = False

    def close(self, run, start, end):
        self.walls[run] += end - start
        self.calls += 1


def analyse(text, shell_pid):
    root = Node("ZEL, exec to exit")
    child = Node("compiler child, fork to exit")
    child.other_process = True
    before_main = Node("exec to main: loading and linking libraries")
    after_main = Node("main's return to exit")
    exec_wait = child.children.setdefault("fork to exec", Node("fork to exec"))
    compiler = child.children.setdefault("themec.exe, exec to exit", Node("themec.exe, exec to exit"))
    loader = collections.defaultdict(float)
    kernel_cpu = collections.defaultdict(float)
    ours = {shell_pid}
    run = -1
    stacks = {}  # ZEL pid -> [(node, start)]
    zel_started = {}  # ZEL pid -> exec time
    forked = {}  # compiler child pid -> (run, fork time)
    main_span = {}  # ZEL pid -> (main entry, main return)
    samples = []  # (time, pid, period seconds, dso)
    intervals = []  # (pid, start, end, node)
    for line in text.splitlines():
        match = LINE.match(line)
        if not match:
            continue
        comm, pid, at = match["comm"].strip(), int(match["pid"]), float(match["time"])
        event, rest = match["event"], match["rest"]
        if event == "cpu-clock":
            if pid in ours:
                # "ADDRESS SYMBOL+OFFSET (LIBRARY)": the address differs from run to run.
                where = re.sub(r"\+0x[0-9a-f]+", "", rest.split(" ", 1)[-1])
                samples.append((at, pid, int(match["period"]) / 1e9, where))
            continue
        if event == "sched:sched_process_fork":
            fields = dict(re.findall(r"(\w+)=(\S+)", rest))
            parent, new = int(fields["pid"]), int(fields["child_pid"])
            if parent in ours:
                ours.add(new)
                if parent in zel_started:
                    forked[new] = (run, at)
            continue
        if pid not in ours:
            continue
        if event == "sched:sched_process_exec" and comm == "ZEL":
            run += 1
            zel_started[pid] = at
            stacks[pid] = []
        elif event == "sched:sched_process_exec" and pid in forked:
            exec_wait.close(forked[pid][0], forked[pid][1], at)
            intervals.append((pid, forked[pid][1], at, exec_wait))
            forked[pid] = (forked[pid][0], forked[pid][1], at)
        elif event == "sched:sched_process_exit" and pid in forked:
            entry = forked.pop(pid)
            child.close(entry[0], entry[1], at)
            intervals.append((pid, entry[1], at, child))
            if len(entry) == 3:
                compiler.close(entry[0], entry[2], at)
                intervals.append((pid, entry[2], at, compiler))
        elif event == "sched:sched_process_exit" and pid in zel_started:
            started = zel_started.pop(pid)
            root.close(run, started, at)
            intervals.append((pid, started, at, root))
            if main_span.get(pid):
                begun, ended = main_span.pop(pid)
                before_main.close(run, started, begun)
                intervals.append((pid, started, begun, before_main))
                after_main.close(run, ended, at)
                intervals.append((pid, ended, at, after_main))
        elif event.startswith(f"{GROUP}:s") and pid in stacks:
            index = int(event.split(":s")[1].split("_")[0])
            stack = stacks[pid]
            if event.endswith("_in"):
                parent = stack[-1][0] if stack else root
                label = STEPS[index][2]
                stack.append((parent.children.setdefault(label, Node(label)), at))
            elif stack:
                node, start = stack.pop()
                node.close(run, start, at)
                intervals.append((pid, start, at, node))
                if index == 0:
                    main_span[pid] = (start, at)
    # Each sample counts for every interval of its process that holds it.
    by_pid = collections.defaultdict(list)
    for pid, start, end, node in intervals:
        by_pid[pid].append((start, end, node))
    for items in by_pid.values():
        items.sort(key=lambda item: item[0])
    starts = {pid: [item[0] for item in items] for pid, items in by_pid.items()}
    compiler_pids = {pid for pid, items in by_pid.items() if any(n is child for _, _, n in items)}
    for at, pid, period, dso in samples:
        items = by_pid.get(pid, [])
        for start, end, node in items[: bisect.bisect_right(starts.get(pid, []), at)]:
            if start <= at <= end:
                node.cpu += period
                node.symbols[dso] += period
        program = "themec.exe" if pid in compiler_pids else "ZEL"
        if "ld-linux" in dso:
            loader[program] += period
        if "kernel" in dso:
            kernel_cpu[program] += period
    # The compiler child runs while "running the compiler" waits for it.
    runner = find(root, "running the compiler")
    if runner is not None:
        runner.children[child.label] = child
    main_node = root.children.pop("ZEL main", None)
    root.children[before_main.label] = before_main
    if main_node is not None:
        root.children[main_node.label] = main_node
    root.children[after_main.label] = after_main
    return root, run + 1, loader, kernel_cpu


def find(node, label):
    if node.label == label:
        return node
    for child in node.children.values():
        hit = find(child, label)
        if hit is not None:
            return hit
    return None


def find_all(node, label):
    found = [node] if node.label == label else []
    for child in node.children.values():
        found += find_all(child, label)
    return found


def median_wall(node, runs):
    return statistics.median([node.walls.get(run, 0.0) for run in range(runs)]) * 1e3


def show(node, runs, depth=0):
    wall = median_wall(node, runs)
    cpu = node.cpu / runs * 1e3
    calls = node.calls / runs
    print(f"{'  ' * depth}{node.label:<{52 - 2 * depth}} {calls:6.1f} {wall:9.2f} {cpu:9.2f}")
    if node.children:
        for child in node.children.values():
            show(child, runs, depth + 1)
        rest_wall = wall - sum(median_wall(child, runs) for child in node.children.values())
        rest_cpu = cpu - sum(child.cpu / runs * 1e3 for child in node.children.values()
                             if not child.other_process)
        print(f"{'  ' * (depth + 1)}{'(the rest)':<{50 - 2 * depth}} {'':6} {rest_wall:9.2f} "
              f"{rest_cpu:9.2f}")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dist", required=True)
    parser.add_argument("--debug", required=True)
    parser.add_argument("--package", required=True)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--temp")
    parser.add_argument("--symbols", action="append", default=[], metavar="STEP",
                        help="also list the functions that take the CPU time of the step")
    args = parser.parse_args(argv[1:])
    if not shutil.which("perf") or not os.access(os.path.join(TRACING, "uprobe_events"), os.W_OK):
        print("phases.py: needs perf and a writable " + TRACING, file=sys.stderr)
        return 2
    dist = os.path.abspath(args.dist)
    temp = args.temp or tempfile.mkdtemp(prefix="zel-phases-")
    os.makedirs(temp, exist_ok=True)
    remove_probes()
    try:
        register_probes(dist, os.path.abspath(args.debug))
        text, shell_pid = record(dist, os.path.abspath(args.package), args.runs, temp)
    finally:
        remove_probes()
    root, runs, loader, kernel_cpu = analyse(text, shell_pid)
    print(f"{runs} conversions of {args.package}; load: {open('/proc/loadavg').read().strip()}")
    print(f"{'step':<52} {'calls':>6} {'wall ms':>9} {'CPU ms':>9}   (wall: median; CPU: mean)")
    show(root, runs)
    for label in args.symbols:
        found = collections.Counter()
        for node in find_all(root, label):
            found.update(node.symbols)
        if not found:
            print(f"phases.py: no step \"{label}\"", file=sys.stderr)
            continue
        print(f"\nCPU of \"{label}\" by function (ms per conversion)")
        for symbol, seconds in found.most_common(25):
            print(f"  {seconds / runs * 1e3:7.3f}  {symbol}")
    for program in ("ZEL", "themec.exe"):
        print(f"CPU of {program} in the dynamic loader: {loader[program] / runs * 1e3:.2f} ms, "
              f"in the system kernel: {kernel_cpu[program] / runs * 1e3:.2f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
