"""A desktop notification service for a test's own session bus: it owns
org.freedesktop.Notifications and writes every Notify call it gets to standard output as one JSON
line, {"app", "summary", "body"}, then answers with a notice number as a real service does. It
runs until ended. Debian's python3-dbus, on the bus DBUS_SESSION_BUS_ADDRESS names."""

import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self._next = 0

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        print(json.dumps({"app": str(app), "summary": str(summary), "body": str(body)}),
              flush=True)
        self._next += 1
        return self._next

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["body"]

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ["fake", "quorvalinth tests", "1", "1.2"]


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    held = dbus.service.BusName(NAME, bus, do_not_queue=True)
    service = Notifications(bus)
    print(json.dumps({"ready": True}), flush=True)
    GLib.MainLoop().run()
    del held, service


if __name__ == "__main__":
    sys.exit(main())
