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
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

GENERATOR = Path(__file__).resolve().parent.parent / "bench" / "make_catalog.py"
ZEL = ""
RUN_GUARD = 300  # seconds: a run that takes longer has hung
REPORT = "zel-report.jsonl"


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
    """A report line without what differs between two runs of the same package."""
    return {k: v for k, v in line.items() if k not in ("seconds", "output_sha256")}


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
        if run.returncode not in (0, 1):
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
            if path.name == REPORT:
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
                self.assertEqual(list(line), ["input", "input_sha256", "output", "output_sha256",
                                              "result", "id", "key", "text", "warnings", "seconds"])
                self.assertEqual(line["input_sha256"], sha256(package))
                self.assertEqual(line["result"], "failed" if package in self.broken else "converted")
                for field in ("result", "id", "key", "text"):
                    self.assertEqual(line[field], alone[field], field)
                self.assertEqual(line["warnings"],
                                 [f"{f['subject']}: {f['text']} [{f['name']}]"
                                  for f in alone["findings"] if f["severity"] == "warning"])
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
                self.assertEqual(zel.returncode, 1)
                self.assertIn("ZEL_CMD_Catalog_interrupted", stderr)
                finished = len(report_lines(out))
                self.assertLess(finished, len(self.packages), "the run was cut short")
                self.assertIn(f"{sum(l['result'] == 'converted' for l in report_lines(out))} of 36",
                              stdout)
                self.assertTempIsEmpty()
                self.assertOutputsMatchReport(out)

                resumed = self.zel("convert", self.catalog, "--output-dir", out, "--resume")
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


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip().splitlines()[0])
    ZEL = sys.argv.pop(1)
    unittest.main()
