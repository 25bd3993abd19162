#!/usr/bin/env python3
"""Converts the same packages with the Linux and the Windows build and compares the results.

Usage: python3 tests/cross_build_packages.py [--entries-only] [--wine-locale L] LINUX_DIST WINDOWS_DIST

LINUX_DIST holds ZEL, WINDOWS_DIST holds ZEL.exe (run through wine, with the caller's
WINEPREFIX). With --entries-only the deflated bytes may differ (a Linux build deflating with
other engines than zlib): the entries must still hold the same bytes under the same names,
flags, times and attributes. The inputs are the bundled examples, generated packages (a typical theme, one of
2,000 files, one with names outside ASCII, one whose description file is in windows-1252) and a
few that must fail. Both runs happen in the time zone UTC. For every input the console bytes and
the exit code must be the same; the packages must hold the same entries in the same order with
the same bytes, names, flags, methods, sizes, attributes and extra fields, and the whole archives
must be byte for byte the same apart from the time stamps of the files made during the run (the
compiled skin and the descriptors), which must lie within the run. Copied files keep the time
stamps of the input on both.

Then a table of names beyond the ANSI code page of any Windows system (CJK, an astral
character, "Caf\u00e9", names ending in ".") is converted by both: each case names the theme's
title, the temporary folder (TEMP and TMP, in its absolute, rooted "\\x" or drive-relative "Z:x"
form), the input package and the output package, and holds a content file whose final name ends
in ".". The Windows runs set TEMP through the Windows parent of the tests
(WINDOWS_DIST/../tests/zel_windows_parent.exe), since wine hands a program started from Linux
the TEMP of its prefix. --wine-locale runs wine in that locale (for instance ja_JP.UTF-8, whose
ANSI code page is 932; LOCPATH may name a folder where localedef made it).
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "examples"))
sys.path.insert(0, str(ROOT / "bench"))
import make_examples  # noqa: E402
import make_packages  # noqa: E402

# Linux ZEL does not depend on the locale; wine maps Windows file names to Unix ones in the
# locale's character set, so it needs a UTF-8 one for names beyond ASCII.
LINUX_ENVIRONMENT = dict(os.environ, TZ="UTC", LC_ALL="C")
WINE_ENVIRONMENT = dict(os.environ, TZ="UTC", LC_ALL="C.UTF-8", WINEDEBUG="-all")
LOCAL_HEADER = b"PK\x03\x04"
CENTRAL_HEADER = b"PK\x01\x02"
END_OF_CENTRAL = b"PK\x05\x06"


def windows_path(path):
    """The path as the Windows program sees it: wine maps the Unix root to drive Z:."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def rewrite_entries(path, change):
    """Rewrites the zip with change(name, bytes) -> (name, bytes) applied to every entry."""
    with zipfile.ZipFile(path) as source:
        entries = [(info, source.read(info)) for info in source.infolist()]
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as target:
        for info, data in entries:
            name, data = change(info.filename, data)
            target.writestr(make_packages.entry_info(name), data)


