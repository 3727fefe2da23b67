// The show's windows: one full-screen window on every monitor, each showing the same
// frame with the picture and bars sized for that monitor; or a single window (in a
// window of its own, or full screen on one chosen display). Monitors that come and go
// while the show runs get or lose their window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/model/monitor_placement.h"
#include "platform/model/screen.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_system.h"

namespace vurn::sdl {

// SDL's displays as they stand, one line each: "N: NAME WxH at X,Y".
std::string DescribeDisplays();

class ShowWindows {
 public:
  static constexpr int kEveryDisplay = -1;

  // `display` is kEveryDisplay, or one SDL display number for a single window there.
  // The windows use what `system` (when given) offers. On failure Ok() is false and
  // Error() says why.
  ShowWindows(bool windowed, int display, WindowSystem* system = nullptr);

  bool Ok() const { return !windows_.empty(); }
  const std::string& Error() const { return error_; }
  std::size_t Count() const { return windows_.size(); }
  WindowSystem* System() const { return system_; }

  // The window that has the keyboard focus, or had it last, or the first one.
  SDL_Window* Handle() const;
  // Every one of them.
  std::vector<SDL_Window*> Handles() const;
  // The part of the screen `window`'s monitor shows, as the window system has it where
  // SDL does not (false when `window` is none of these).
  bool PlaceOf(SDL_Window* window, SDL_Rect& place) const;

  // The refresh period of the first window's display, in nanoseconds.
  std::int64_t RefreshPeriod() const;

  // Takes what changed on `screen` for every window; whether a frame would show it.
  bool Changed(Screen& screen);
  // Shows the screen as it stands in every window. A window that cannot be shown any
  // more is closed while others remain; false (and Error() says why) for the last.
  bool Present(Screen& screen);

  // Every window's contents were lost (`windowId` 0), or one window's.
  void Invalidate(Uint32 windowId = 0);

  // SDL's news: window events go to their window, display events start a re-check.
  void OnEvent(const SDL_Event& e);

  // Opens and closes windows as monitors came and went. Cheap when nothing changed;
  // returns whether the set of windows changed (a lock must then cover the new ones).
  // A window taken out of the set stays open until CloseRetired(), so that a lock
  // taken on it can still let go of it.
  bool Follow();
  void CloseRetired() { retired_.clear(); }
  // The next Follow() opens a new window in place of each one (and says the set
  // changed): for a desktop that remembers its answers per window, a new window is
  // a new question.
  void AskAnew() { reopen_ = true; }

 private:
  struct Shown {
    std::unique_ptr<Window> window;
    DisplayInfo display;
  };
  // SDL's displays, and where the window system says they are now.
  std::vector<DisplayInfo> Displays();
  // Whether it opened; if not, Error() says why.
  bool Open(int display, const DisplayInfo& info);
  void Retire(std::size_t i);
  // A new window in place of each one, for the desktop to show and focus afresh.
  bool Reopen(const std::vector<DisplayInfo>& displays);

  bool windowed_;
  bool everyDisplay_;
  WindowSystem* system_;
  std::vector<Shown> windows_;
  std::vector<std::unique_ptr<Window>> retired_;  // out of the set, not yet closed
  MonitorNews* monitors_ = nullptr;               // the window system's, while following monitors
  bool news_ = false;
  bool reopen_ = false;   // AskAnew() was called
  bool dropped_ = false;  // Present() closed a window since the last Follow()
  int knownDisplays_ = 0;
  Uint32 focused_ = 0;  // SDL's id of the window that had the focus last
  // On some desktops (WindowSystem::MayCoverAfterMonitorLoss), when a monitor goes, the
  // desktop may move what that monitor showed to another one, over the window the show
  // has there (sway shows the gone output's workspace, emptied of the show's window,
  // and gives it the focus). Shortly after a window went, the show not having the focus
  // means that happened: then the windows are opened anew, which the desktop puts in
  // front on their monitors.
  Uint64 lookAtFocusAt_ = 0;  // SDL_GetTicks64, or 0
  static constexpr Uint64 kLookAtFocusAfterMs = 250;
  std::string error_;
};

}  // namespace vurn::sdl
