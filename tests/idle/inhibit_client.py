#!/usr/bin/python3
# A program that keeps the session awake as a video player does: it calls
# org.freedesktop.ScreenSaver.Inhibit on the session bus and holds its
# connection. SIGUSR1 gives the cookie back (UnInhibit); SIGTERM ends it
# without doing so, as a crash would. It prints what it did, a line each.
import signal
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
path = sys.argv[1] if len(sys.argv) > 1 else "/org/freedesktop/ScreenSaver"


def call(method, args, reply):
    return bus.call_sync("org.freedesktop.ScreenSaver", path, "org.freedesktop.ScreenSaver", method, args,
                         GLib.VariantType(reply), Gio.DBusCallFlags.NONE, -1, None)


cookie = call("Inhibit", GLib.Variant("(ss)", ("test-player", "playing a video")), "(u)").unpack()[0]
print("INHIBITED", cookie, flush=True)
loop = GLib.MainLoop()


def uninhibit():
    call("UnInhibit", GLib.Variant("(u)", (cookie,)), "()")
    print("UNINHIBITED", flush=True)
    return GLib.SOURCE_CONTINUE


GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, uninhibit)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: sys.exit(0))
loop.run()
