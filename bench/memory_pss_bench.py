#!/usr/bin/python3
"""Memory: proportional set size summed over the program and all its WebKit processes, with the
splash up (the main window's page held back by the server) and after the hand-over; beside a bare
GTK window with one web view showing the same page. Runs inside run-in-session.sh in its own
network namespace.

usage: memory_pss_bench.py PROGRAM FLOOR CERTIFICATE KEY"""
import sys
import threading

from window_bench_support import PRODUCTION, Site, floor, program, settled_pss, wait_until

PROGRAM, FLOOR, CERTIFICATE, KEY = sys.argv[1:5]
MB = 1024 * 1024


def main():
    site = Site(CERTIFICATE, KEY).start()
    gate = threading.Event()
    site.production_gate = gate

    started = program(PROGRAM)
    started.event_time("splash", "load-finished")
    started.event_time("splash", "first-frame")
    site.wait_for(lambda _, requests: (443, "/") in requests, "the main window asks for its page")
    with_splash = settled_pss(started.pid)
    gate.set()
    site.wait_for_load("production")
    started.event_time("main", "first-frame")
    handed_over = settled_pss(started.pid)
    started.stop()

    bare = floor(FLOOR, CERTIFICATE, PRODUCTION + "/page?as=floor")
    site.wait_for_load("floor")
    bare.event_time("floor", "first-frame")
    bare_pss = settled_pss(bare.pid)
    bare.stop()

    print("memory, PSS summed over the process and its WebKit processes")
    print("  %-52s %6.1f MB" % ("program, splash up, main window loading", with_splash / MB))
    print("  %-52s %6.1f MB" % ("program, after the hand-over", handed_over / MB))
    print("  %-52s %6.1f MB" % ("floor: bare window with one web view, page shown", bare_pss / MB))


if __name__ == "__main__":
    main()
