"""What the benchmarks of the real program share: the end-to-end tests' web site and desktop
helpers, the program and its floor (a bare GTK window with one web view), their reports of first
frames and loads with the monotonic clock, and memory summed over a process and its children."""
import os
import re
import statistics
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e", "session"))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e", "window"))
from desktop import Program, wait_until  # noqa: E402,F401
from test_site import ISOLATION_HEADERS, PRODUCTION, Site  # noqa: E402,F401


class Timed(Program):
    """A process started now, whose reported events are read as seconds since its start."""

    def __init__(self, argv, extra_env=None):
        self.started = time.monotonic()
        env = dict(os.environ)
        env.update(extra_env or {})
        import subprocess
        self.output_path = os.path.join(os.environ["TARVENOL_SESSION_DIR"], "bench-%d.log" % time.monotonic_ns())
        self._output = open(self.output_path, "wb")
        self.process = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=self._output,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.pid = self.process.pid

    def event_time(self, label, event, timeout=60.0):
        """Seconds from the start to the first report of `event` for the window `label`."""
        pattern = re.compile(r"^tarvenol-test: (\d+) %s %s" % (re.escape(label), re.escape(event)), re.MULTILINE)
        match = wait_until(lambda: pattern.search(self.output()), "%s reports %s" % (label, event), timeout)
        return int(match.group(1)) / 1e6 - self.started

    def stop(self):
        self.kill()


def program(path):
    return Timed([path])


def floor(path, certificate, url):
    return Timed([path, url, certificate])


def tree(pid):
    """The process and all its descendants."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(parent, []).append(int(entry))
    found, pending = [], [pid]
    while pending:
        current = pending.pop()
        found.append(current)
        pending.extend(children.get(current, []))
    return found


def pss_bytes(pid):
    """Proportional set size summed over the process and its descendants (the web processes)."""
    total = 0
    for member in tree(pid):
        try:
            with open("/proc/%d/smaps_rollup" % member) as rollup:
                total += 1024 * int(re.search(r"^Pss:\s+(\d+) kB", rollup.read(), re.MULTILINE).group(1))
        except (OSError, AttributeError):
            pass
    return total


def settled_pss(pid, tolerance=0.01, timeout=15.0):
    """PSS once two readings half a second apart differ by less than `tolerance`."""
    deadline = time.monotonic() + timeout
    previous = pss_bytes(pid)
    while True:
        time.sleep(0.5)
        current = pss_bytes(pid)
        if abs(current - previous) <= tolerance * previous or time.monotonic() > deadline:
            return current
        previous = current


def median(values):
    return statistics.median(values)
