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
  keys STEP...           keys at set moments, each STEP "CODE[+CODE...]" (a tap, as
                        above) or "wait:MS" (a pause): "keys 1 wait:50 56+60" is Esc,
                        then Alt+F2 50 ms later
  overview              "ok 1" while the shell's overview is open, "ok 0" when not
  overview-seen MS      "ok N": of the looks at the overview every 10 ms for MS ms, how
                        many found it open
  windows               "ok" and, for each window, "APP-ID|WM-CLASS|TITLE" separated by tabs
  shortcuts             "ok" and the answer the permission store keeps for vurn's shortcuts
                        ("GRANTED", "DENIED", or "none")
  keep ANSWER           keep ANSWER for vurn, as the shell does when its question is answered
  forget                keep no answer for vurn

The shell answers its Introspect interface only to the desktop portal's backend, so this
client takes that backend's bus name (the test's session has no portal of its own).
"""
import os
import sys
import time

import dbus

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from vurntest import remote_desktop  # noqa: E402

DESKTOP = remote_desktop.NAME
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


def overview_open(bus):
    shell = bus.get_object("org.gnome.Shell", "/org/gnome/Shell")
    return bool(shell.Get("org.gnome.Shell", "OverviewActive",
                          dbus_interface="org.freedesktop.DBus.Properties"))


class Keyboard:
    """The test's keyboard: a remote desktop session. Now and then, on a busy machine,
    mutter ends a session by itself (its object is gone): the keyboard then says so on
    stderr, makes a new session and presses the keys again.
    A new session drops its first key, so a Shift goes first."""

    def __init__(self, bus):
        self.bus = bus
        self.session = self._new_session()

    def _new_session(self):
        _, session = remote_desktop.create_session(self.bus)
        session.Start()
        return session

    def tap(self, codes):
        try:
            remote_desktop.tap(self.session, codes)
        except dbus.DBusException as e:
            if e.get_dbus_name() != "org.freedesktop.DBus.Error.UnknownMethod":
                raise
            print("%.3f mutter ended the remote desktop session (%s); a new one" %
                  (time.monotonic(), e.get_dbus_message()), file=sys.stderr, flush=True)
            self.session = self._new_session()
            remote_desktop.tap(self.session, [42])
            remote_desktop.tap(self.session, codes)


def main():
    bus = dbus.SessionBus()
    bus.request_name("org.freedesktop.impl.portal.desktop.gnome")
    keyboard = None
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        answer = "ok"
        if words[0] == "ready":
            up = all(bus.name_has_owner(n) for n in ("org.gnome.Shell", DESKTOP))
            answer += " 1" if up else " 0"
        elif words[0] == "start":
            keyboard = Keyboard(bus)
        elif words[0] == "tap" and keyboard is not None:
            keyboard.tap([int(w) for w in words[1:]])
        elif words[0] == "keys" and keyboard is not None:
            for step in words[1:]:
                if step.startswith("wait:"):
                    time.sleep(int(step[5:]) / 1000)
                else:
                    keyboard.tap([int(c) for c in step.split("+")])
        elif words[0] == "overview":
            answer += " 1" if overview_open(bus) else " 0"
        elif words[0] == "overview-seen" and len(words) == 2:
            end = time.monotonic() + int(words[1]) / 1000
            seen = 0
            while time.monotonic() < end:
                seen += overview_open(bus)
                time.sleep(0.01)
            answer += " %d" % seen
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
        elif words[0] == "forget":
            try:
                permission_store(bus).DeletePermission("gnome", "shortcuts-inhibitor", APP_ID)
            except dbus.DBusException:
                pass  # nothing kept
        else:
            answer = "error: " + line.strip()
        print(answer, flush=True)


if __name__ == "__main__":
    main()
