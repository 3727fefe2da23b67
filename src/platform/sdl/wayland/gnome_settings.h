// GNOME's own shortcuts, held shut while Kid-Secure mode is on. The lock's request to
// GNOME Shell for its shortcuts has moments without a grant (after a Deny, after
// Super+Esc, while a crashed show starts again), and in each one the shell's bindings
// act. So the restarting parent, which outlives any show, also sets GNOME's settings
// closed for as long as the lock lasts: every key binding of mutter, of the window
// manager and of the shell (restore-shortcuts, Super+Esc, among them), mutter's
// overlay key (Super alone), the hot corner, and the lockdown of the command line
// (Alt+F2), of the log out and of the user switch. GNOME Shell and mutter read all of
// them live. Under sway the same process holds sway's bindings shut the same way
// (sway_mode.h).
//
// Before it changes anything it writes down what each setting was (set by the user,
// and to what, or left at its default) in a note. Opening again gives each one back
// exactly so and removes the note.
//
// The settings go through GIO's GSettings (dconf under GNOME) in a small process of
// the holder's own, started with it: a hung session bus never stops the caller, and
// the caller's later forks never copy a GLib thread's locks. That process outlives a
// parent killed with SIGKILL, sees its orders end, and gives everything back; if it
// is killed too (or the power goes), the note stays, and the next start of vurn gives
// the settings back from it.
#pragma once

#include <memory>
#include <string>

namespace vurn::sdl {

class GnomeSettingsHold {
 public:
  // `note`: where the note is kept; by default $XDG_STATE_HOME/vurn (else
  // ~/.local/state/vurn)/gnome-settings-held. Starts the holder's process (call it
  // before the caller has threads), which first gives back what a note left behind
  // says. Only one holder of a note acts at a time (a lock beside it); another one
  // does nothing.
  explicit GnomeSettingsHold(std::string note = DefaultNote());
  // Opens what is held and ends the holder's process, waiting for that up to 3 s; what
  // is still held then stays in the note for the next start.
  ~GnomeSettingsHold();
  GnomeSettingsHold(const GnomeSettingsHold&) = delete;
  GnomeSettingsHold& operator=(const GnomeSettingsHold&) = delete;

  // Shut GNOME's shortcuts; only under GNOME Shell (it is on the session bus). Returns
  // at once.
  void Close();
  // Give every setting back as it was. Returns at once.
  void Open();
  // Waits up to `limitMs` for what was asked to be done; whether it is.
  bool Settle(int limitMs);

  static std::string DefaultNote();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace vurn::sdl
