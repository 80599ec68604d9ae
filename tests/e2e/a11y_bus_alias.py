"""Announces an accessibility bus that runs elsewhere on this session bus (DBUS_SESSION_BUS_ADDRESS):
owns org.a11y.Bus and answers GetAddress with the address given, as at-spi-bus-launcher does for
its own bus. Programs of several sessions thus share one accessibility bus and one registry.
    a11y_bus_alias.py ADDRESS
Prints "ready" once the name is owned; runs until it is ended."""

import sys

from gi.repository import Gio, GLib

INTERFACES = """
<node>
  <interface name="org.a11y.Bus">
    <method name="GetAddress"><arg type="s" name="address" direction="out"/></method>
  </interface>
  <interface name="org.a11y.Status">
    <property name="IsEnabled" type="b" access="readwrite"/>
    <property name="ScreenReaderEnabled" type="b" access="readwrite"/>
  </interface>
</node>
"""


def main():
    address = sys.argv[1]
    loop = GLib.MainLoop()
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACES)

    def call(connection, sender, path, interface, method, parameters, invocation):
        invocation.return_value(GLib.Variant("(s)", (address,)))

    def get_property(connection, sender, path, interface, name):
        return GLib.Variant("b", True)

    def acquired(connection, name):
        print("ready", flush=True)

    def lost(connection, name):
        print(f"could not own {name}", file=sys.stderr, flush=True)
        loop.quit()

    connection = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    connection.register_object("/org/a11y/bus", info.interfaces[0], call, None, None)
    connection.register_object("/org/a11y/bus", info.interfaces[1], None, get_property, None)
    Gio.bus_own_name_on_connection(connection, "org.a11y.Bus", Gio.BusNameOwnerFlags.NONE, acquired, lost)
    loop.run()
    return 1


if __name__ == "__main__":
    sys.exit(main())