def make_inputs(folder):
    """The packages both builds convert, and those that must fail, as {name: path}."""
    make_examples.main(["make_examples.py", str(folder)])
    inputs = {p.stem: p for p in sorted(folder.glob("*.zip"))}
    for name in ("typical", "many"):
        make_packages.write_package(folder / f"{name}.zip", name)
        inputs[name] = folder / f"{name}.zip"

    # Names beyond ASCII: the title, folders and files.
    accented = folder / "accented.zip"
    shutil.copy(inputs["typical"], accented)
    renames = {"wallpaper.jpg": "fond d\u2019\u00e9cran.jpg", "sounds/ring.mp3": "t\u00f6ne/\u266b ring.mp3",
               "skin/image00.png": "skin/\u753b\u50cf00.png"}

    def accent(name, data):
        if name == "config.spc":
            text = data.decode("utf-8").replace("Bench Typical", "Caf\u00e9 \u00e0 la cr\u00e8me")
            for old, new in renames.items():
                text = text.replace(f'file="{old}"', f'file="{new}"')
            return name, text.encode("utf-8")
        return renames.get(name, name), data

    rewrite_entries(accented, accent)
    inputs["accented"] = accented

    # A description file in windows-1252, with characters of its 0x80 to 0x9F range.
    western = folder / "western.zip"
    shutil.copy(inputs["typical"], western)

    def to_1252(name, data):
        if name != "config.spc":
            return name, data
        text = data.decode("utf-8").replace('encoding="UTF-8"', 'encoding="windows-1252"')
        text = text.replace("Bench Typical", "\u201cNo\u00ebl\u201d \u2013 5 \u20ac")
        return name, text.encode("cp1252")

    rewrite_entries(western, to_1252)
    inputs["western"] = western

    # A package whose own path, and the output's, hold characters beyond ASCII.
    named = folder / "th\u00e8me \u2602.zip"
    shutil.copy(inputs["typical"], named)
    inputs[named.stem] = named

    # Packages that must fail the same way: a name leaving the folder, no description file.
    escaping = folder / "escaping.zip"
    shutil.copy(inputs["typical"], escaping)
    rewrite_entries(escaping, lambda n, d: (("..\\" + n) if n.endswith(".jpg") else n, d))
    inputs["escaping"] = escaping
    bare = folder / "bare.zip"
    with zipfile.ZipFile(bare, "w") as archive:
        archive.writestr(make_packages.entry_info("readme.txt"), b"no description here")
    inputs["bare"] = bare
    inputs["missing"] = folder / "missing.zip"
    return inputs


# (label, title, TEMP form, TEMP folder, input package, output package); the paths lie below a
# folder of each system's own.
NAME_CASES = [
    ("accent", "Caf\u00e9 cr\u00e8me", "absolute", "temp Caf\u00e9", "caf\u00e9.zip",
     "out Caf\u00e9/caf\u00e9.zip"),
    ("cjk", "\u30c6\u30fc\u30de \u4e3b\u9898", "absolute", "\u4e34\u65f6 \u30c6\u30f3\u30d7",
     "\u4e3b\u9898.zip", "\u51fa\u529b/\u30c6\u30fc\u30de.zip"),
    ("astral", "Smile \U0001f600", "absolute", "temp \U0001f600", "\U0001f600.zip",
     "out \U0001f600/\U0001f600 theme.zip"),
    ("dots", "Dotted.", "absolute", "temp.", "dotted..zip", "out./dotted..zip"),
    ("rooted temp", "Caf\u00e9 \u4e3b\u9898", "rooted", "rooted temp \u4e3b", "rooted.zip",
     "rooted/caf\u00e9.zip"),
    ("drive-relative temp", "\U0001f600 Caf\u00e9", "drive-relative", "drive temp \U0001f600",
     "drive.zip", "drive/\U0001f600.zip"),
]


def run(command, cwd, environment):
    started = time.time()
    result = subprocess.run(command, cwd=cwd, env=environment, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=300)
    return result.returncode, result.stdout, (started, time.time())


def central_directory(data):
    """(offset of each central header, offset of each local header) of a zip's bytes."""
    end = data.rindex(END_OF_CENTRAL)
    count, size, start = struct.unpack("<HII", data[end + 10:end + 20])
    centrals, locals_ = [], []
    at = start
    for _ in range(count):
        if data[at:at + 4] != CENTRAL_HEADER:
            raise ValueError(f"no central header at {at}")
        name_length, extra_length, comment_length = struct.unpack("<HHH", data[at + 28:at + 34])
        centrals.append(at)
        locals_.append(struct.unpack("<I", data[at + 42:at + 46])[0])
        at += 46 + name_length + extra_length + comment_length
    return centrals, locals_


