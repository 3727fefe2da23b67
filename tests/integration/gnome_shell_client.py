#!/usr/bin/env python3
"""One D-Bus client of a headless GNOME Shell for a test: types keys and asks the shell
what it shows.

Keys go in through mutter's RemoteDesktop interface, whose session lasts only as long
as the connection that made it, so this one client serves a whole shell's run. Commands
come on stdin, one a line; each is answered on stdout with "ok", then what it found:
  ready                 "ok 1" once the shell and its remote desktop are on the bus
  start                 make and start the remote desktop session (its keyboard appears)
  tap CODE [CODE...]    press the evdev key codes in order, release them in reverse:
                        "tap 56 62" is Alt+F4
  overview              "ok 1" while the shell's overview is open, "ok 0" when not
  windows               "ok" and, for each window, "APP-ID|WM-CLASS|TITLE" separated by tabs
  shortcuts             "ok" and the answer the permission store keeps for vurn's shortcuts
                        ("GRANTED", "DENIED", or "none")
  keep ANSWER           keep ANSWER for vurn, as the shell does when its question is answered

The shell answers its Introspect interface only to the desktop portal's backend, so this
client takes that backend's bus name (the test's session has no portal of its own).
"""
import sys

import dbus

DESKTOP = "org.gnome.Mutter.RemoteDesktop"
APP_ID = "org.vurn.vurn.desktop"  # the shell keys its answers by desktop file id


def permission_store(bus):
    return dbus.Interface(
        bus.get_object("org.freedesktop.impl.portal.PermissionStore",
                       "/org/freedesktop/impl/portal/PermissionStore"),
        "org.freedesktop.impl.portal.PermissionStore")


def shortcuts_answer(bus):
    store = permission_store(bus)
    try:
        permissions, _ = store.Lookup("gnome", "shortcuts-inhibitor")
    except dbus.DBusException:
        return "none"  # no such table or entry yet
    answer = permissions.get(APP_ID)
    return str(answer[0]) if answer else "none"


def main():
    bus = dbus.SessionBus()
    bus.request_name("org.freedesktop.impl.portal.desktop.gnome")
    session = None
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        answer = "ok"
        if words[0] == "ready":
            up = all(bus.name_has_owner(n) for n in ("org.gnome.Shell", DESKTOP))
            answer += " 1" if up else " 0"
        elif words[0] == "start":
            manager = dbus.Interface(bus.get_object(DESKTOP, "/org/gnome/Mutter/RemoteDesktop"),
                                     DESKTOP)
            path = manager.CreateSession()
            session = dbus.Interface(bus.get_object(DESKTOP, path), DESKTOP + ".Session")
            session.Start()
        elif words[0] == "tap" and session is not None:
            codes = [int(w) for w in words[1:]]
            for code in codes:
                session.NotifyKeyboardKeycode(dbus.UInt32(code), True)
            for code in reversed(codes):
                session.NotifyKeyboardKeycode(dbus.UInt32(code), False)
        elif words[0] == "overview":
            shell = bus.get_object("org.gnome.Shell", "/org/gnome/Shell")
            active = shell.Get("org.gnome.Shell", "OverviewActive",
                               dbus_interface="org.freedesktop.DBus.Properties")
            answer += " 1" if active else " 0"
        elif words[0] == "windows":
            introspect = dbus.Interface(bus.get_object("org.gnome.Shell", "/org/gnome/Shell/Introspect"),
                                        "org.gnome.Shell.Introspect")
            rows = []
            for _, props in introspect.GetWindows().items():
                rows.append("|".join(str(props.get(k, "")) for k in ("app-id", "wm-class", "title")))
            answer += " " + "\t".join(rows)
        elif words[0] == "shortcuts":
            answer += " " + shortcuts_answer(bus)
        elif words[0] == "keep" and len(words) == 2:
            permission_store(bus).SetPermission("gnome", True, "shortcuts-inhibitor", APP_ID,
                                                [words[1]])
        else:
            answer = "error: " + line.strip()
        print(answer, flush=True)


if __name__ == "__main__":
    main()
