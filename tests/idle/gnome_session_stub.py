#!/usr/bin/python3
# The two parts of a GNOME session the idle watcher asks, on the session
# bus, for a test where gnome-session and gnome-shell cannot run:
# org.gnome.SessionManager (Inhibit, Uninhibit, IsInhibited and the
# InhibitorAdded/InhibitorRemoved signals, the flags as gnome-session keeps
# them) and org.gnome.ScreenSaver (GetActive, SetActive, ActiveChanged).
# Prints READY once it owns both names.
from gi.repository import Gio, GLib

XML = """
<node>
  <interface name='org.gnome.SessionManager'>
    <method name='Inhibit'>
      <arg type='s' direction='in'/><arg type='u' direction='in'/>
      <arg type='s' direction='in'/><arg type='u' direction='in'/>
      <arg type='u' direction='out'/>
    </method>
    <method name='Uninhibit'><arg type='u' direction='in'/></method>
    <method name='IsInhibited'><arg type='u' direction='in'/><arg type='b' direction='out'/></method>
    <signal name='InhibitorAdded'><arg type='o'/></signal>
    <signal name='InhibitorRemoved'><arg type='o'/></signal>
  </interface>
  <interface name='org.gnome.ScreenSaver'>
    <method name='GetActive'><arg type='b' direction='out'/></method>
    <method name='SetActive'><arg type='b' direction='in'/></method>
    <signal name='ActiveChanged'><arg type='b'/></signal>
  </interface>
</node>"""

node = Gio.DBusNodeInfo.new_for_xml(XML)
inhibitors = {}  # cookie: flags
state = {"next": 1, "active": False, "owned": 0}


def session_call(bus, sender, path, interface, method, args, invocation):
    if method == "Inhibit":
        cookie = state["next"]
        state["next"] += 1
        inhibitors[cookie] = args[3]
        invocation.return_value(GLib.Variant("(u)", (cookie,)))
        bus.emit_signal(None, path, interface, "InhibitorAdded",
                        GLib.Variant("(o)", ("/org/gnome/SessionManager/Inhibitor%d" % cookie,)))
    elif method == "Uninhibit":
        inhibitors.pop(args[0], None)
        invocation.return_value(None)
        bus.emit_signal(None, path, interface, "InhibitorRemoved",
                        GLib.Variant("(o)", ("/org/gnome/SessionManager/Inhibitor%d" % args[0],)))
    elif method == "IsInhibited":
        held = any(flags & args[0] for flags in inhibitors.values())
        invocation.return_value(GLib.Variant("(b)", (held,)))


def saver_call(bus, sender, path, interface, method, args, invocation):
    if method == "GetActive":
        invocation.return_value(GLib.Variant("(b)", (state["active"],)))
    elif method == "SetActive":
        state["active"] = args[0]
        invocation.return_value(None)
        bus.emit_signal(None, path, interface, "ActiveChanged", GLib.Variant("(b)", (args[0],)))


def owned(bus, name):
    state["owned"] += 1
    if state["owned"] == 2:
        print("READY", flush=True)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/org/gnome/SessionManager", node.interfaces[0], session_call, None, None)
bus.register_object("/org/gnome/ScreenSaver", node.interfaces[1], saver_call, None, None)
for name in ("org.gnome.SessionManager", "org.gnome.ScreenSaver"):
    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, owned, None)
GLib.MainLoop().run()
