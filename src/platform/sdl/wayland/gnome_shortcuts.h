// GNOME Shell asks the person at the screen before it hands its shortcuts to a program
// ("wants to inhibit shortcuts"), and keeps the answer, Allow as well as Deny, in the
// session's permission store (xdg-permission-store: table "gnome", entry
// "shortcuts-inhibitor", one answer per desktop file id). It keeps one only for a
// window it matches to an installed desktop file; it asks again for every other.
//
// Vurn reads that answer, and writes it when the parent asks for that on the command
// line: the parent answers once, ahead of time, and the child at the keyboard is never
// the one asked. This talks to the store over the session bus itself (libdbus), with
// fixed names only.
#pragma once

#include <memory>
#include <optional>
#include <string>

struct DBusConnection;

namespace vurn::sdl {

enum class ShortcutsAnswer { None, Granted, Denied };

class GnomeShortcuts {
 public:
  // Connects to the session bus (DBUS_SESSION_BUS_ADDRESS, else XDG_RUNTIME_DIR/bus;
  // never one started for the purpose). Ok() false and Error() why when there is none.
  GnomeShortcuts();
  ~GnomeShortcuts();
  GnomeShortcuts(const GnomeShortcuts&) = delete;
  GnomeShortcuts& operator=(const GnomeShortcuts&) = delete;

  bool Ok() const { return connection_ != nullptr; }
  const std::string& Error() const { return error_; }

  // Whether GNOME Shell is on this bus: only then is its answer what decides.
  bool ShellRunning();
  // The answer kept for vurn, or nothing (and Error() says why) when the store cannot
  // be read.
  std::optional<ShortcutsAnswer> Read();
  // Keeps `answer` for vurn (None takes the kept one away, so that GNOME asks again).
  bool Write(ShortcutsAnswer answer);
  // Closes GNOME Shell's overview when it is open; whether it was.
  bool CloseOverview();

 private:
  DBusConnection* connection_ = nullptr;
  std::string error_;
};

// What the command line's --allow-shortcuts and --forget-shortcuts do: write the
// answer, then say on `out` what GNOME will do from now on. The exit status.
int SetShortcutsAnswer(ShortcutsAnswer answer, std::string& out);

}  // namespace vurn::sdl
