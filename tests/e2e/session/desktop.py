"""Helpers for end-to-end tests that run inside run-in-session.sh: start the program, read what
the session's notification server and tray watcher recorded, use the tray the way a panel does
(com.canonical.dbusmenu), and look at the program's X windows.

Waiting is always polling against a deadline, never a fixed sleep."""
import json
import os
import signal
import subprocess
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

APPLICATION_ID = "com.tarvenol.dev"
DEFAULT_TIMEOUT = 20.0


def wait_until(predicate, what, timeout=DEFAULT_TIMEOUT, interval=0.05):
    """Returns the first truthy value of predicate(); fails with `what` after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.0f s waiting until %s" % (timeout, what))
        time.sleep(interval)


def session_dir():
    return os.environ["TARVENOL_SESSION_DIR"]


def data_dir():
    """The program's application data directory in this session."""
    return os.path.join(os.environ["XDG_DATA_HOME"], APPLICATION_ID)


def _read_json_lines(path):
    entries = []
    with open(path, encoding="utf-8") as log:
        for line in log:
            if line.endswith("\n"):  # a line still being written is read next time
                entries.append(json.loads(line))
    return entries


def notifications():
    """Every notification the session's server has received, oldest first."""
    return _read_json_lines(os.environ["TARVENOL_NOTIFICATIONS_LOG"])


def click_notification(notification_id, action="default"):
    """What the server does when the user clicks the notification."""
    bus().call_sync("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                    "com.tarvenol.test.Notifications", "InvokeAction",
                    GLib.Variant("(us)", (notification_id, action)), None, Gio.DBusCallFlags.NONE, 5000, None)


_bus = None


def bus():
    global _bus
    if _bus is None:
        _bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    return _bus


def bus_name_pid(name):
    reply = bus().call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)), None,
                            Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def bus_name_owner_pid(name):
    """The PID of the process owning `name` on the session bus, or None."""
    try:
        return bus_name_pid(name)
    except GLib.Error:
        return None


class Program:
    """The real program, started in the session with the session's environment."""

    def __init__(self, path, extra_env=None):
        env = dict(os.environ)
        env.update(extra_env or {})
        self.output_path = os.path.join(session_dir(), "program-%d.log" % time.monotonic_ns())
        self._output = open(self.output_path, "wb")
        self.process = subprocess.Popen([path], env=env, stdin=subprocess.DEVNULL, stdout=self._output,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.pid = self.process.pid

    def output(self):
        with open(self.output_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program (pid %d) did not end within %.0f s; its output:\n%s"
                                 % (self.pid, timeout, self.output()))

    def kill(self):
        if self.running():
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        self._output.close()

    def zombie_children(self):
        """PIDs of this program's children that have ended but were never reaped."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    fields = stat.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            state, parent = fields[0], int(fields[1])
            if parent == self.pid and state == "Z":
                found.append(int(entry))
        return found


class TrayItem:
    """A StatusNotifierItem as a panel sees it."""

    def __init__(self, service, path):
        self.service = service
        self.path = path

    def property(self, name):
        reply = bus().call_sync(self.service, self.path, "org.freedesktop.DBus.Properties", "Get",
                                GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", name)), None,
                                Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]

    def menu_items(self):
        """The top-level menu entries as (dbusmenu id, properties), in display order."""
        reply = bus().call_sync(self.service, self.property("Menu"), "com.canonical.dbusmenu", "GetLayout",
                                GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
        _revision, (_root_id, _root_properties, children) = reply.unpack()
        return [(child_id, properties) for child_id, properties, _grandchildren in children]

    def click(self, label):
        """Clicks the menu entry labelled `label`, as a panel does."""
        matches = [item_id for item_id, properties in self.menu_items() if properties.get("label") == label]
        assert len(matches) == 1, "no single menu entry labelled %r in %r" % (label, self.menu_items())
        # Sent without waiting for a reply, as a panel does: quitting ends the program before it answers.
        message = Gio.DBusMessage.new_method_call(self.service, self.property("Menu"), "com.canonical.dbusmenu",
                                                  "Event")
        message.set_body(GLib.Variant("(isvu)", (matches[0], "clicked", GLib.Variant("i", 0), 0)))
        message.set_flags(Gio.DBusMessageFlags.NO_REPLY_EXPECTED)
        bus().send_message(message, Gio.DBusSendMessageFlags.NONE)
        bus().flush_sync(None)


def tray_items_of(pid):
    """The tray items registered so far by the process `pid` (whose bus names are still alive)."""
    items = []
    for entry in _read_json_lines(os.environ["TARVENOL_TRAY_ITEMS_LOG"]):
        if bus_name_owner_pid(entry["service"]) == pid:
            items.append(TrayItem(entry["service"], entry["path"]))
    return items


def wait_for_tray_item(pid, timeout=DEFAULT_TIMEOUT):
    return wait_until(lambda: (tray_items_of(pid) or [None])[0], "the program registers its tray icon", timeout)


# X windows, through xdotool. Without a window manager GTK gives the focus with XSetInputFocus,
# so the X server's focus is the truth about which window has the keyboard.

def _xdotool(*args):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return result.stdout.split() if result.returncode == 0 else []


def visible_windows(pid, title):
    """Ids of the mapped windows of process `pid` with exactly this title."""
    return [int(w) for w in _xdotool("search", "--all", "--onlyvisible", "--pid", str(pid), "--name",
                                       "^%s$" % title)]


def focused_window():
    ids = _xdotool("getwindowfocus")
    return int(ids[0]) if ids else None