def without_times(data):
    """The archive's bytes with the date and time of every entry zeroed, in both headers."""
    masked = bytearray(data)
    centrals, locals_ = central_directory(data)
    for at in centrals:
        masked[at + 12:at + 16] = bytes(4)
    for at in locals_:
        if data[at:at + 4] != LOCAL_HEADER:
            raise ValueError(f"no local header at {at}")
        masked[at + 10:at + 14] = bytes(4)
    return bytes(masked)


def within(date_time, window):
    """The entry time (local time, here UTC, in two-second steps) lies in the run's window."""
    stamp = time.mktime(date_time + (0, 0, -1))
    return window[0] - 2 <= stamp <= window[1] + 2


def compare(name, source, linux, windows, problems, entries_only):
    linux_data, windows_data = linux[0].read_bytes(), windows[0].read_bytes()
    a, b = zipfile.ZipFile(linux[0]), zipfile.ZipFile(windows[0])
    original = {}
    if source.exists():
        with zipfile.ZipFile(source) as package:
            original = {info.CRC: info.date_time for info in package.infolist()}
    if [i.filename for i in a.infolist()] != [i.filename for i in b.infolist()]:
        problems.append(f"{name}: entries differ: {a.namelist()} / {b.namelist()}")
        return
    fields = ("orig_filename", "flag_bits", "compress_type", "CRC", "file_size", "external_attr",
              "internal_attr", "create_system", "create_version", "extract_version", "extra",
              "comment") + (() if entries_only else ("compress_size",))
    for x, y in zip(a.infolist(), b.infolist()):
        for field in fields:
            if getattr(x, field) != getattr(y, field):
                problems.append(f"{name}/{x.filename}: {field} {getattr(x, field)!r} / "
                                f"{getattr(y, field)!r}")
        if a.read(x) != b.read(y):
            problems.append(f"{name}/{x.filename}: the bytes differ")
        if x.CRC in original:
            # A copied file keeps the time of its input entry on both systems.
            if x.date_time != original[x.CRC] or y.date_time != original[x.CRC]:
                problems.append(f"{name}/{x.filename}: copied with {x.date_time} / {y.date_time}, "
                                f"the input has {original[x.CRC]}")
        elif not within(x.date_time, linux[1]) or not within(y.date_time, windows[1]):
            problems.append(f"{name}/{x.filename}: made at {x.date_time} / {y.date_time}, "
                            "outside its run")
    if not entries_only and without_times(linux_data) != without_times(windows_data):
        problems.append(f"{name}: the archives differ beyond the entry times")


def named_package(template, path, title):
    """The template package with the title and a wallpaper named "wallpaper.", whose final name
    ends in "." as that of a content file without an extension does."""
    shutil.copy(template, path)

    def rename(name, data):
        if name == "config.spc":
            text = data.decode("utf-8").replace("Bench Typical", title)
            return name, text.replace('file="wallpaper.jpg"', 'file="wallpaper."').encode("utf-8")
        return ("wallpaper." if name == "wallpaper.jpg" else name), data

    rewrite_entries(path, rename)


def windows_temp(folder, form, cwd):
    """TEMP in the form the case names, as ZEL.exe started in cwd reads it."""
    absolute = windows_path(folder)
    if form == "rooted":
        return absolute[2:]
    if form == "drive-relative":
        return "Z:" + os.path.relpath(folder, cwd).replace("/", "\\")
    return absolute


