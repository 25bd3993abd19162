#!/usr/bin/env python3
"""Opens the report page of a converted example in headless Chromium, as a person would see it.

Usage: report_browser_test.py [--wine] ZEL_COMMAND EXAMPLES_FOLDER

Converts the example amber_dusk.zip with `zel convert --preview`, writes its report page with
`zel preview --html`, and loads the page in Chromium driven over the DevTools protocol (on a
pipe, so no port is opened). The test fails unless every image of the page has loaded with
pixels, nothing was logged as an error (a refused image, a blocked resource, a script error),
and a screenshot of the page could be taken. With --wine, ZEL_COMMAND is the Windows build's
zel.exe, run under wine (in the caller's WINEPREFIX) with the Windows forms of the paths.
"""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TIMEOUT = 60


class Browser:
    """Chromium with its DevTools protocol on file descriptors 3 (in) and 4 (out)."""

    def __init__(self, profile):
        to_child_r, self.to_child = os.pipe()
        self.from_child, from_child_w = os.pipe()
        # Above the numbers the child needs, so that placing them cannot clash.
        high_r, high_w = os.dup(to_child_r) + 100, os.dup(from_child_w) + 100
        os.dup2(to_child_r, high_r)
        os.dup2(from_child_w, high_w)

        def place_pipes():
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        self.process = subprocess.Popen(
            ["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-extensions", "--remote-debugging-pipe", "--user-data-dir=" + profile,
             "--window-size=1200,900", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=place_pipes, pass_fds=(3, 4, high_r, high_w))
        for fd in (to_child_r, from_child_w, high_r, high_w):
            os.close(fd)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def send(self, method, params=None, session=None):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_child, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.receive()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]
            self.events.append(reply)

    def receive(self):
        deadline = time.monotonic() + TIMEOUT
        while b"\0" not in self.buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("Chromium does not answer")
            chunk = os.read(self.from_child, 65536)
            if not chunk:
                raise RuntimeError("Chromium ended")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def wait_for(self, method):
        for event in self.events:
            if event.get("method") == method:
                return event
        while True:
            event = self.receive()
            self.events.append(event)
            if event.get("method") == method:
                return event

    def close(self):
        try:
            self.send("Browser.close")
        except (RuntimeError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def errors_of(events):
    found = []
    for event in events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.exceptionThrown":
            found.append(params["exceptionDetails"].get("text", "exception"))
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "assert"):
            found.append(str(params.get("args")))
        elif method == "Log.entryAdded" and params["entry"].get("level") == "error":
            found.append(params["entry"].get("text", "error"))
    return found


IMAGES = """JSON.stringify(Array.from(document.images).map(i => ({
  alt: i.alt, complete: i.complete, width: i.naturalWidth, height: i.naturalHeight})))"""


def main():
    arguments = sys.argv[1:]
    wine = arguments[:1] == ["--wine"]
    arguments = arguments[1:] if wine else arguments
    zel, examples = os.path.abspath(arguments[0]), Path(arguments[1])

    def command(*words):
        """zel with the words, each path in the form the program takes."""
        if not wine:
            return [zel, *map(str, words)]
        windows = ["Z:" + str(w).replace("/", "\\") if isinstance(w, Path) else w for w in words]
        return ["wine", "Z:" + zel.replace("/", "\\"), *windows]

    work = Path(tempfile.mkdtemp(prefix="zel-report-"))
    try:
        package = work / "amber_dusk.zip"
        shutil.copy(examples / "amber_dusk.zip", package)
        run = subprocess.run(command("convert", package, "--preview"), capture_output=True,
                             text=True, timeout=TIMEOUT, cwd=work)
        assert run.returncode == 0, run.stderr
        assert (work / "amber_dusk-qtheme.png").is_file(), "convert --preview wrote no picture"
        report = work / "report.html"
        run = subprocess.run(command("preview", work / "amber_dusk-qtheme.zip", "--html", report,
                                     "-o", work / "picture.png"),
                             capture_output=True, text=True, timeout=TIMEOUT, cwd=work)
        assert run.returncode == 0, run.stderr

        browser = Browser(str(work / "profile"))
        try:
            target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
            session = browser.send("Target.attachToTarget",
                                   {"targetId": target, "flatten": True})["sessionId"]
            for domain in ("Page", "Runtime", "Log"):
                browser.send(domain + ".enable", session=session)
            browser.send("Page.navigate", {"url": report.as_uri()}, session=session)
            browser.wait_for("Page.loadEventFired")
            images = json.loads(browser.send("Runtime.evaluate", {"expression": IMAGES},
                                             session=session)["result"]["value"])
            title = browser.send("Runtime.evaluate", {"expression": "document.title"},
                                 session=session)["result"]["value"]
            shot = browser.send("Page.captureScreenshot", {"format": "png"}, session=session)
            errors = errors_of(browser.events)
        finally:
            browser.close()

        screenshot = base64.b64decode(shot["data"])
        (work / "screenshot.png").write_bytes(screenshot)
        problems = []
        if "amber_dusk-qtheme.zip" not in title:
            problems.append(f"title {title!r}")
        # The preview, the content pictures and one thumbnail per image field of the skin.
        if len(images) < 10:
            problems.append(f"only {len(images)} images on the page")
        for image in images:
            if not image["complete"] or image["width"] == 0 or image["height"] == 0:
                problems.append(f"image not loaded: {image}")
        if not images or images[0]["alt"] != "The screens of Kestrel_K200" or \
                images[0]["width"] != 8 + 4 * (128 + 8):
            problems.append(f"the preview is not the first image at its size: {images[:1]}")
        problems += [f"console error: {e}" for e in errors]
        if not screenshot.startswith(b"\x89PNG") or len(screenshot) < 10000:
            problems.append("no screenshot")
        if problems:
            print("\n".join(problems), file=sys.stderr)
            print(f"kept for a look: {work}", file=sys.stderr)
            return 1
        print(f"{len(images)} images loaded, no console errors, screenshot of "
              f"{len(screenshot)} bytes")
    except BaseException:
        print(f"kept for a look: {work}", file=sys.stderr)
        raise
    shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
