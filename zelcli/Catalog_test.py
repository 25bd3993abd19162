#!/usr/bin/env python3
"""End-to-end tests of zel convert on a catalog: python3 zelcli/Catalog_test.py ZEL_PROGRAM

A generated catalog of a few dozen packages, some broken on purpose, converted with --output-dir:
every output is the package converted on its own, the report is complete, --resume converts only
what is missing, and an interrupted run leaves no temporary folder and no partial output.
"""

import hashlib
import json
import os
import pty
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

import jsonschema
from pathlib import Path

GENERATOR = Path(__file__).resolve().parent.parent / "bench" / "make_catalog.py"
ZEL = ""
RUN_GUARD = 300  # seconds: a run that takes longer has hung
REPORT = "zel-report.jsonl"
EARLIER_REPORT = re.compile(r"zel-report\.\d+\.jsonl")
SCHEMA = json.loads((Path(__file__).resolve().parent.parent / "docs" / "zel-result.schema.json")
                    .read_text(encoding="utf-8"))


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


def entries(path):
    """The entries of a zip with what a converted package must keep: bytes, method, attributes.
    Entry times are the time of the conversion and differ between any two runs."""
    with zipfile.ZipFile(path) as archive:
        return [(i.filename, archive.read(i), i.compress_type, i.external_attr, i.flag_bits)
                for i in archive.infolist()]


def report_lines(folder):
    text = (Path(folder) / REPORT).read_text(encoding="utf-8")
    return [json.loads(line) for line in text.splitlines()]


def stable(line):
    """A report line without what differs between two runs of the same package: only the time
    it took (the output's bytes, and so its digest, are the same on every run)."""
    return {k: v for k, v in line.items() if k != "seconds"}


class CatalogTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="zel-catalog-test-")
        cls.root = Path(cls.scratch.name)
        cls.catalog = cls.root / "catalog"
        subprocess.run([sys.executable, GENERATOR, cls.catalog, "mixed", "36"], check=True)
        cls.packages = sorted(str(p) for p in cls.catalog.rglob("*.zip"))
        cls.broken = {str(cls.catalog / line.split("\t")[0])
                      for line in (cls.catalog / "broken.txt").read_text().splitlines()}
        # Every run gets this temporary folder: after any run it must be empty again.
        cls.temp = cls.root / "temp"
        cls.temp.mkdir()
        cls.env = {k: v for k, v in os.environ.items() if k not in ("TEMP", "TMP", "TMPDIR")}
        cls.env["TMPDIR"] = str(cls.temp)

        # Each package converted on its own, the way a person converts one.
        cls.alone = {}
        (cls.root / "alone").mkdir()
        for package in cls.packages:
            output = cls.root / "alone" / (Path(package).stem + "-qtheme.zip")
            run = cls.zel("convert", package, output, "--json")
            cls.alone[package] = (json.loads(run.stdout), output)

        cls.uninterrupted = cls.root / "uninterrupted"
        cls.first = cls.zel("convert", cls.catalog, "--output-dir", cls.uninterrupted, "--jobs", "4")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    @classmethod
    def zel(cls, *args, **options):
        options.setdefault("stderr", subprocess.PIPE)
        run = subprocess.run([ZEL, *map(str, args)], stdout=subprocess.PIPE, text=True,
                             env=cls.env, timeout=RUN_GUARD, **options)
        if run.returncode not in (0, 1, 3):
            raise AssertionError(f"zel {' '.join(map(str, args))} ended with {run.returncode}:\n"
                                 f"{run.stderr}")
        return run

    def assertTempIsEmpty(self):
        self.assertEqual(list(self.temp.iterdir()), [], "temporary folders left behind")

    def assertOutputsMatchReport(self, folder):
        """Every file in the folder is the report or an output that a line says converted."""
        lines = report_lines(folder)
        converted = {line["output"]: line for line in lines if line["result"] == "converted"}
        for path in Path(folder).iterdir():
            if path.name == REPORT or EARLIER_REPORT.fullmatch(path.name):
                continue
            self.assertIn(str(path), converted, "an output without a report line")
            self.assertEqual(converted[str(path)]["output_sha256"], sha256(path), path)
        for output in converted:
            self.assertTrue(Path(output).is_file(), output)

    def test_every_output_is_the_package_converted_alone_and_the_report_is_complete(self):
        self.assertEqual(self.first.returncode, 1, "some packages are broken")
        self.assertIn("30 of 36 packages converted, 6 failed", self.first.stdout)
        self.assertNotIn("\r", self.first.stdout + self.first.stderr, "no progress bar on a pipe")

        lines = report_lines(self.uninterrupted)
        self.assertEqual(sorted(line["input"] for line in lines), self.packages)
        for line in lines:
            package = line["input"]
            alone, alone_output = self.alone[package]
            with self.subTest(package=package):
                self.assertEqual(list(line), ["schema", "command", "input", "input_sha256",
                                              "output", "output_sha256", "result", "id", "key",
                                              "text", "model", "errors", "warnings", "findings",
                                              "seconds"])
                self.assertEqual(list(line), list(alone), "one shape, single or in a catalog")
                self.assertEqual(line["input_sha256"], sha256(package))
                self.assertEqual(line["result"], "failed" if package in self.broken else "converted")
                for field in ("schema", "command", "input", "input_sha256", "output_sha256",
                              "result", "id", "key", "text", "model", "errors", "warnings",
                              "findings"):
                    self.assertEqual(line[field], alone[field], field)
                self.assertEqual(line["warnings"],
                                 sum(f["severity"] == "warning" for f in line["findings"]))
                self.assertGreater(line["seconds"], 0)
                if line["result"] == "converted":
                    self.assertEqual(line["output"],
                                     str(self.uninterrupted / (Path(package).stem + "-qtheme.zip")))
                    self.assertEqual(entries(line["output"]), entries(alone_output))
                else:
                    self.assertIsNone(line["output"])
                    self.assertIsNone(line["output_sha256"])
        self.assertOutputsMatchReport(self.uninterrupted)
        self.assertTempIsEmpty()

    def test_every_result_has_the_shape_of_the_schema(self):
        validator = jsonschema.Draft202012Validator(SCHEMA)
        jsonschema.Draft202012Validator.check_schema(SCHEMA)
        single = [alone for alone, _ in self.alone.values()]
        checked = [json.loads(self.zel("check", package, "--json").stdout)
                   for package in self.packages[:6] + sorted(self.broken)[:2]]
        lines = report_lines(self.uninterrupted)
        for label, results in (("zel convert --json", single), ("zel check --json", checked),
                               ("a catalog line", lines)):
            with self.subTest(label):
                self.assertTrue(results)
                for result in results:
                    errors = [e.message for e in validator.iter_errors(result)]
                    self.assertEqual(errors, [], f"{label}: {result}")
        self.assertEqual({line["result"] for line in checked}, {"checked", "unreadable"})
        # A line that breaks the shape is told apart, so that the check above can fail.
        broken = dict(lines[0], schema=2, findings=[{"severity": "fatal"}])
        self.assertEqual({e.absolute_path[0] for e in validator.iter_errors(broken)},
                         {"schema", "findings"})

    def test_check_takes_a_catalog_and_gives_the_lines_of_single_checks(self):
        run = self.zel("check", self.catalog, "--json", "--jobs", "4")
        lines = [json.loads(line) for line in run.stdout.splitlines()]
        unreadable = [l["input"] for l in lines if l["result"] == "unreadable"]
        with_errors = [l["input"] for l in lines if l["result"] == "checked" and l["errors"]]
        self.assertTrue(unreadable)
        self.assertEqual(run.returncode, 1, "a package that cannot be read counts before errors")
        self.assertEqual(set(unreadable + with_errors), self.broken,
                         "each package that does not convert is found wanting")
        self.assertEqual([line["input"] for line in lines], self.packages, "in the plan's order")
        for line in lines[:5]:
            alone = json.loads(self.zel("check", line["input"], "--json").stdout)
            self.assertEqual(stable(line), stable(alone))
        words = self.zel("check", self.catalog)
        self.assertIn(f"zel: 36 packages checked: {36 - len(self.broken)} without errors, "
                      f"{len(with_errors)} with errors, {len(unreadable)} cannot be read\n",
                      words.stdout)
        for package in self.broken:
            self.assertIn(package, words.stdout + words.stderr)

    def test_resume_converts_only_what_is_missing_or_changed(self):
        catalog = self.root / "resume-catalog"
        shutil.copytree(self.catalog, catalog)
        out = self.root / "resume-out"
        shutil.copytree(self.uninterrupted, out)
        # The report names the first catalog; this copy's lines say the same of its packages.
        (out / REPORT).write_text((out / REPORT).read_text().replace(
            str(self.catalog) + "/", str(catalog) + "/").replace(
            str(self.uninterrupted) + "/", str(out) + "/"))
        converted = sorted(line["input"] for line in report_lines(out) if line["result"] == "converted")
        removed, damaged, changed = converted[0], converted[1], converted[2]
        Path(out / (Path(removed).stem + "-qtheme.zip")).unlink()
        Path(out / (Path(damaged).stem + "-qtheme.zip")).write_bytes(b"half written")
        shutil.copy(catalog / "mixed-00007.zip", changed)  # another package under the same name

        run = self.zel("convert", catalog, "--output-dir", out, "--resume", "--json")
        self.assertEqual(run.returncode, 1)
        ran = sorted(json.loads(line)["input"] for line in run.stdout.splitlines())
        broken = sorted(p.replace(str(self.catalog), str(catalog)) for p in self.broken)
        self.assertEqual(ran, sorted([removed, damaged, changed] + broken))
        lines = report_lines(out)
        self.assertEqual(sorted(line["input"] for line in lines),
                         sorted(p.replace(str(self.catalog), str(catalog)) for p in self.packages))
        self.assertEqual(next(l for l in lines if l["input"] == changed)["input_sha256"],
                         sha256(changed))
        self.assertOutputsMatchReport(out)

        again = self.zel("convert", catalog, "--output-dir", out, "--resume", "--json")
        self.assertEqual(sorted(json.loads(line)["input"] for line in again.stdout.splitlines()),
                         broken, "only the broken packages are tried again")
        self.assertTempIsEmpty()

    def test_an_interrupted_run_resumes_to_the_uninterrupted_result(self):
        # A kill of zel alone, and a Ctrl-C on a terminal, which reaches every ZEL as well.
        for label, group in (("zel interrupted", False), ("Ctrl-C to the process group", True)):
            with self.subTest(label):
                out = self.root / ("interrupted-group" if group else "interrupted")
                zel = subprocess.Popen([ZEL, "convert", str(self.catalog), "--output-dir", str(out),
                                        "--jobs", "2"], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE, text=True, env=self.env,
                                       start_new_session=True)
                deadline = time.monotonic() + RUN_GUARD
                while zel.poll() is None and time.monotonic() < deadline:
                    report = out / REPORT
                    if report.is_file() and report.read_text().count("\n") >= 4:
                        break
                    time.sleep(0.002)
                if group:
                    os.killpg(zel.pid, signal.SIGINT)
                else:
                    zel.send_signal(signal.SIGINT)
                stdout, stderr = zel.communicate(timeout=RUN_GUARD)
                self.assertEqual(zel.returncode, 4, "stopped, which is no failure")
                self.assertIn("ZEL_CMD_Catalog_interrupted", stderr)
                finished = len(report_lines(out))
                self.assertLess(finished, len(self.packages), "the run was cut short")
                self.assertIn(f"{sum(l['result'] == 'converted' for l in report_lines(out))} of 36",
                              stdout)
                self.assertTempIsEmpty()
                self.assertOutputsMatchReport(out)

                # The command it prints goes on from where it stopped.
                said = stderr.split("to go on, run:\n", 1)[1].strip()
                self.assertEqual(shlex.split(said), ["zel", "convert", "--resume", "--output-dir",
                                                     str(out), "--jobs", "2", "--",
                                                     str(self.catalog)])
                resumed = self.zel(*shlex.split(said)[1:])
                self.assertEqual(resumed.returncode, 1)
                self.assertIn("30 of 36 packages converted, 6 failed", resumed.stdout)
                self.assertEqual(sorted(map(json.dumps, map(stable, report_lines(out)))),
                                 sorted(json.dumps(stable(line)).replace(
                                     str(self.uninterrupted), str(out))
                                        for line in report_lines(self.uninterrupted)))
                for line in report_lines(out):
                    if line["output"]:
                        self.assertEqual(entries(line["output"]), entries(line["output"].replace(
                            str(out), str(self.uninterrupted))))
                self.assertOutputsMatchReport(out)
                self.assertTempIsEmpty()

    def test_a_rerun_keeps_the_earlier_report_and_skips_converted_packages(self):
        base = self.root / "rerun"
        good, bad = self.package_copies(base / "in", 2, 1)
        # An output of an earlier single conversion, beside its package.
        single = base / "in" / (good[0].stem + "-qtheme.zip")
        self.zel("convert", good[0], single)
        out = base / "out"
        first = self.zel("convert", base / "in", "--output-dir", out)
        self.assertEqual(first.returncode, 1, first.stderr)
        self.assertIn("zel: 2 of 3 packages converted, 1 failed", first.stdout)
        self.assertIn("zel: 1 package skipped: converted by zel before", first.stdout)
        self.assertIn(f"zel: failed:\n  {bad[0]}  (", first.stdout, "the failed package is named")
        [skipped] = [line for line in report_lines(out) if line["result"] == "skipped"]
        self.assertEqual((skipped["input"], skipped["key"]),
                         (str(single), "ZEL_CMD_Converted_package_skipped"))
        earlier = (out / REPORT).read_bytes()

        quiet = self.zel("convert", base / "in", "--output-dir", out, "-q")
        self.assertEqual(quiet.returncode, 1)
        self.assertIn(f"zel: the earlier report is kept as {out / 'zel-report.1.jsonl'}\n",
                      quiet.stdout)
        self.assertIn("1 failed", quiet.stdout, "quiet, but a failure is summed up")
        self.assertIn(str(bad[0]), quiet.stdout)
        self.assertEqual((out / "zel-report.1.jsonl").read_bytes(), earlier)
        again = self.zel("convert", base / "in", "--output-dir", out, "-q")
        self.assertEqual((out / "zel-report.1.jsonl").read_bytes(), earlier, "never overwritten")
        self.assertIn("zel-report.2.jsonl", again.stdout)
        self.assertTempIsEmpty()

    def test_an_earlier_report_that_cannot_be_set_aside_stops_the_run_and_stays(self):
        base = self.root / "stuck"
        self.package_copies(base / "in", 1)
        out = base / "out"
        out.mkdir()
        earlier = out / REPORT
        earlier.write_text("an earlier report\n")
        # Every name an earlier report is set aside under (zel-report.1.jsonl to
        # zel-report.99999.jsonl) is taken: the earlier report has nowhere to go.
        for n in range(1, 100000):
            os.close(os.open(out / f"zel-report.{n}.jsonl", os.O_CREAT | os.O_WRONLY, 0o644))
        run = self.zel("convert", base / "in", "--output-dir", out)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn("ZEL_CMD_Report_not_written", run.stderr)
        self.assertEqual(earlier.read_text(), "an earlier report\n")
        self.assertEqual(os.path.getsize(out / "zel-report.1.jsonl"), 0, "never replaced")
        left = [p.name for p in out.iterdir() if not EARLIER_REPORT.fullmatch(p.name)]
        self.assertEqual(left, [REPORT], "no output and no new report")
        self.assertTempIsEmpty()

    def test_two_packages_for_one_output_are_refused_before_any_work(self):
        other = self.root / "clash"
        (other / "sub").mkdir(parents=True)
        shutil.copy(self.packages[0], other / "sub" / Path(self.packages[0]).name)
        out = self.root / "clash-out"
        run = self.zel("convert", self.catalog, other, "--output-dir", out)
        self.assertEqual(run.returncode, 1)
        self.assertIn("ZEL_CMD_Outputs_clash", run.stderr)
        self.assertIn(str(other / "sub" / Path(self.packages[0]).name), run.stderr)
        self.assertFalse(out.exists(), "nothing was written")
        self.assertTempIsEmpty()

    def test_a_terminal_sees_the_progress_bar(self):
        controller, terminal = pty.openpty()
        try:
            out = self.root / "terminal"
            run = self.zel("convert", self.packages[0], self.packages[1], "--output-dir", out,
                           stderr=terminal)
            os.close(terminal)
            terminal = -1
            drawn = b""
            while True:
                try:
                    chunk = os.read(controller, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                drawn += chunk
        finally:
            if terminal >= 0:
                os.close(terminal)
            os.close(controller)
        self.assertEqual(run.returncode, 0, run.stdout)
        self.assertIn(b"[########################] 2/2  0 failed", drawn)
        self.assertRegex(drawn, rb"\d+\.\d/s  0:00 left")
        self.assertIn("2 of 2 packages converted", run.stdout)


    def package_copies(self, folder, count, broken=0):
        """The first converting packages of the catalog, and broken ones, copied into a folder."""
        folder.mkdir(parents=True)
        good = [p for p in self.packages if p not in self.broken][:count]
        bad = sorted(self.broken)[:broken]
        for package in good + bad:
            shutil.copy(package, folder / Path(package).name)
        return [folder / Path(p).name for p in good], [folder / Path(p).name for p in bad]

    def files_below(self, folder):
        """Every file, link and folder below the folder, links not followed, with its bytes."""
        files = {}
        for path in sorted(Path(folder).rglob("*")):
            if path.is_symlink():
                files[str(path)] = "-> " + os.readlink(path)
            elif path.is_file():
                files[str(path)] = path.read_bytes()
            else:
                files[str(path)] = "(folder)"
        return files

    def test_what_stands_at_an_output_name_is_replaced_only_by_a_new_package(self):
        # Each row: what stands at the output name, and whether that package converts.
        rows = (("a folder, the package broken", "folder", False),
                ("a folder, the package sound", "folder", True),
                ("a link to a file outside, the package broken", "link", False),
                ("a link to a file outside, the package sound", "link", True))
        for number, (label, there, converts) in enumerate(rows):
            with self.subTest(label):
                base = self.root / f"standing-{number}"
                good, bad = self.package_copies(base / "in", 1, 1)
                package = good[0] if converts else bad[0]
                out = base / "out"
                out.mkdir()
                output = out / (package.stem + "-qtheme.zip")
                outside = base / "outside.zip"
                outside.write_bytes(b"a file of the user's outside the output folder")
                if there == "folder":
                    (output / "inner").mkdir(parents=True)
                    (output / "inner" / "notes.txt").write_text("the user's notes")
                else:
                    output.symlink_to(outside)
                folder_before = self.files_below(output) if there == "folder" else None
                run = self.zel("convert", package, "--output-dir", out, "--json")
                line = json.loads(run.stdout.splitlines()[0])
                self.assertEqual(outside.read_bytes(), b"a file of the user's outside the output folder")
                if there == "folder":
                    self.assertEqual(run.returncode, 1)
                    self.assertEqual(line["result"], "failed")
                    if converts:
                        self.assertEqual(line["key"], "ZEL_CMD_Output_not_written")
                    self.assertEqual(self.files_below(output), folder_before, "the folder is kept whole")
                elif converts:
                    self.assertEqual(run.returncode, 0, run.stderr)
                    self.assertFalse(output.is_symlink(), "the link is replaced by the package")
                    self.assertEqual(line["output_sha256"], sha256(output))
                else:
                    self.assertEqual(run.returncode, 1)
                    self.assertEqual(os.readlink(output), str(outside), "the link is left as it was")
                self.assertEqual(sorted(p.name for p in out.iterdir()), sorted([output.name, REPORT]),
                                 "nothing else is left in the output folder")
                self.assertTempIsEmpty()

    def test_an_output_that_is_another_name_of_a_package_is_refused_before_any_work(self):
        rows = ("a hard link to a package at an output name",
                "a symbolic link to a package at an output name",
                "an output folder that is a link to the folder of the packages")
        for number, label in enumerate(rows):
            with self.subTest(label):
                base = self.root / f"other-name-{number}"
                (first, second), _ = self.package_copies(base / "in", 2)
                out = base / "out"
                arguments = [base / "in"]
                if number == 2:
                    # The second package is named as the first one's output would be.
                    second = second.rename(second.with_name(first.stem + "-qtheme.zip"))
                    out.symlink_to(base / "in")
                    arguments = [first, second]
                else:
                    out.mkdir()
                    target = out / (first.stem + "-qtheme.zip")
                    if number == 0:
                        os.link(second, target)
                    else:
                        target.symlink_to(second)
                before = self.files_below(base)
                run = self.zel("convert", *arguments, "--output-dir", out)
                self.assertEqual(run.returncode, 1)
                self.assertIn("ZEL_CMD_Output_overwrites_input", run.stderr)
                self.assertIn(str(second), run.stderr)
                self.assertEqual(self.files_below(base), before, "nothing was written")
                self.assertTempIsEmpty()

    def test_folders_reached_through_links_are_the_folders_they_lead_to(self):
        base = self.root / "linked"
        good, _ = self.package_copies(base / "real" / "catalog", 3)
        (base / "real" / "deep").mkdir()
        (base / "catalog-link").symlink_to(base / "real" / "catalog")
        (base / "deep-link").symlink_to(base / "real" / "deep")
        (base / "real" / "out").mkdir()
        (base / "out-link").symlink_to(base / "real" / "out")
        (base / "real" / "catalog" / "out").mkdir()
        (base / "inner-out-link").symlink_to(base / "real" / "catalog" / "out")
        # What "deep-link/../catalog/NAME" would name if ".." were taken from the text.
        (base / "catalog").mkdir()
        (base / "catalog" / good[0].name).write_bytes(b"not a package")
        real = base / "real"
        # Each row: the arguments, the output folder as the system names it, and the packages.
        rows = (("a catalog folder that is a link", [base / "catalog-link", "--output-dir",
                                                     base / "out-a"], base / "out-a", good),
                ("an output folder that is a link", [real / "catalog", "--output-dir",
                                                     base / "out-link"], real / "out", good),
                ("an output folder inside the catalog through a link",
                 [real / "catalog", "--output-dir", base / "inner-out-link"],
                 real / "catalog" / "out", good),
                ("a \"..\" after a link", [base / "deep-link" / ".." / "catalog" / good[0].name,
                                           "--output-dir", base / "out-b"], base / "out-b",
                 good[:1]))
        for label, arguments, out, packages in rows:
            with self.subTest(label):
                # Twice: the second run finds the same packages, never the outputs of the first.
                for attempt in (1, 2):
                    run = self.zel("convert", *arguments, "--json")
                    self.assertEqual(run.returncode, 0, f"run {attempt}: {run.stdout}{run.stderr}")
                    ran = sorted(json.loads(line)["input"] for line in run.stdout.splitlines())
                    self.assertEqual(ran, sorted(str(p) for p in packages), f"run {attempt}")
                    self.assertOutputsMatchReport(out)
                    self.assertTempIsEmpty()
        self.assertEqual((base / "catalog" / good[0].name).read_bytes(), b"not a package")

    def test_a_package_whose_path_is_not_utf8_is_kept_by_resume(self):
        base = self.root / "not-utf8"
        (base / "in").mkdir(parents=True)
        name = b"th\xffeme"
        package = os.path.join(os.fsencode(base / "in"), name + b".zip")
        shutil.copy(self.packages[0] if self.packages[0] not in self.broken else
                    next(p for p in self.packages if p not in self.broken), package)
        out = base / "out"
        arguments = [ZEL, "convert", os.fsencode(base / "in"), "--output-dir", os.fsencode(out)]
        first = subprocess.run(arguments, capture_output=True, env=self.env, timeout=RUN_GUARD)
        self.assertEqual(first.returncode, 0, first.stderr)
        output = os.path.join(os.fsencode(out), name + b"-qtheme.zip")
        self.assertTrue(os.path.isfile(output))
        text = (out / REPORT).read_bytes().decode("utf-8")  # strict: the report is UTF-8
        [line] = [json.loads(line) for line in text.splitlines()]
        self.assertEqual(line["result"], "converted")
        self.assertEqual(bytes.fromhex(line["input_hex"]), package, "a reader finds the package")
        self.assertEqual(bytes.fromhex(line["output_hex"]), output, "and its output")
        self.assertIn("\ufffd", line["input"], "the display text marks the byte")

        resumed = subprocess.run(arguments + ["--resume", "--json"], capture_output=True,
                                 env=self.env, timeout=RUN_GUARD)
        self.assertEqual(resumed.returncode, 0, resumed.stderr)
        self.assertEqual(resumed.stdout, b"", "the package is kept, not converted again")
        self.assertEqual(len((out / REPORT).read_bytes().splitlines()), 1)
        self.assertTempIsEmpty()

    def test_a_closed_standard_output_stops_cleanly(self):
        base = self.root / "closed-output"
        good, _ = self.package_copies(base / "in", 6)
        # A single package is not written out, so it fails; a catalog is stopped.
        rows = (("one package", ["convert", "--json", good[0], base / "single.zip"], None, 1),
                ("a catalog", ["convert", "--json", "--jobs", "1", base / "in", "--output-dir",
                               base / "out"], base / "out", 4))
        for label, arguments, out, code in rows:
            with self.subTest(label):
                reader, writer = os.pipe()
                os.close(reader)  # the reader has gone before anything is written
                try:
                    run = subprocess.run([ZEL, *map(str, arguments)], stdout=writer,
                                         stderr=subprocess.PIPE, text=True, env=self.env,
                                         timeout=RUN_GUARD)
                finally:
                    os.close(writer)
                self.assertEqual(run.returncode, code, f"ended with {run.returncode}: {run.stderr}")
                if out is not None:
                    self.assertIn("ZEL_CMD_Catalog_interrupted", run.stderr)
                    self.assertLess(len(report_lines(out)), len(good), "the run stopped early")
                    self.assertOutputsMatchReport(out)
                self.assertEqual(sorted(p.name for p in base.iterdir() if p.name.startswith(".zel-")),
                                 [])
                self.assertTempIsEmpty()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[0])
    ZEL = sys.argv.pop(1)
    unittest.main()
