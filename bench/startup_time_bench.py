#!/usr/bin/python3
"""Startup: from process start to the splash window's first frame and to the main window shown
with a local test page; beside a bare GTK window with one web view loading the same page (its
first frame, its page loaded). The local page loads so fast that the hand-over closes the splash
before the splash page itself has finished loading, so further starts hold the production page
back to time the splash page. Medians over several starts. Runs inside run-in-session.sh in its
own network namespace.

usage: startup_time_bench.py PROGRAM FLOOR CERTIFICATE KEY"""
import sys
import threading

from window_bench_support import PRODUCTION, Site, floor, median, program

PROGRAM, FLOOR, CERTIFICATE, KEY = sys.argv[1:5]
STARTS = 7


def main():
    site = Site(CERTIFICATE, KEY).start()
    figures = {key: [] for key in ("splash frame", "splash loaded", "main shown", "floor frame", "floor loaded")}
    for _ in range(STARTS):
        started = program(PROGRAM)
        figures["splash frame"].append(started.event_time("splash", "first-frame"))
        figures["main shown"].append(started.event_time("main", "first-frame"))
        started.stop()

        site.production_gate = threading.Event()
        held = program(PROGRAM)
        figures["splash loaded"].append(held.event_time("splash", "load-finished"))
        site.production_gate.set()
        held.stop()
        site.production_gate = None

        bare = floor(FLOOR, CERTIFICATE, PRODUCTION + "/page?as=floor")
        figures["floor frame"].append(bare.event_time("floor", "first-frame"))
        figures["floor loaded"].append(bare.event_time("floor", "load-finished"))
        bare.stop()
    print("startup, median of %d starts, seconds from process start" % STARTS)
    rows = [("program: splash window, first frame", "splash frame"),
            ("program: splash page loaded", "splash loaded"),
            ("program: main window shown with the test page", "main shown"),
            ("floor: bare window with web view, first frame", "floor frame"),
            ("floor: test page loaded", "floor loaded")]
    for name, key in rows:
        values = figures[key]
        print("  %-50s %.3f  (min %.3f, max %.3f)" % (name, median(values), min(values), max(values)))


if __name__ == "__main__":
    main()
