#include "platform/sdl/show_windows.h"

#include <algorithm>
#include <string>

#include "platform/model/host_messages.h"

namespace vurn::sdl {
namespace {

SDL_Rect ToSdl(const PixelRect& r) { return {r.x, r.y, r.w, r.h}; }

std::vector<DisplayInfo> CurrentDisplays() {
  std::vector<DisplayInfo> displays;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    DisplayInfo d;
    const char* name = SDL_GetDisplayName(i);
    d.name = name != nullptr ? name : "";
    SDL_Rect b;
    d.bounds = SDL_GetDisplayBounds(i, &b) == 0 ? PixelRect{b.x, b.y, b.w, b.h} : PixelRect{};
    displays.push_back(d);
  }
  return displays;
}

}  // namespace

std::string DescribeDisplays() {
  std::string text;
  const std::vector<DisplayInfo> displays = CurrentDisplays();
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const PixelRect& b = displays[i].bounds;
    char line[256];
    std::snprintf(line, sizeof line, "%zu: %s %dx%d at %d,%d\n", i, displays[i].name.c_str(), b.w,
                  b.h, b.x, b.y);
    text += line;
  }
  return text;
}

ShowWindows::ShowWindows(bool windowed, int display, WindowSystem* system)
    : windowed_(windowed), everyDisplay_(!windowed && display == kEveryDisplay), system_(system) {
  const std::vector<DisplayInfo> displays = CurrentDisplays();
  knownDisplays_ = static_cast<int>(displays.size());
  if (!everyDisplay_) {
    const int chosen = display == kEveryDisplay ? 0 : display;
    if (chosen >= static_cast<int>(displays.size())) {
      error_ =
          "there is no display " + std::to_string(chosen) + " (vurn --list-displays shows them)";
      return;
    }
    Open(chosen, displays[static_cast<std::size_t>(chosen)]);
    return;
  }
  if (system_ != nullptr) monitors_ = system_->Monitors();
  const std::vector<DisplayInfo> placed = Displays();
  const std::vector<int> chosen = DisplaysToCover(placed);
  std::vector<std::string> failed;
  for (int i : chosen) {
    if (!Open(i, placed[static_cast<std::size_t>(i)])) failed.push_back(error_);
  }
  // With every monitor dark (a closed lid, say) the show still needs its window: where
  // SDL has the first display.
  if (chosen.empty() && !displays.empty() && !Open(0, displays.front())) failed.push_back(error_);
  if (displays.empty()) error_ = "SDL knows of no display";
  // A monitor that fails is left dark while another shows the show; with none shown,
  // the caller says why.
  if (windows_.empty()) return;
  error_.clear();
  for (const std::string& why : failed)
    TellHostMessage("a monitor stays dark: " + why);
}

std::vector<DisplayInfo> ShowWindows::Displays() {
  std::vector<DisplayInfo> displays = CurrentDisplays();
  if (monitors_ != nullptr) displays = WhereLit(displays, monitors_->Lit());
  return displays;
}

bool ShowWindows::Open(int display, const DisplayInfo& info) {
  // A monitor that is not where SDL has it gets its window where it is.
  SDL_Rect sdl{0, 0, 0, 0};
  const SDL_Rect place = ToSdl(info.bounds);
  const bool elsewhere = !windowed_ && SDL_GetDisplayBounds(display, &sdl) == 0 &&
                         !SameRect({sdl.x, sdl.y, sdl.w, sdl.h}, info.bounds);
  auto window =
      std::make_unique<Window>(windowed_, display, elsewhere ? &place : nullptr, system_);
  if (!window->Ok()) {
    error_ = "no window on display " + std::to_string(display) + " (" + info.name +
             "): " + window->Error();
    return false;
  }
  if (elsewhere && monitors_ != nullptr) monitors_->AskFullScreen(window->Handle());
  windows_.push_back({std::move(window), info});
  return true;
}

SDL_Window* ShowWindows::Handle() const {
  if (windows_.empty()) return nullptr;
  for (const Shown& s : windows_) {
    if (SDL_GetWindowID(s.window->Handle()) == focused_) return s.window->Handle();
  }
  return windows_.front().window->Handle();
}

std::vector<SDL_Window*> ShowWindows::Handles() const {
  std::vector<SDL_Window*> all;
  for (const Shown& s : windows_) all.push_back(s.window->Handle());
  return all;
}

bool ShowWindows::PlaceOf(SDL_Window* window, SDL_Rect& place) const {
  for (const Shown& s : windows_) {
    if (s.window->Handle() != window || windowed_) continue;
    place = ToSdl(s.display.bounds);
    return place.w > 0 && place.h > 0;
  }
  return false;
}

