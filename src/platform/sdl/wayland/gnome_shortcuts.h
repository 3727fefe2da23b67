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
//
// A session bus may hang (a stopped daemon, a socket that takes the connection and
// never answers): libdbus's connection set-up has no time limit of its own. So nothing
// here waits on the bus on the caller's thread: the show's side (GnomeLookout) runs on
// a thread of its own, and the command line's (SetShortcutsAnswer) gives up after a
// few seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct DBusConnection;

namespace vurn::sdl {

enum class ShortcutsAnswer { None, Granted, Denied };

// The bus calls themselves, each bounded by kBusTimeoutMs once connected. Blocking: use
// it on a thread that may wait.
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
  DBusConnection* Connection() const { return connection_; }

  // Whether GNOME Shell is on this bus: only then is its answer what decides.
  bool ShellRunning();
  // The answer kept for vurn, or nothing (and Error() says why) when the store cannot
  // be read.
  std::optional<ShortcutsAnswer> Read();
  // Keeps `answer` for vurn (None takes the kept one away, so that GNOME asks again).
  bool Write(ShortcutsAnswer answer);
  // Closes GNOME Shell's overview when it is open; whether it was.
  bool CloseOverview();
  // Asks the shell to close its overview, without waiting for anything.
  void SendCloseOverview();

 private:
  DBusConnection* connection_ = nullptr;
  std::string error_;
};

// GNOME Shell's side of the lock, followed on a thread of its own. It connects, looks
// whether GNOME Shell is there (with none, nothing more happens) and takes away a Deny
// kept from before. While the lock is held it closes the overview the moment the shell
// says it opens, and takes a Deny away the moment the store keeps one. Every call
// returns at once.
class GnomeLookout {
 public:
  GnomeLookout();
  // A thread still waiting on a hung bus is left to end by itself.
  ~GnomeLookout();
  GnomeLookout(const GnomeLookout&) = delete;
  GnomeLookout& operator=(const GnomeLookout&) = delete;

  void SetHeld(bool held);
  // Read the store now: a Deny kept is taken away (News::denied). News::checked follows
  // either way.
  void CheckDeny();
  // Close the overview should it be open.
  void CloseOverview();

  struct News {
    bool shell = false;           // GNOME Shell is on the bus (stays true once found)
    bool keptDenyTaken = false;   // a Deny kept from before the lock was taken away,
    std::int64_t keptDenyTakenAt = 0;  // ... at this steady_clock time, in ms
    bool denied = false;          // a Deny was kept while held; it is gone again
    bool checked = false;         // a CheckDeny() was answered
    bool overviewClosed = false;  // the overview opened while held; it was closed
  };
  // What happened since the last call.
  News Take();
  // The steady_clock time News speaks in.
  static std::int64_t NowMs();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

// What the command line's --allow-shortcuts and --forget-shortcuts do: write the
// answer, then say on `out` what GNOME will do from now on. The exit status. Gives up,
// saying where it waited, after `limitMs`.
int SetShortcutsAnswer(ShortcutsAnswer answer, std::string& out, int limitMs = 5000);

}  // namespace vurn::sdl
