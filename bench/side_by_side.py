#!/usr/bin/env python3
"""Runs the pages of bench/sidebyside/ in the runtime (build/host/vorel-host,
headless and unthrottled at 1280 x 720) and, when it is installed, in headless
Chromium, in paired rounds, and prints both frame rates, their ratio, and each
program's peak PSS (the sum over its processes, sampled every 50 ms).

The pages are served from 127.0.0.1; each reports its frame rate back to the
server (FrameRate.js). The order of the two programs alternates from round to
round, so that a change in the machine's load hits both alike; the ratio of a
page is the median of its rounds' ratios.

Chromium (Debian's `chromium`, VOREL_SETUP_BROWSER=1 tools/setup.sh) runs
with its defaults for headless GL (SwiftShader) and without its frame-rate
limit. Not a test: nothing here fails on a slow frame.

Each round also runs the page's memory floor (build/bench/memory_floor: the
page's scripts drawing its frame on the same driver and script engine with
nothing else), and each page's line gives the runtime's peak PSS over the
floor's.

  python3 bench/side_by_side.py [--rounds 3] [--pages canvas2d.html?n=1000 ...]
"""
import argparse
import functools
import http.server
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAGES = os.path.join(ROOT, "bench", "sidebyside")
DEFAULT_PAGES = ["fill.html", "canvas2d.html?n=1000", "canvas2d.html?n=5000", "webgl-draws.html?n=5000",
                 "webgl-sprites.html?n=20000"]


class Results:
    def __init__(self):
        self.lock = threading.Lock()
        self.fps = {}

    def put(self, run, fps):
        with self.lock:
            self.fps[run] = fps

    def take(self, run):
        with self.lock:
            return self.fps.pop(run, None)


def make_handler(results):
    class Handler(http.server.SimpleHTTPRequestHandler):
        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            if url.path == "/side-by-side-result":
                query = urllib.parse.parse_qs(url.query)
                try:
                    results.put(query["run"][0], float(query["fps"][0]))
                except (KeyError, ValueError):
                    pass
                self.send_response(204)
                self.end_headers()
                return
            super().do_GET()

        def log_message(self, *args):
            pass

    return functools.partial(Handler, directory=PAGES)


class PageServer:
    """The pages served on 127.0.0.1, the frame rates they report back, and a
    scratch folder for the programs' data; the machine's load is printed as
    it starts and ends, and all goes with the `with` block."""

    def __init__(self, prefix):
        self.results = Results()
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(self.results))
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        self._base = f"http://127.0.0.1:{self._server.server_address[1]}/"
        self._runs = iter(range(1, 1 << 30))
        self.scratch = tempfile.mkdtemp(prefix=prefix)

    def run_of(self, page):
        """A new run's id and the address of `page` that reports under it."""
        run = str(next(self._runs))
        return run, self._base + page + ("&" if "?" in page else "?") + "run=" + run

    def __enter__(self):
        print(f"load: {open('/proc/loadavg').read().split()[:3]} on {os.cpu_count()} cores")
        return self

    def __exit__(self, *error):
        print(f"load: {open('/proc/loadavg').read().split()[:3]}")
        self._server.shutdown()
        shutil.rmtree(self.scratch, ignore_errors=True)


