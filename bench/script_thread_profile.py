#!/usr/bin/env python3
"""What the runtime's script thread spends its frames on, for one page of
bench/sidebyside/: the page runs in build/host/vorel-host (headless,
unthrottled, 1280 x 720) until it is warm, then `perf record` samples the
thread's stacks for a few seconds, and each sample is put in one share:

  GL driver, script's calls    under a script binding, in the GL libraries
  binding and validation       under a script binding, outside them
  script engine                JavaScriptCore and its generated code
  GL driver, frame and present the GL libraries outside any script call
  runtime, frame and present   the runtime's own code outside any script call
  other                        the rest (libc and the kernel on their own)

Time the thread spends waiting is not sampled: the shares are of its CPU
time. Needs perf (linux-perf). Not a test.

  python3 bench/script_thread_profile.py "webgl-draws.html?n=5000" [--seconds 4]
"""
import argparse
import http.server
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
from collections import Counter

from side_by_side import PAGES, ROOT, Results, make_handler

GL_LIBRARIES = re.compile(r"(swrast_dri|libgallium|libGLESv2|libglapi|libGLdispatch|libEGL)")
SCRIPT_CALL = re.compile(r"vorel::(bindingFunction|scriptFunction|bindingGetter)<")
ENGINE = re.compile(r"libjavascriptcoregtk|\[JIT\]|perf-\d+\.map")
SHARES = ["GL driver, script's calls", "binding and validation", "script engine", "GL driver, frame and present",
          "runtime, frame and present", "other"]


def classify(frames):
    """The share of one sample; `frames` are (symbol, library) from the leaf up."""
    in_driver = any(GL_LIBRARIES.search(library) for _, library in frames)
    in_call = any(SCRIPT_CALL.search(symbol) for symbol, _ in frames)
    if in_call:
        return SHARES[0] if in_driver else SHARES[1]
    leaf_symbol, leaf_library = frames[0] if frames else ("", "")
    # Generated code has no library, only an address.
    if ENGINE.search(leaf_library) or leaf_library == "[unknown]":
        return SHARES[2]
    if in_driver:
        return SHARES[3]
    if any(symbol.startswith("vorel::") for symbol, _ in frames):
        return SHARES[4]
    return SHARES[5]


def leaf_kind(library):
    """Where a driver sample's time goes: the driver's own code, libc (its
    copies and allocations) or the kernel (page faults of new memory)."""
    if "kernel" in library:
        return "the kernel"
    if "libc.so" in library:
        return "libc"
    return "the GL libraries"


def samples(perf_data, thread):
    """The stacks of `thread`'s samples in `perf_data`."""
    script = subprocess.run(["perf", "script", "-i", perf_data, "-F", "tid,ip,sym,dso", "--tid", str(thread)],
                            capture_output=True, text=True, check=True).stdout
    for block in script.split("\n\n"):
        lines = [line.strip() for line in block.strip().splitlines()]
        if not lines:
            continue
        frames = []
        for line in lines[1:]:
            match = re.match(r"[0-9a-f]+ (.*) \((.*)\)$", line)
            if match:
                frames.append((match.group(1), match.group(2)))
        yield frames


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("page")
    parser.add_argument("--host", default=os.path.join(ROOT, "build", "host", "vorel-host"))
    parser.add_argument("--warm", type=float, default=6, help="seconds before sampling")
    parser.add_argument("--seconds", type=float, default=4, help="seconds sampled")
    args = parser.parse_args()
    if not os.access(args.host, os.X_OK):
        sys.exit(f"no runtime at {args.host}: build it first (tools/build.sh)")

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler(Results()))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with tempfile.TemporaryDirectory(prefix="script-thread-") as scratch:
        url = f"http://127.0.0.1:{server.server_address[1]}/{args.page}"
        host = subprocess.Popen([args.host, "--headless", "--unthrottled", "--size", "1280x720", "--frames",
                                 "1000000", "--data", os.path.join(scratch, "runtime"), "--entry", url],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        perf_data = os.path.join(scratch, "perf.data")
        try:
            time.sleep(args.warm)
            subprocess.run(["perf", "record", "-q", "-F", "499", "--call-graph", "dwarf,32768", "-t", str(host.pid),
                            "-o", perf_data, "--", "sleep", str(args.seconds)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        finally:
            os.killpg(host.pid, signal.SIGKILL)
            host.wait()
            server.shutdown()
        shares, driver_leaves = Counter(), Counter()
        for frames in samples(perf_data, host.pid):
            share = classify(frames)
            shares[share] += 1
            if share == SHARES[0] and frames:
                driver_leaves[leaf_kind(frames[0][1])] += 1
    total = sum(shares.values())
    if not total:
        sys.exit("no samples of the script thread")
    print(f"{args.page}: {total} samples of the script thread")
    for share in SHARES:
        print(f"  {share:30} {100.0 * shares[share] / total:5.1f} %")
        if share == SHARES[0]:
            for kind, count in driver_leaves.most_common():
                print(f"    in {kind:26} {100.0 * count / total:5.1f} %")


if __name__ == "__main__":
    main()
