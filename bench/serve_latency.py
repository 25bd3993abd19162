#!/usr/bin/env python3
"""Measures the designer's page of zel serve: the time from the save of a .col line of an example
to the redraw event a page's event stream receives, as the median of a few saves, in whole
milliseconds on the standard output.

Usage: serve_latency.py ZEL EXAMPLES SCRATCH [SAVES]
  ZEL       the zel program; EXAMPLES the folder of the examples (amber_dusk is served);
  SCRATCH   a folder of this run that the served copy of the example is made in.
"""
import http.client
import re
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path


def main():
    zel, examples, scratch = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    saves = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    theme = scratch / "amber_dusk"
    shutil.rmtree(theme, ignore_errors=True)
    shutil.copytree(examples / "amber_dusk", theme)
    server = subprocess.Popen([zel, "serve", str(theme)], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        found = None
        while found is None:
            line = server.stdout.readline()
            if not line:
                sys.exit("zel serve printed no address")
            found = re.search(r"http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+)", line)
        port, token = int(found.group(1)), found.group(2)
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        connection.request("GET", "/events", headers={"Host": f"127.0.0.1:{port}",
                                                      "Cookie": f"zel_token={token}"})
        stream = connection.getresponse()
        if stream.status != 200:
            sys.exit(f"the event stream answered {stream.status}")

        def next_update():
            while True:
                line = stream.fp.readline()
                if not line:
                    sys.exit("the event stream ended")
                if line.startswith(b"event: update"):
                    return

        next_update()  # the version the page shows when it opens
        scheme = theme / "amber_dusk.col"
        lines = scheme.read_text(encoding="latin-1").split("\n")
        latencies = []
        for save in range(saves):
            time.sleep(0.5)  # the watcher has seen the files as they are
            # Line 7 of the scheme is the clock's hand colour on the K200.
            lines[6] = f"{255 - save} 0 0 1"
            saved = time.monotonic()
            scheme.write_text("\n".join(lines), encoding="latin-1")
            next_update()
            latencies.append((time.monotonic() - saved) * 1000)
        print(round(statistics.median(latencies)))
    finally:
        server.terminate()
        server.wait(timeout=10)


if __name__ == "__main__":
    main()