std::int64_t ShowWindows::RefreshPeriod() const {
  return windows_.empty() ? 1'000'000'000LL / 60 : windows_.front().window->RefreshPeriod();
}

bool ShowWindows::Changed(Screen& screen) {
  // The screen hands out its changes once; every window needs them.
  const DirtyRect taken = screen.TakeDirty();
  bool changed = false;
  for (Shown& s : windows_) {
    s.window->Note(taken);
    changed = s.window->Changed(screen) || changed;
  }
  return changed;
}

bool ShowWindows::Present(Screen& screen) {
  Changed(screen);
  for (std::size_t i = 0; i < windows_.size();) {
    if (windows_[i].window->Present(screen)) {
      ++i;
      continue;
    }
    error_ = windows_[i].window->Error();
    if (windows_.size() == 1) return false;
    // Its monitor went away under it, most likely: the others go on, and the next
    // re-check sees what is left.
    Retire(i);
    news_ = true;
    dropped_ = true;
  }
  return true;
}

void ShowWindows::Invalidate(Uint32 windowId) {
  for (Shown& s : windows_) {
    if (windowId == 0 || SDL_GetWindowID(s.window->Handle()) == windowId) s.window->Invalidate();
  }
}

void ShowWindows::OnEvent(const SDL_Event& e) {
  if (e.type == SDL_DISPLAYEVENT) {
    news_ = true;
  } else if (e.type == SDL_WINDOWEVENT) {
    switch (e.window.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = e.window.windowID; break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESTORED: Invalidate(e.window.windowID); break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        // The window manager moved a window to another monitor, likely because its
        // own went away.
        news_ = true;
        break;
      default: break;
    }
  }
}

void ShowWindows::Retire(std::size_t i) {
  retired_.push_back(std::move(windows_[i].window));
  windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(i));
  if (system_ != nullptr && system_->MayCoverAfterMonitorLoss())
    lookAtFocusAt_ = SDL_GetTicks64() + kLookAtFocusAfterMs;
}

bool ShowWindows::Reopen(const std::vector<DisplayInfo>& displays) {
  const std::size_t old = windows_.size();
  for (std::size_t w = 0; w < old; ++w) {
    const DisplayInfo d = windows_[w].display;
    const auto at = std::find_if(displays.begin(), displays.end(),
                                 [&](const DisplayInfo& e) { return SameDisplay(e, d); });
    if (at == displays.end() || !Open(static_cast<int>(at - displays.begin()), d)) {
      // The old ones stay, without the new ones that did open.
      while (windows_.size() > old) Retire(windows_.size() - 1);
      lookAtFocusAt_ = 0;
      return false;
    }
  }
  // Every new one opened: the old ones go, the new ones first in the set.
  while (windows_.size() > old) Retire(0);
  lookAtFocusAt_ = 0;
  return true;
}

bool ShowWindows::Follow() {
  bool changed = false;
  if (reopen_) {
    reopen_ = false;
    changed = Reopen(Displays());
  }
  if (!everyDisplay_) return changed;
  if (monitors_ != nullptr && monitors_->News()) news_ = true;
  const int count = SDL_GetNumVideoDisplays();
  if (count != knownDisplays_) news_ = true;
  // A window closed since the last call is a change even when nothing else is.
  changed = changed || dropped_;
  dropped_ = false;
  if (lookAtFocusAt_ != 0 && SDL_GetTicks64() >= lookAtFocusAt_) {
    lookAtFocusAt_ = 0;
    if (SDL_GetKeyboardFocus() == nullptr && Reopen(Displays())) changed = true;
  }
  if (!news_) return changed;
  news_ = false;
  knownDisplays_ = count;

  const std::vector<DisplayInfo> displays = Displays();
  const std::vector<int> wanted = DisplaysToCover(displays);
  // Every monitor went dark: the windows stay until one lights up again.
  if (wanted.empty()) return changed;
  auto isWanted = [&](const DisplayInfo& d) {
    return std::any_of(wanted.begin(), wanted.end(), [&](int i) {
      return SameDisplay(displays[static_cast<std::size_t>(i)], d);
    });
  };
  // New windows first, so the show is never without one.
  for (int i : wanted) {
    const DisplayInfo& d = displays[static_cast<std::size_t>(i)];
    const bool shown = std::any_of(windows_.begin(), windows_.end(),
                                   [&](const Shown& s) { return SameDisplay(s.display, d); });
    if (!shown) {
      if (Open(i, d)) {
        changed = true;
      } else {
        TellHostMessage("a monitor stays dark: " + error_);
      }
    }
  }
  for (std::size_t i = 0; i < windows_.size();) {
    if (windows_.size() > 1 && !isWanted(windows_[i].display)) {
      Retire(i);
      changed = true;
    } else {
      ++i;
    }
  }
  return changed;
}

}  // namespace vurn::sdl
