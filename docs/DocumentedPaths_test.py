#!/usr/bin/env python3
"""Holds the README and the manual to the build they describe.

Every path below build/ that a code block of README.md or docs/getting-started.md names exists in
the build tree under test, and every path below /usr/ that one names exists in an installation of
that tree (made here with cmake --install into a temporary prefix). VERSION and ARCH in a name
stand for the project's version and the Debian architecture. The Debian package is looked for only
when cpack ran in the build (the lintian test runs it). Every relative link of the installed manual
leads to an installed file.

Usage: DocumentedPaths_test.py SOURCE_DIR BUILD_DIR VERSION CMAKE
"""
import os
import re
import subprocess
import sys
import tempfile

DOCUMENTS = ["README.md", "docs/getting-started.md"]
# A path starts a word of a code block; it ends at a blank, a quote or a bracket, and a comma or
# colon after it is the sentence's.
PATH = re.compile(r"(?<![\w./$-])(build|/usr)/[^\s`'\"<>|;()\[\]]*")
LINK = re.compile(r"\]\(([^)\s]+)\)")


def code_blocks(text):
    """The lines of the fenced code blocks of a Markdown text."""
    lines, inside = [], False
    for line in text.splitlines():
        if line.lstrip().startswith("```"):
            inside = not inside
        elif inside:
            lines.append(line)
    return lines


def named_paths(source):
    paths = []
    for document in DOCUMENTS:
        with open(os.path.join(source, document), encoding="utf-8") as f:
            for line in code_blocks(f.read()):
                for match in PATH.finditer(line):
                    paths.append((document, match.group(0).rstrip(",.:")))
    return paths


def install(cmake, build, prefix):
    subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)


def broken_links(doc_dir):
    broken = []
    for folder, _, files in os.walk(doc_dir):
        for name in files:
            if not name.endswith(".md"):
                continue
            page = os.path.join(folder, name)
            with open(page, encoding="utf-8") as f:
                for target in LINK.findall(f.read()):
                    if re.match(r"^[a-z]+:", target) or target.startswith("#"):
                        continue
                    if not os.path.exists(os.path.join(folder, target.split("#")[0])):
                        broken.append(f"{os.path.relpath(page, doc_dir)} links to {target}")
    return broken


def main():
    source, build, version, cmake = sys.argv[1:5]
    arch = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                          text=True).stdout.strip()
    cpack_ran = os.path.isdir(os.path.join(build, "_CPack_Packages"))
    failures = []
    paths = named_paths(source)
    # A pattern that stops matching must not let the test pass on nothing.
    for expected in ["build/bin/zel", "build/dist/ZEL", "/usr/bin/zel"]:
        if expected not in [path for _, path in paths]:
            failures.append(f"no code block names {expected}: the paths are not found")

    with tempfile.TemporaryDirectory() as prefix:
        install(cmake, build, prefix)
        checked = 0
        for document, path in paths:
            name = path.replace("VERSION", version).replace("ARCH", arch)
            if name.startswith("build/"):
                if name.endswith(".deb") and not cpack_ran:
                    print(f"{document}: {path}: cpack has not run in this build, not checked")
                    continue
                where = os.path.join(build, name[len("build/"):])
            else:
                where = os.path.join(prefix, name[len("/usr/"):])
            checked += 1
            if not os.path.exists(where):
                failures.append(f"{document} names {path}, which is not at {where}")
        failures += broken_links(os.path.join(prefix, "share", "doc", "zel"))

    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        return 1
    print(f"{checked} paths of the README and the manual exist; the manual's links lead to its pages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
