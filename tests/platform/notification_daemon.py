#!/usr/bin/python3
"""A notification server on the session bus, written from the Desktop Notifications
Specification (org.freedesktop.Notifications, version 1.2), for the tests: it keeps what it was
asked to show, and a test "clicks" a notification through its own interface, org.bervasto.Test
(Shown, ShownAt, Click), which sends ActionInvoked and NotificationClosed as a server does.

    notification_daemon.py [--markup]   --markup: the server says it reads bodies as markup
"""
import sys
import time

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
TEST = "org.bervasto.Test"
EXPIRED, DISMISSED, CLOSED_BY_CALL = 1, 2, 3


class Server(dbus.service.Object):
    def __init__(self, bus, markup):
        super().__init__(bus, PATH)
        self.markup = markup
        self.last_id = 0
        self.open = {}  # id -> actions
        self.shown = []  # (id, app name, replaces id, summary, body, actions, timeout), in order
        self.shown_at = []  # the wall-clock time each came, in seconds since 1970

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        caps = ["actions", "body"]
        if self.markup:
            caps.append("body-markup")
        return caps

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("test-server", "bervasto-tests", "1", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        if len(actions) % 2:
            raise dbus.exceptions.DBusException("actions must come in pairs", name="org.freedesktop.DBus.Error.InvalidArgs")
        if replaces_id and replaces_id in self.open:
            nid = int(replaces_id)
        else:
            self.last_id += 1
            nid = self.last_id
        self.open[nid] = list(actions)
        self.shown.append((nid, app_name, int(replaces_id), summary, body, list(actions), int(expire_timeout)))
        self.shown_at.append(time.time())
        return dbus.UInt32(nid)

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        if nid in self.open:
            del self.open[nid]
            self.NotificationClosed(nid, CLOSED_BY_CALL)

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, nid, action_key):
        pass

    @dbus.service.method(TEST, in_signature="", out_signature="a(usussasi)")
    def Shown(self):
        return [dbus.Struct(s, signature="usussasi") for s in self.shown]

    @dbus.service.method(TEST, in_signature="", out_signature="ad")
    def ShownAt(self):
        """When each of Shown came, by this server's own clock."""
        return dbus.Array(self.shown_at, signature="d")

    @dbus.service.method(TEST, in_signature="us", out_signature="b")
    def Click(self, nid, action_key):
        """What a server does when the user picks an action of an open notification."""
        actions = self.open.get(nid)
        if actions is None or action_key not in actions[0::2]:
            return False
        self.ActionInvoked(nid, action_key)
        del self.open[nid]
        self.NotificationClosed(nid, DISMISSED)
        return True


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Server(bus, "--markup" in sys.argv[1:])
    name = dbus.service.BusName(NAME, bus, do_not_queue=True)
    loop = GLib.MainLoop()
    print("ready", flush=True)
    loop.run()
    del name, server


if __name__ == "__main__":
    main()
