#!/usr/bin/env python3
"""zel serve through a real browser: headless Chromium driven by chromedriver and Selenium.

The page shows the screens; a change of the .col file redraws it within two seconds without a
reload; requests without the token, with a foreign Host or for a path of the theme get 403 or
404; SIGINT stops the server with nothing left in its temporary folder. With SCREENSHOT=path
the page is also saved as a picture. Exits with 77 (skipped) when Chromium is absent.

Usage: Serve_test.py ZEL EXAMPLES_FOLDER
"""

import http.client
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

ZEL = EXAMPLES = None
CHROMIUM = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")


def skip_reason():
    if not CHROMIUM:
        return "chromium is not installed"
    if not DRIVER:
        return "chromedriver (chromium-driver) is not installed"
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "python3-selenium is not installed"
    return None


class Served:
    """A zel serve of a copy of an example theme folder, with its own temporary folder."""

    def __init__(self, example, options=(), environment=None, served=None):
        self.root = Path(tempfile.mkdtemp(prefix="zel-serve-test-"))
        self.theme = self.root / example
        shutil.copytree(Path(EXAMPLES) / example, self.theme)
        self.temp = self.root / "tmp"
        self.temp.mkdir()
        env = dict(environment or os.environ, TEMP=str(self.temp))
        target = served(self) if served else self.theme
        self.process = subprocess.Popen([ZEL, "serve", *options, str(target)],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        env=env)
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+)", line)
        if not found:
            raise AssertionError("no address in: " + line + self.process.stderr.read())
        self.address = found.group(0)
        self.port = int(found.group(1))
        self.token = found.group(2)

    def request(self, path, host=None, cookie=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=5)
        headers = {"Host": host or f"127.0.0.1:{self.port}"}
        if cookie:
            headers["Cookie"] = cookie
        connection.request("GET", path, headers=headers)
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response.status, body, response.getheader("Set-Cookie")

    def open_event_streams(self, count, timeout):
        """Opens that many event streams with the token's cookie; each answered 200."""
        streams = []
        for _ in range(count):
            connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=timeout)
            connection.request("GET", "/events", headers={"Host": f"127.0.0.1:{self.port}",
                                                          "Cookie": f"zel_token={self.token}"})
            status = connection.getresponse().status
            streams.append(connection)
            if status != 200:
                raise AssertionError(f"an event stream answered {status}")
        return streams

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            self.process.wait(timeout=10)
        return self.process.returncode

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
        shutil.rmtree(self.root, ignore_errors=True)


def browser():
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                     "--disable-dev-shm-usage", "--window-size=1200,1400"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def wait_for(condition, seconds, step=0.02):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


