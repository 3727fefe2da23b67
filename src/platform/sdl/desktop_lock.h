// How Kid-Secure mode keeps the desktop away from the child: every key to the show,
// the pointer inside its window. The lock is held, not toggled: Take() once when the
// mode begins and Release() once when it ends. While it is held the window may lose
// the focus (a new window, a notification) and with it part of the hold; the lock then
// takes back what the desktop dropped, and never lets go first, since in any gap a key
// would reach the desktop.
//
// Each window system gets its own kind (window_system.h); SDL's own grab serves where
// it has none.
#pragma once

#include <SDL.h>

#include <memory>
#include <string_view>

#include "platform/sdl/show_windows.h"

namespace vurn::sdl {

class DesktopLock {
 public:
  virtual ~DesktopLock() = default;

  virtual void Take() = 0;
  virtual void Release() = 0;
  // Only called while the lock is held.
  virtual void FocusLost() = 0;
  virtual void FocusGained() = 0;
  // Only called while the lock is held: a key reached the show, so nothing of the
  // desktop holds the keyboard now.
  virtual void KeyReached() {}
  // Every round of event handling while held: news from the window system.
  virtual void Service() {}
  // Only called while the lock is held: a monitor came or went, and with it a window.
  // The lock then holds over the windows there are now, and lets go of one that is
  // going before it closes. Taken anew unless a kind can do better than that gap.
  virtual void WindowsChanged() {
    Release();
    Take();
  }
};

// Every lock's one answer when it cannot take the desktop's keys (the compositor does not
// hand its shortcuts over, another program holds the keyboard, Windows refuses the
// hook): it says so once a run, in one sentence that names `why`, and goes on holding
// what it can, asking again for the rest where the window system lets it.
void SayKeysNotHeld(std::string_view why);

// The lock over the show's windows: their window system's, or SDL's grab. It looks at
// which windows there are each time it is taken.
std::unique_ptr<DesktopLock> OpenDesktopLock(ShowWindows& windows);

// SDL's own keyboard and pointer grab.
class SdlGrabLock : public DesktopLock {
 public:
  explicit SdlGrabLock(ShowWindows& windows) : windows_(windows) {}
  void Take() override;
  void Release() override;
  void FocusLost() override;
  void FocusGained() override;

 private:
  ShowWindows& windows_;
};

}  // namespace vurn::sdl
