#!/usr/bin/env python3
"""Compares two builds of the runtime on the pages of bench/sidebyside/ under
the same load: the runs alternate between the builds round by round, and
each run gives its frame rate and the process's CPU time per frame over the
page's timed 3 seconds (all its threads: the script thread and the driver's
rasteriser threads). CPU time per frame swings less than the frame rate when
the machine is shared. Not a test.

  python3 bench/paired_hosts.py BEFORE/vorel-host AFTER/vorel-host [--rounds 5] [--pages fill.html ...]
"""
import argparse
import os
import signal
import statistics
import subprocess
import time

from side_by_side import DEFAULT_PAGES, PageServer, pss_kib, process_tree

TIMED_SECONDS = 3  # FrameRate.js
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except (OSError, IndexError, ValueError):
            continue
    return total / TICKS


def run(host, url, scratch, results, run_id, timeout):
    """(fps, CPU ms per frame, peak PSS MiB) of one run."""
    process = subprocess.Popen([host, "--headless", "--unthrottled", "--size", "1280x720", "--frames", "1000000",
                                "--data", os.path.join(scratch, "data-" + run_id), "--entry", url],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    samples, peak, fps = [], 0, None
    deadline = time.monotonic() + timeout
    try:
        while time.monotonic() < deadline and process.poll() is None:
            pids = process_tree(process.pid)
            samples.append((time.monotonic(), cpu_seconds(pids)))
            peak = max(peak, pss_kib(pids))
            fps = results.take(run_id)
            if fps is not None:
                break
            time.sleep(0.05)
    finally:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    if not fps:
        return None, None, peak / 1024.0
    end, cpu_end = samples[-1]
    start = min(samples, key=lambda sample: abs(sample[0] - (end - TIMED_SECONDS)))
    frames = fps * (end - start[0])
    return fps, 1000.0 * (cpu_end - start[1]) / frames if frames else None, peak / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--pages", nargs="*", default=DEFAULT_PAGES)
    args = parser.parse_args()
    with PageServer("paired-hosts-") as pages:
        print(f"{'page':28} {'build':>6} {'fps':>8} {'CPU ms/frame':>13} {'peak MiB':>9}")
        for page in args.pages:
            measured = {"before": [], "after": []}
            for round_index in range(args.rounds):
                order = ["before", "after"] if round_index % 2 == 0 else ["after", "before"]
                for build in order:
                    run_id, url = pages.run_of(page)
                    measured[build].append(
                        run(getattr(args, build), url, pages.scratch, pages.results, run_id, args.timeout))
            for build in ("before", "after"):
                runs = [entry for entry in measured[build] if entry[0]]
                if not runs:
                    print(f"{page:28} {build:>6} no frame rate")
                    continue
                print(f"{page:28} {build:>6} {statistics.median(r[0] for r in runs):>8.1f}"
                      f" {statistics.median(r[1] for r in runs):>13.2f} {max(r[2] for r in runs):>9.0f}", flush=True)


if __name__ == "__main__":
    main()