class ServeThroughABrowser(unittest.TestCase):
    def setUp(self):
        self.served = Served("amber_dusk")
        self.addCleanup(self.served.close)

    def test_page_shows_the_screens_and_redraws_on_a_col_change_without_a_reload(self):
        served = self.served
        driver = browser()
        self.addCleanup(driver.quit)
        driver.get(served.address)
        # The stream's first event tells the page the version it shows, and puts that page in
        # place of the one it opened with; its elements are read after that.
        picture = wait_for(lambda: driver.execute_script(
            "var p = document.getElementById('preview');"
            "return document.documentElement.getAttribute('data-version') && p && p.complete &&"
            " p.naturalWidth > 0 ? [p.naturalWidth, p.src] : null;"), 10)
        self.assertTrue(picture, "the page shows no picture of the screens, or no event came")
        self.assertGreater(picture[0], 4 * 128, "four screens of the K200 side by side")
        self.assertIn("Amber Dusk", driver.find_element("tag name", "h1").text)
        body = driver.find_element("tag name", "body").text
        self.assertIn(".col line", body, "colours name their .col lines")
        self.assertIn("Findings", body)
        self.assertIn("amberdusk-skin.bar", body, "the output's entries")
        self.assertTrue(driver.find_element("id", "download").get_attribute("href")
                        .endswith("/package.zip"))
        if os.environ.get("SCREENSHOT"):
            driver.save_screenshot(os.environ["SCREENSHOT"])
        version = driver.execute_script(
            "return document.documentElement.getAttribute('data-version');")
        driver.execute_script("window.zelUnreloaded = true;")

        # Line 7 of the scheme is the clock's hand colour on the K200.
        scheme = served.theme / "amber_dusk.col"
        lines = scheme.read_text(encoding="latin-1").split("\n")
        lines[6] = "255 0 0 1"
        saved = time.time()
        scheme.write_text("\n".join(lines), encoding="latin-1")
        event = wait_for(lambda: driver.execute_script(
            "var e = window.zelEvents || []; var last = e.length ? e[e.length - 1] : null;"
            "return last && last.version > arguments[0] ? last : null;", int(version)), 5)
        self.assertTrue(event, "no event reached the page")
        since_save = event["received"] / 1000.0 - saved
        drawn = event["drawn"] / 1000.0 - saved
        print(f"\n.col saved -> event received by the page: {since_save * 1000:.0f} ms; "
              f"page redrawn: {drawn * 1000:.0f} ms", file=sys.stderr)
        self.assertLess(drawn, 2.0, "the page was not redrawn within two seconds of the save")
        self.assertTrue(driver.execute_script("return window.zelUnreloaded === true;"),
                        "the page was reloaded")
        self.assertNotEqual(driver.execute_script(
            "return document.documentElement.getAttribute('data-version');"), version)
        new_picture = driver.execute_script("return document.getElementById('preview').src;")
        self.assertNotEqual(new_picture, picture[1], "the picture did not change")
        self.assertIn("255 0 0 1", driver.find_element("id", "colours").text)

        # A theme that no longer converts keeps its last good picture, marked old.
        (served.theme / "config.spc").write_text("<broken", encoding="utf-8")
        stale = wait_for(lambda: driver.execute_script(
            "var s = document.getElementById('state');"
            "return s && s.className == 'stale' ? s.textContent : null;"), 5)
        self.assertTrue(stale, "the page does not say the theme does not convert")
        self.assertIn("does not convert", stale)
        self.assertIn("old", driver.find_element("id", "preview").get_attribute("class"))
        self.assertTrue(driver.execute_script("return window.zelUnreloaded === true;"))

    def test_requests_without_the_token_from_a_foreign_host_or_for_a_path_are_refused(self):
        served = self.served
        status, _, cookie = served.request(f"/?token={served.token}")
        self.assertEqual(status, 200)
        self.assertIn("HttpOnly", cookie)
        token_cookie = cookie.split(";")[0]
        cases = [
            ("no token", "/", None, None, 403),
            ("a wrong token", "/?token=" + "0" * len(served.token), None, None, 403),
            ("a wrong cookie", "/", None, "zel_token=" + "1" * len(served.token), 403),
            ("a foreign Host with the token", f"/?token={served.token}",
             f"attacker.example:{served.port}", None, 403),
            ("a foreign Host with the cookie", "/", "attacker.example", token_cookie, 403),
            ("the events without the token", "/events", None, None, 403),
            ("the package without the token", "/package.zip", None, None, 403),
            ("a file of the theme", "/config.spc", None, token_cookie, 404),
            ("a path out of the theme", "/../../etc/passwd", None, token_cookie, 404),
            ("an encoded path out", "/%2e%2e/amber_dusk.col", None, token_cookie, 404),
            ("the scheme by name", "/amber_dusk/amber_dusk.col", None, token_cookie, 404),
        ]
        for label, path, host, cookie_header, expected in cases:
            with self.subTest(label):
                status, body, _ = served.request(path, host, cookie_header)
                self.assertEqual(status, expected, label)
                self.assertNotIn(b"Amber", body, "nothing of the theme in a refusal")
        self.assertEqual(wait_for(lambda: served.request("/package.zip", None, token_cookie)[0]
                                  == 200, 10), True)
        self.assertTrue(served.request("/package.zip", None, token_cookie)[1].startswith(b"PK"))

    def test_many_open_pages_leave_room_for_one_more(self):
        served = self.served
        cookie = f"zel_token={served.token}"
        streams = served.open_event_streams(12, timeout=5)
        self.addCleanup(lambda: [stream.close() for stream in streams])
        status, body, _ = served.request("/page", None, cookie)
        self.assertEqual(status, 200)
        self.assertIn(b"<html", body)

    def test_sigint_ends_the_open_event_streams_at_once(self):
        served = self.served
        streams = served.open_event_streams(8, timeout=15)
        self.addCleanup(lambda: [stream.close() for stream in streams])
        time.sleep(0.5)
        started = time.monotonic()
        self.assertEqual(served.stop(), 0)
        # A stream waits up to 10 s between two comments; a stop does not wait for that.
        self.assertLess(time.monotonic() - started, 5, "the stop waited for an event stream")

    def test_sigint_stops_it_with_nothing_left(self):
        served = self.served
        wait_for(lambda: served.request("/page", None, f"zel_token={served.token}")[1]
                 .find(b'id="preview"') >= 0, 10)
        self.assertTrue(any(served.temp.iterdir()), "the running server keeps its work here")
        self.assertEqual(served.stop(), 0, served.process.stderr.read())
        self.assertEqual(list(served.temp.iterdir()), [], "the temporary folder was left")
        self.assertIn("zel: stopped", served.process.stdout.read())


