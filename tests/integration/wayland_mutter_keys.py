#!/usr/bin/env python3
"""Types keys into a headless mutter through its RemoteDesktop D-Bus interface.

A remote desktop session lives only as long as the connection that made it, so this one
client sends every key of a test. Commands come on stdin, one a line; each is answered
with a line on stdout once it is sent:
  start                 make and start the session (its virtual keyboard appears now)
  tap CODE [CODE...]    press the evdev key codes in order, release them in reverse:
                        "tap 56 62" is Alt+F4
"""
import sys

import dbus

NAME = "org.gnome.Mutter.RemoteDesktop"


def main():
    bus = dbus.SessionBus()
    session = None
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "start":
            manager = dbus.Interface(bus.get_object(NAME, "/org/gnome/Mutter/RemoteDesktop"), NAME)
            path = manager.CreateSession()
            session = dbus.Interface(bus.get_object(NAME, path), NAME + ".Session")
            session.Start()
        elif words[0] == "tap" and session is not None:
            codes = [int(w) for w in words[1:]]
            for code in codes:
                session.NotifyKeyboardKeycode(dbus.UInt32(code), True)
            for code in reversed(codes):
                session.NotifyKeyboardKeycode(dbus.UInt32(code), False)
        else:
            print("error: " + line.strip(), flush=True)
            continue
        print("ok", flush=True)


if __name__ == "__main__":
    main()
