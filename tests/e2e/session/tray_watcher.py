#!/usr/bin/python3
"""A StatusNotifierWatcher for tests, standing in for a desktop panel: owns
org.kde.StatusNotifierWatcher, accepts item registrations and appends each to a file as one JSON
line {"service", "path"}. An item that registers with an object path is reached at the caller's
bus name, which is how AppIndicator registers."""
import json
import sys

from gi.repository import Gio, GLib

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" name="service" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" name="service" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""

PATH = "/StatusNotifierWatcher"
INTERFACE = "org.kde.StatusNotifierWatcher"


class Watcher:
    def __init__(self, log_path):
        self.log = open(log_path, "a", encoding="utf-8")
        self.items = {}  # "service/path" -> name watch id
        self.connection = None

    def emit(self, name, params):
        self.connection.emit_signal(None, PATH, INTERFACE, name, params)

    def on_call(self, connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            (argument,) = params.unpack()
            service, item_path = (sender, argument) if argument.startswith("/") else (argument, "/StatusNotifierItem")
            key = service + item_path
            if key not in self.items:
                self.items[key] = Gio.bus_watch_name_on_connection(
                    connection, service, Gio.BusNameWatcherFlags.NONE, None,
                    lambda *_args, key=key: self.forget(key))
                self.log.write(json.dumps({"service": service, "path": item_path}) + "\n")
                self.log.flush()
                self.emit("StatusNotifierItemRegistered", GLib.Variant("(s)", (key,)))
            invocation.return_value(None)
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def forget(self, key):
        watch = self.items.pop(key, None)
        if watch is not None:
            Gio.bus_unwatch_name(watch)
            self.emit("StatusNotifierItemUnregistered", GLib.Variant("(s)", (key,)))

    def on_get_property(self, connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", list(self.items))
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None


def main():
    watcher = Watcher(sys.argv[1])
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)

    def on_bus(connection, name):
        watcher.connection = connection
        connection.register_object(PATH, node.interfaces[0], watcher.on_call, watcher.on_get_property, None)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                     on_bus, None, lambda *_: loop.quit())
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, lambda: loop.quit() or False)
    loop.run()


if __name__ == "__main__":
    main()