def without_desktop(browser):
    """The environment outside a desktop session, where xdg-open hands the address to $BROWSER."""
    environment = {name: value for name, value in os.environ.items()
                   if not name.startswith(("XDG_", "DISPLAY", "WAYLAND", "KDE_", "GNOME_",
                                           "DESKTOP_SESSION"))}
    environment["BROWSER"] = str(browser)
    return environment


class ServeStarting(unittest.TestCase):
    def test_a_theme_just_written_is_converted_once(self):
        def touch(served):
            for path in served.theme.rglob("*"):
                os.utime(path)
            return served.theme
        served = Served("harbour_night", (), None, touch)
        self.addCleanup(served.close)
        cookie = f"zel_token={served.token}"
        page = lambda: served.request("/page", None, cookie)[1]
        self.assertTrue(wait_for(lambda: b'id="preview"' in page(), 10))
        time.sleep(4)  # longer than a file counts as just written
        self.assertEqual(served.stop(), 0)
        self.assertEqual(served.process.stdout.read().count("converted and drawn"), 1)

    def test_the_browser_is_opened_only_with_open(self):
        root = Path(tempfile.mkdtemp(prefix="zel-serve-open-"))
        self.addCleanup(shutil.rmtree, root, True)
        recorder = root / "browser"
        recorder.write_text('#!/bin/sh\nprintf "%s\\n" "$@" >> "$(dirname "$0")/opened"\n')
        recorder.chmod(0o755)
        environment = without_desktop(recorder)
        for options, opened in (((), False), (("--open",), True)):
            with self.subTest(options=options):
                (root / "opened").unlink(missing_ok=True)
                served = Served("harbour_night", options, environment)
                self.addCleanup(served.close)
                if opened:
                    got = wait_for(lambda: (root / "opened").exists()
                                   and (root / "opened").read_text(), 10)
                    self.assertEqual(got, served.address + "\n")
                else:
                    time.sleep(1)
                    self.assertFalse((root / "opened").exists(), "opened without --open")
                self.assertEqual(served.stop(), 0)
                self.assertNotIn("warning", served.process.stderr.read())

    def test_a_browser_that_cannot_be_opened_is_warned_of_and_one_that_stays_is_left_to_run(self):
        root = Path(tempfile.mkdtemp(prefix="zel-serve-browser-"))
        self.addCleanup(shutil.rmtree, root, True)
        staying = root / "staying"
        staying.write_text('#!/bin/sh\necho $$ > "$(dirname "$0")/pid"\nexec sleep 60\n')
        staying.chmod(0o755)

        def end_staying():
            pid = root / "pid"
            if pid.exists():
                try:
                    os.kill(int(pid.read_text()), signal.SIGKILL)
                except ProcessLookupError:
                    pass
        self.addCleanup(end_staying)
        warning = "zel: warning: no web browser could be opened\n"
        for browser, warned in (("/bin/false", True), (staying, False)):
            with self.subTest(browser=str(browser)):
                served = Served("harbour_night", ("--open",), without_desktop(browser))
                self.addCleanup(served.close)
                if not warned:
                    self.assertTrue(wait_for(lambda: (root / "pid").exists(), 10))
                time.sleep(3)  # longer than zel waits for the opener to fail
                self.assertIsNone(served.process.poll(), "zel serve ended")
                started = time.monotonic()
                self.assertEqual(served.stop(), 0)
                self.assertLess(time.monotonic() - started, 5, "the stop waited for the browser")
                self.assertEqual(served.process.stderr.read(), warning if warned else "")

    def test_a_link_to_a_zip_is_watched_through_the_link(self):
        import zipfile

        def pack(served):
            with zipfile.ZipFile(served.root / "theme.zip", "w") as archive:
                for path in sorted(served.theme.rglob("*")):
                    archive.write(path, path.relative_to(served.theme).as_posix())
            return served.root / "theme.zip"

        def linked(served):
            pack(served)
            (served.root / "link.zip").symlink_to("theme.zip")
            return served.root / "link.zip"

        served = Served("harbour_night", served=linked)
        self.addCleanup(served.close)
        cookie = f"zel_token={served.token}"
        page = lambda: served.request("/page", None, cookie)[1]
        self.assertTrue(wait_for(lambda: b'id="preview"' in page(), 10))
        self.assertNotIn(b"255 0 0 1", page())
        scheme = served.theme / "harbour_night.col"
        lines = scheme.read_text(encoding="latin-1").split("\n")
        lines[6] = "255 0 0 1"
        scheme.write_text("\n".join(lines), encoding="latin-1")
        pack(served)
        self.assertTrue(wait_for(lambda: b"255 0 0 1" in page(), 5),
                        "a change of the zip behind the link was not converted")
        self.assertEqual(served.stop(), 0)

    def test_what_is_no_theme_is_refused(self):
        import zipfile
        root = Path(tempfile.mkdtemp(prefix="zel-serve-refused-"))
        self.addCleanup(shutil.rmtree, root, True)
        (root / "catalog").mkdir()
        shutil.copytree(Path(EXAMPLES) / "amber_dusk", root / "catalog" / "amber_dusk")
        with zipfile.ZipFile(root / "converted.zip", "w") as archive:
            archive.writestr("theme.cdf", "not a Norvek package")
        for theme in ("catalog", "converted.zip"):
            with self.subTest(theme=theme):
                run = subprocess.run([ZEL, "serve", str(root / theme)], capture_output=True,
                                     text=True, timeout=20, env=dict(os.environ, TEMP=str(root)))
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertEqual(run.stdout, "")
                self.assertEqual(
                    run.stderr, "zel: error: a folder or package to serve is no theme: neither a "
                    "folder that holds config.spc nor a Norvek package (.zip) "
                    f"(ZEL_CMD_Not_a_theme): {os.path.realpath(root / theme)}\n")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    ZEL, EXAMPLES = sys.argv[1], sys.argv[2]
    reason = skip_reason()
    if reason:
        print(f"skipped: {reason}")
        sys.exit(77)
    result = unittest.main(argv=sys.argv[:1], exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
