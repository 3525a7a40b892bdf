#!/usr/bin/python3
"""Round trips of the page bridge: 10,000 sequential calls of a small command from a
cross-origin-isolated page (so performance.now() resolves well below a millisecond), in the
program and, as the engine's floor, in a bare web view whose script message handler answers at
once with no checks. Runs inside run-in-session.sh in its own network namespace.

usage: bridge_round_trip_bench.py PROGRAM FLOOR CERTIFICATE KEY"""
import sys

from window_bench_support import ISOLATION_HEADERS, PRODUCTION, Site, floor, program

PROGRAM, FLOOR, CERTIFICATE, KEY = sys.argv[1:5]
CALLS = 10_000

BENCH = """
const call = window.tarvenol
  ? () => window.tarvenol.invoke('get_desktop_app_info', {})
  : () => window.webkit.messageHandlers.bridge.postMessage({command: 'get_desktop_app_info', args: {}});
for (let i = 0; i < 500; i++) await call();
const times = new Float64Array(%d);
for (let i = 0; i < times.length; i++) {
  const start = performance.now();
  await call();
  times[i] = performance.now() - start;
}
times.sort();
report('bench', {isolated: crossOriginIsolated, median: times[times.length >> 1],
                 p99: times[Math.floor(times.length * 0.99)], calls: times.length});
""" % CALLS


def measure(site, role, process, run):
    page = site.wait_for_load(role, after=run)
    site.run(page, BENCH)
    result = site.wait_for_report(page, "bench", timeout=600)
    process.stop()
    assert result["isolated"], "the page must be cross-origin isolated"
    return result


def main():
    site = Site(CERTIFICATE, KEY)
    site.extra_headers = ISOLATION_HEADERS
    site.start()
    rows = []
    # Program and floor take turns, so a busy moment of the machine does not fall on one alone.
    for run in range(2):
        rows.append(("program (tarvenol.invoke, access check, dispatch)",
                     measure(site, "production", program(PROGRAM), run)))
        rows.append(("floor (script message handler, reply at once)",
                     measure(site, "floor", floor(FLOOR, CERTIFICATE, PRODUCTION + "/page?as=floor"), run)))
    print("bridge round trip, %d sequential calls of get_desktop_app_info" % CALLS)
    for name, result in rows:
        print("  %-52s median %.3f ms  p99 %.3f ms" % (name, result["median"], result["p99"]))


if __name__ == "__main__":
    main()