def process_tree(pid):
    """`pid` and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except (OSError, IndexError, ValueError):
            continue
    tree, pending = [], [pid]
    while pending:
        current = pending.pop()
        tree.append(current)
        pending.extend(children.get(current, []))
    return tree


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
                        break
        except (OSError, ValueError):
            continue
    return total


def run_once(command, run, results, timeout):
    """Frame rate and peak PSS (MiB) of one run; fps None when the page never reported."""
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    peak, fps, deadline = 0, None, time.monotonic() + timeout
    try:
        while time.monotonic() < deadline and process.poll() is None:
            peak = max(peak, pss_kib(process_tree(process.pid)))
            fps = results.take(run)
            if fps is not None:
                break
            time.sleep(0.05)
    finally:
        # The whole session: Chromium's helpers go with it.
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()
    return fps, peak / 1024.0


def run_floor(command, timeout):
    """Frame rate and peak PSS (MiB) of the memory floor, which prints its rate and exits."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    peak, deadline = 0, time.monotonic() + timeout
    try:
        while time.monotonic() < deadline and process.poll() is None:
            peak = max(peak, pss_kib([process.pid]))
            time.sleep(0.05)
    finally:
        if process.poll() is None:
            process.kill()
        output = process.communicate()[0]
    match = re.search(r"frames per second: ([0-9.]+)", output)
    return (float(match.group(1)) if match else None), peak / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", default=os.path.join(ROOT, "build", "host", "vorel-host"))
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--floor", default=os.path.join(ROOT, "build", "bench", "memory_floor"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--pages", nargs="*", default=DEFAULT_PAGES)
    args = parser.parse_args()
    if not os.access(args.host, os.X_OK):
        sys.exit(f"no runtime at {args.host}: build it first (tools/build.sh)")
    browser = args.chromium if os.access(args.chromium, os.X_OK) else None
    if not browser:
        print(f"no {args.chromium}: the runtime's frame rates only")
    floor = args.floor if os.access(args.floor, os.X_OK) else None
    if not floor:
        print(f"no {args.floor}: no memory floor")

    with PageServer("side-by-side-") as pages:
        compare(args, pages, browser, floor)


def compare(args, pages, browser, floor):
    """Each page in paired rounds, runtime and Chromium in turn, then its floor."""
    scratch = pages.scratch

    def runtime_command(url):
        return [args.host, "--headless", "--unthrottled", "--size", "1280x720", "--frames", "1000000",
                "--data", os.path.join(scratch, "runtime"), "--entry", url]

    def browser_command(url):
        return [browser, "--headless", "--no-sandbox", "--no-proxy-server", "--no-first-run",
                "--user-data-dir=" + os.path.join(scratch, "chromium"), "--window-size=1280,720",
                "--disable-gpu-vsync", "--disable-frame-rate-limit", "--enable-unsafe-swiftshader", url]

    print(f"{'page':28} {'round':>5} {'runtime fps':>12} {'chromium fps':>13} {'ratio':>6}"
          f" {'runtime MiB':>12} {'chromium MiB':>13} {'floor MiB':>10}")
    for page in args.pages:
        ratios, runtime_pss, browser_pss, floor_pss = [], [], [], []
        for round_index in range(args.rounds):
            measured = {}
            order = ["runtime", "chromium"] if round_index % 2 == 0 else ["chromium", "runtime"]
            for program in order:
                if program == "chromium" and not browser:
                    continue
                run, url = pages.run_of(page)
                command = runtime_command(url) if program == "runtime" else browser_command(url)
                measured[program] = run_once(command, run, pages.results, args.timeout)
            fps, pss = measured["runtime"]
            runtime_pss.append(pss)
            line = f"{page:28} {round_index + 1:>5} {fps or 0:>12.1f}"
            if browser:
                browser_fps, b_pss = measured["chromium"]
                browser_pss.append(b_pss)
                ratio = fps / browser_fps if fps and browser_fps else None
                if ratio:
                    ratios.append(ratio)
                line += f" {browser_fps or 0:>13.1f} {ratio or 0:>6.2f} {pss:>12.0f} {b_pss:>13.0f}"
            else:
                line += f" {'':>13} {'':>6} {pss:>12.0f} {'':>13}"
            if floor:
                _, f_pss = run_floor([floor, PAGES, page], args.timeout)
                floor_pss.append(f_pss)
                line += f" {f_pss:>10.0f}"
            print(line, flush=True)
        if ratios:
            memory = max(runtime_pss) / max(browser_pss) if max(browser_pss) else 0
            print(f"{page:28} median frame-rate ratio {statistics.median(ratios):.2f}, "
                  f"peak PSS {max(runtime_pss):.0f} against {max(browser_pss):.0f} MiB ({memory:.2f})",
                  flush=True)
        if floor_pss and max(floor_pss):
            print(f"{page:28} peak PSS {max(runtime_pss):.0f} MiB against the floor's {max(floor_pss):.0f} MiB "
                  f"({max(runtime_pss) / max(floor_pss):.2f})", flush=True)


if __name__ == "__main__":
    main()
