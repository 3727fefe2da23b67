"""Keys into mutter (and GNOME Shell, which is mutter) through its RemoteDesktop D-Bus
interface. A session lasts only as long as the connection that made it, so one client
keeps it for a whole run."""
import dbus

NAME = "org.gnome.Mutter.RemoteDesktop"


def create_session(bus):
    """A new remote desktop session, not started yet: its D-Bus object and its Session
    interface. A shell still starting up on a busy machine has been seen to take more
    than D-Bus's usual 25 s to answer."""
    manager = dbus.Interface(bus.get_object(NAME, "/org/gnome/Mutter/RemoteDesktop"), NAME)
    session_object = bus.get_object(NAME, manager.CreateSession(timeout=60))
    return session_object, dbus.Interface(session_object, NAME + ".Session")


def tap(session, codes):
    """Presses the evdev key codes in order and releases them in reverse: [56, 62] is
    Alt+F4."""
    for code in codes:
        session.NotifyKeyboardKeycode(dbus.UInt32(code), True)
    for code in reversed(codes):
        session.NotifyKeyboardKeycode(dbus.UInt32(code), False)