def convert_names(scratch, template, linux_dist, windows_dist, wine, parent, problems,
                  entries_only):
    """Converts every name case with both builds; returns how many both converted."""
    converted = 0
    for label, title, form, temp, package, output in NAME_CASES:
        case = scratch / "names" / label
        source = case / "in" / package
        outputs = {}
        for system in ("linux", "windows"):
            (case / system / temp).mkdir(parents=True)
            outputs[system] = case / system / output
            outputs[system].parent.mkdir(parents=True, exist_ok=True)
        source.parent.mkdir(parents=True)
        named_package(template, source, title)
        linux_temp = str(case / "linux" / temp)
        linux = run([str(linux_dist / "ZEL"), str(source), str(outputs["linux"])], linux_dist,
                    dict(LINUX_ENVIRONMENT, TEMP=linux_temp, TMP=linux_temp))
        value = windows_temp(case / "windows" / temp, form, windows_dist)
        windows = run([wine, str(parent), "--set", f"TEMP={value}", "--set", f"TMP={value}", "--",
                       windows_path(windows_dist / "ZEL.exe"), windows_path(source),
                       windows_path(outputs["windows"])], windows_dist, WINE_ENVIRONMENT)
        if linux[:2] != windows[:2] or linux[0] != 0:
            problems.append(f"names/{label}: exit {linux[0]} {linux[1]!r} / {windows[0]} "
                            f"{windows[1]!r}")
            continue
        compare(f"names/{label}", source, (outputs["linux"], linux[2]),
                (outputs["windows"], windows[2]), problems, entries_only)
        names = [i.filename for i in zipfile.ZipFile(outputs["windows"]).infolist()]
        if not any(name.endswith(".") for name in names):
            problems.append(f"names/{label}: no entry ends in '.': {names}")
        staged = case / "windows" / temp / "ZEL-Temp" / "QTheme"
        if staged.is_dir():
            on_disk = sorted(p.name for p in staged.iterdir() if p.is_file()
                             and not p.name.endswith((".lua", ".exe")))
            if on_disk != sorted(names):
                problems.append(f"names/{label}: staged {on_disk}, packed {sorted(names)}")
        else:
            problems.append(f"names/{label}: no work tree in the temporary folder {value}")
        converted += 1
    return converted


def main(argv):
    entries_only = "--entries-only" in argv
    argv = [a for a in argv if a != "--entries-only"]
    if "--wine-locale" in argv:
        at = argv.index("--wine-locale")
        WINE_ENVIRONMENT.update(LC_ALL=argv[at + 1])
        del argv[at:at + 2]
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    linux_dist, windows_dist = Path(argv[1]).resolve(), Path(argv[2]).resolve()
    wine = shutil.which("wine")
    if wine is None:
        print("wine is not installed", file=sys.stderr)
        return 2
    parent = windows_dist.parent / "tests" / "zel_windows_parent.exe"
    if not parent.exists():
        print(f"the Windows parent of the tests is missing: {parent}", file=sys.stderr)
        return 2
    problems = []
    with tempfile.TemporaryDirectory(prefix="zel-cross-") as scratch:
        scratch = Path(scratch)
        inputs = make_inputs(scratch / "in")
        for system in ("linux", "windows", "linux-temp"):
            (scratch / system).mkdir()
        # The Linux runs get a temporary folder of their own; wine keeps its own in its prefix.
        LINUX_ENVIRONMENT.update(TEMP=str(scratch / "linux-temp"))
        converted = 0
        for name, source in inputs.items():
            linux_out = scratch / "linux" / f"{name}.zip"
            windows_out = scratch / "windows" / f"{name}.zip"
            linux = run([str(linux_dist / "ZEL"), str(source), str(linux_out)], linux_dist,
                        LINUX_ENVIRONMENT)
            windows = run([wine, "ZEL.exe", windows_path(source), windows_path(windows_out)],
                          windows_dist, WINE_ENVIRONMENT)
            if linux[:2] != windows[:2]:
                problems.append(f"{name}: exit {linux[0]} {linux[1]!r} / {windows[0]} {windows[1]!r}")
                continue
            if linux[0] != 0:
                if linux_out.exists() or windows_out.exists():
                    problems.append(f"{name}: a failed run left a package")
                continue
            compare(name, source, (linux_out, linux[2]), (windows_out, windows[2]), problems,
                    entries_only)
            converted += 1
        print(f"{len(inputs)} inputs, {converted} converted by both builds")
        named = convert_names(scratch, inputs["typical"], linux_dist, windows_dist, wine,
                              windows_path(parent), problems, entries_only)
        print(f"{len(NAME_CASES)} name cases, {named} converted by both builds")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
