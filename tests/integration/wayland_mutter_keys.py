#!/usr/bin/env python3
"""Types keys, clicks and touches into a headless mutter through its RemoteDesktop D-Bus
interface.

A remote desktop session lives only as long as the connection that made it, so this one
client sends every key of a test. Commands come on stdin, one a line; each is answered
with a line on stdout once it is sent:
  start                 make and start the session (its virtual keyboard appears now)
  start touch           the same with a screen cast of the monitor, which places the
                        pointer and touches (mutter needs PipeWire for it)
  tap CODE [CODE...]    press the evdev key codes in order, release them in reverse:
                        "tap 56 62" is Alt+F4
  move X Y              the pointer to X, Y on the monitor
  click CODE            press and release the evdev button code (272 left, 273 right)
  touch N               N fingers on the screen at once, then all lifted
"""
import sys

import dbus

NAME = "org.gnome.Mutter.RemoteDesktop"
CAST = "org.gnome.Mutter.ScreenCast"


def main():
    bus = dbus.SessionBus()
    session = None
    stream = None  # the screen cast's stream, with "start touch"
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "start":
            manager = dbus.Interface(bus.get_object(NAME, "/org/gnome/Mutter/RemoteDesktop"), NAME)
            path = manager.CreateSession()
            session_object = bus.get_object(NAME, path)
            session = dbus.Interface(session_object, NAME + ".Session")
            if words[1:] == ["touch"]:
                properties = dbus.Interface(session_object, dbus.PROPERTIES_IFACE)
                session_id = properties.Get(NAME + ".Session", "SessionId")
                cast = dbus.Interface(bus.get_object(CAST, "/org/gnome/Mutter/ScreenCast"), CAST)
                cast_path = cast.CreateSession({"remote-desktop-session-id": session_id})
                cast_session = dbus.Interface(bus.get_object(CAST, cast_path), CAST + ".Session")
                stream = cast_session.RecordMonitor("", {})  # "": the primary monitor
            session.Start()
        elif words[0] == "tap" and session is not None:
            codes = [int(w) for w in words[1:]]
            for code in codes:
                session.NotifyKeyboardKeycode(dbus.UInt32(code), True)
            for code in reversed(codes):
                session.NotifyKeyboardKeycode(dbus.UInt32(code), False)
        elif words[0] == "move" and stream is not None:
            session.NotifyPointerMotionAbsolute(stream, float(words[1]), float(words[2]))
        elif words[0] == "click" and session is not None:
            session.NotifyPointerButton(dbus.Int32(int(words[1])), True)
            session.NotifyPointerButton(dbus.Int32(int(words[1])), False)
        elif words[0] == "touch" and stream is not None:
            fingers = range(int(words[1]))
            for slot in fingers:
                session.NotifyTouchDown(stream, dbus.UInt32(slot), 200.0 + 60 * slot, 300.0)
            for slot in fingers:
                session.NotifyTouchUp(dbus.UInt32(slot))
        else:
            print("error: " + line.strip(), flush=True)
            continue
        print("ok", flush=True)


if __name__ == "__main__":
    main()
