#!/usr/bin/env python3
"""Resident memory of pages that make one canvas a frame and drop it
(bench/canvasmemory/: 2D, 2D shrunk to 0 x 0, WebGL, Pixi's floating damage
numbers, 2D contexts kept without their canvases), in the runtime
(build/host/vorel-host, headless and unthrottled), with the WebGL and 2D calls
made directly and through the batched command stream.

For each page and way it prints the host's resident memory (VmRSS) when the
page has made 600 canvases and when it has made 6,000, and the growth between
the two. A page that keeps nothing should not grow: the goal is less than
100 MB on every line. Not a test: nothing here fails.

The pages are served from 127.0.0.1, Pixi from the project's node_modules
(npm's pixi.js, pinned in package-lock.json).

  python3 bench/canvas_memory.py [--host build/host/vorel-host] [--kinds 2d webgl ...]
"""
import argparse
import http.server
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGES = os.path.join(ROOT, "bench", "canvasmemory")
PIXI = os.path.join(ROOT, "node_modules", "pixi.js", "dist")
KINDS = ["2d", "2d-shrunk", "webgl", "pixi", "kept"]
MARK = re.compile(r"canvas-memory: (\d+) canvases")
# A page that has not made its 6,000 canvases by then is stuck.
RUN_LIMIT_S = 600


class Handler(http.server.SimpleHTTPRequestHandler):
    """The pages folder, and Pixi's dist folder under /pixi/."""

    def translate_path(self, path):
        path = path.split("?", 1)[0]
        if path.startswith("/pixi/"):
            return os.path.join(PIXI, os.path.basename(path))
        return os.path.join(PAGES, os.path.basename(path) or "index.html")

    def log_message(self, *args):
        pass


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def run(host, url, batched):
    """The resident memory at each mark, {canvases: MB}; stops the host at the last."""
    with tempfile.TemporaryDirectory() as data:
        command = [host, "--headless", "--unthrottled", "--frames", "1000000", "--data", data,
                   "--entry", url, "--setting", "nativeGLBatch=%s" % ("true" if batched else "false")]
        process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   errors="replace")
        marks = {}
        timer = threading.Timer(RUN_LIMIT_S, process.kill)
        timer.start()
        try:
            for line in process.stdout:
                found = MARK.search(line)
                if not found:
                    continue
                marks[int(found.group(1))] = resident_mb(process.pid)
                if len(marks) == 2:
                    break
        finally:
            timer.cancel()
            process.kill()
            process.wait()
        return marks


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default=os.path.join(ROOT, "build", "host", "vorel-host"))
    parser.add_argument("--kinds", nargs="+", default=KINDS, choices=KINDS)
    args = parser.parse_args()
    if not os.path.exists(os.path.join(PIXI, "pixi.min.js")) and "pixi" in args.kinds:
        sys.exit("canvas_memory.py: no %s; run tools/setup.sh" % os.path.join(PIXI, "pixi.min.js"))

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    base = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    print("%-10s %-8s %10s %10s %10s" % ("page", "calls", "600 (MB)", "6000 (MB)", "growth"))
    for kind in args.kinds:
        for batched in (False, True):
            started = time.monotonic()
            marks = run(args.host, "%s?kind=%s" % (base, kind), batched)
            way = "batched" if batched else "direct"
            if len(marks) < 2:
                print("%-10s %-8s did not reach 6,000 canvases (%s)" % (kind, way, marks))
                continue
            print("%-10s %-8s %10.0f %10.0f %+10.0f   (%.0f s)" % (kind, way, marks[600], marks[6000],
                                                              marks[6000] - marks[600], time.monotonic() - started))
            sys.stdout.flush()
    server.shutdown()


if __name__ == "__main__":
    main()
