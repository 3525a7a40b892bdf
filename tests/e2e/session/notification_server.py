#!/usr/bin/python3
"""A notification server for tests: owns org.freedesktop.Notifications on the session bus and
appends each notification it receives to a file as one JSON line. It claims to interpret body
markup, as common servers do, and records beside the body the text such a server would show
("displayed_body", null when the markup is invalid), so a client that does not escape shows up.

com.tarvenol.test.Notifications.InvokeAction(id, key) emits ActionInvoked and then
NotificationClosed, as a server does when the user clicks the notification."""
import json
import sys

import gi

gi.require_version("Pango", "1.0")
from gi.repository import Gio, GLib, Pango  # noqa: E402

SERVER_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" name="id" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" name="id" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" name="caps" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" name="name" direction="out"/>
      <arg type="s" name="vendor" direction="out"/>
      <arg type="s" name="version" direction="out"/>
      <arg type="s" name="spec_version" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u" name="id"/><arg type="u" name="reason"/></signal>
    <signal name="ActionInvoked"><arg type="u" name="id"/><arg type="s" name="action_key"/></signal>
  </interface>
  <interface name="com.tarvenol.test.Notifications">
    <method name="InvokeAction">
      <arg type="u" name="id" direction="in"/>
      <arg type="s" name="action_key" direction="in"/>
    </method>
  </interface>
</node>
"""

PATH = "/org/freedesktop/Notifications"
INTERFACE = "org.freedesktop.Notifications"
CAPABILITIES = ["actions", "body", "body-markup", "sound", "persistence"]
CLOSED_BY_USER = 2


def displayed_text(markup):
    """The text a server that interprets body markup shows for `markup`; None if it is not valid."""
    try:
        ok, _attributes, text, _accel = Pango.parse_markup(markup, -1, "\0")
    except GLib.Error:
        return None
    return text if ok else None


def plain(value):
    """Turns unpacked variants into something JSON can hold (image data arrives as bytes)."""
    if isinstance(value, (bytes, bytearray)):
        return list(value)
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [plain(v) for v in value]
    return value


class Server:
    def __init__(self, log_path):
        self.log = open(log_path, "a", encoding="utf-8")
        self.next_id = 1
        self.connection = None

    def record(self, entry):
        # One write per line, so a reader polling the file never sees half a line as whole.
        self.log.write(json.dumps(entry, ensure_ascii=False) + "\n")
        self.log.flush()

    def emit(self, name, params):
        self.connection.emit_signal(None, PATH, INTERFACE, name, params)

    def on_call(self, connection, sender, path, interface, method, params, invocation):
        args = params.unpack()
        if method == "Notify":
            app, replaces_id, icon, summary, body, actions, hints, timeout = args
            nid = replaces_id or self.next_id
            if not replaces_id:
                self.next_id += 1
            self.record({"id": nid, "app": app, "summary": summary, "body": body,
                         "displayed_body": displayed_text(body),
                         "hints": plain(hints), "actions": list(actions), "icon": icon,
                         "timeout": timeout, "sender": sender})
            invocation.return_value(GLib.Variant("(u)", (nid,)))
        elif method == "CloseNotification":
            invocation.return_value(None)
            self.emit("NotificationClosed", GLib.Variant("(uu)", (args[0], 3)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (CAPABILITIES,)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("recorder", "tarvenol-tests", "1", "1.2")))
        elif method == "InvokeAction":
            invocation.return_value(None)
            nid, key = args
            self.emit("ActionInvoked", GLib.Variant("(us)", (nid, key)))
            self.emit("NotificationClosed", GLib.Variant("(uu)", (nid, CLOSED_BY_USER)))
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)


def main():
    server = Server(sys.argv[1])
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(SERVER_XML)

    def on_bus(connection, name):
        server.connection = connection
        for interface in node.interfaces:
            connection.register_object(PATH, interface, server.on_call, None, None)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
                     on_bus, None, lambda *_: loop.quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, lambda: loop.quit() or False)
    loop.run()


if __name__ == "__main__":
    main()
