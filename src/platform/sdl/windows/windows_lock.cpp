#include "platform/sdl/windows/windows_lock.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/sdl/windows/windows_window_system.h"

namespace vurn::sdl {

bool WindowsTakesKey(unsigned vk, bool alt, bool ctrl) {
  switch (vk) {
    case VK_LWIN:
    case VK_RWIN:  // the Start menu, and with a letter Windows' own shortcuts
    case VK_APPS:
    case VK_SNAPSHOT:  // the screenshot tool
      return true;
    case VK_TAB:    // Alt+Tab, Alt+Shift+Tab
    case VK_F4:     // Alt+F4 closes the window
    case VK_SPACE:  // Alt+Space opens the window's menu
      return alt;
    case VK_ESCAPE:  // Alt+Esc, Ctrl+Esc, Ctrl+Shift+Esc
      return alt || ctrl;
    default: return false;
  }
}

namespace {

SDL_Scancode ScancodeOf(unsigned vk) {
  switch (vk) {
    case VK_LWIN: return SDL_SCANCODE_LGUI;
    case VK_RWIN: return SDL_SCANCODE_RGUI;
    case VK_APPS: return SDL_SCANCODE_APPLICATION;
    case VK_SNAPSHOT: return SDL_SCANCODE_PRINTSCREEN;
    case VK_TAB: return SDL_SCANCODE_TAB;
    case VK_F4: return SDL_SCANCODE_F4;
    case VK_SPACE: return SDL_SCANCODE_SPACE;
    case VK_ESCAPE: return SDL_SCANCODE_ESCAPE;
    default: return SDL_SCANCODE_UNKNOWN;
  }
}

// The three accessibility shortcuts as the user had them, held off for a while. Only
// for this session (no SPIF_UPDATEINIFILE): should the program die while they are off,
// the next login has them back.
class AccessibilityShortcuts {
 public:
  void HoldOff() {
    if (held_) return;
    sticky_.cbSize = sizeof(sticky_);
    filter_.cbSize = sizeof(filter_);
    toggle_.cbSize = sizeof(toggle_);
    gotSticky_ = SystemParametersInfoW(SPI_GETSTICKYKEYS, sizeof(sticky_), &sticky_, 0) != 0;
    gotFilter_ = SystemParametersInfoW(SPI_GETFILTERKEYS, sizeof(filter_), &filter_, 0) != 0;
    gotToggle_ = SystemParametersInfoW(SPI_GETTOGGLEKEYS, sizeof(toggle_), &toggle_, 0) != 0;
    // A feature the user has switched on stays as it is: only the prompt that would
    // switch one on is taken away.
    if (gotSticky_ && (sticky_.dwFlags & SKF_STICKYKEYSON) == 0) {
      STICKYKEYS off = sticky_;
      off.dwFlags &= ~static_cast<DWORD>(SKF_HOTKEYACTIVE | SKF_CONFIRMHOTKEY);
      SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof(off), &off, 0);
    }
    if (gotFilter_ && (filter_.dwFlags & FKF_FILTERKEYSON) == 0) {
      FILTERKEYS off = filter_;
      off.dwFlags &= ~static_cast<DWORD>(FKF_HOTKEYACTIVE | FKF_CONFIRMHOTKEY);
      SystemParametersInfoW(SPI_SETFILTERKEYS, sizeof(off), &off, 0);
    }
    if (gotToggle_ && (toggle_.dwFlags & TKF_TOGGLEKEYSON) == 0) {
      TOGGLEKEYS off = toggle_;
      off.dwFlags &= ~static_cast<DWORD>(TKF_HOTKEYACTIVE | TKF_CONFIRMHOTKEY);
      SystemParametersInfoW(SPI_SETTOGGLEKEYS, sizeof(off), &off, 0);
    }
    held_ = true;
  }

  void Restore() {
    if (!held_) return;
    if (gotSticky_) SystemParametersInfoW(SPI_SETSTICKYKEYS, sizeof(sticky_), &sticky_, 0);
    if (gotFilter_) SystemParametersInfoW(SPI_SETFILTERKEYS, sizeof(filter_), &filter_, 0);
    if (gotToggle_) SystemParametersInfoW(SPI_SETTOGGLEKEYS, sizeof(toggle_), &toggle_, 0);
    held_ = false;
  }

 private:
  bool held_ = false;
  bool gotSticky_ = false, gotFilter_ = false, gotToggle_ = false;
  STICKYKEYS sticky_{};
  FILTERKEYS filter_{};
  TOGGLEKEYS toggle_{};
};

class WindowsLock : public DesktopLock {
 public:
  explicit WindowsLock(ShowWindows& windows) : windows_(windows) {}
  ~WindowsLock() override { Release(); }

  void Take() override {
    if (hook_ == nullptr) {
      active_ = this;
      swallowed_.fill(false);
      // Called on this thread, whenever it reads its messages: SDL does that every
      // round of event handling, and in between the show waits on them.
      hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyboardHook, GetModuleHandleW(nullptr), 0);
      if (hook_ == nullptr) {
        SayKeysNotHeld("Windows refused the keyboard hook, error " +
                       std::to_string(GetLastError()));
      }
    }
    shortcuts_.HoldOff();
    HoldWindows();
  }

  void Release() override {
    if (hook_ != nullptr) {
      UnhookWindowsHookEx(hook_);
      hook_ = nullptr;
      active_ = nullptr;
    }
    shortcuts_.Restore();
    for (SDL_Window* w : windows_.Handles()) {
      SDL_SetWindowMouseGrab(w, SDL_FALSE);
      if (HWND h = WindowsHandleOf(w)) SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
    }
  }

  void FocusLost() override { TakeForeground(); }

  void FocusGained() override {
    // Windows lets go of the pointer's confinement when another window takes the
    // foreground; SDL takes it again only when its own state changes.
    SDL_Window* w = windows_.Handle();
    SDL_SetWindowMouseGrab(w, SDL_FALSE);
    SDL_SetWindowMouseGrab(w, SDL_TRUE);
  }

  void Service() override {
    const HWND front = GetForegroundWindow();
    if (!IsOurs(front)) TakeForeground();
  }

  // The hook stays in: a monitor coming or going needs no gap in it.
  void WindowsChanged() override { HoldWindows(); }

 private:
  static constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

  void HoldWindows() {
    for (SDL_Window* w : windows_.Handles()) {
      if (HWND h = WindowsHandleOf(w)) SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
    }
    SDL_SetWindowMouseGrab(windows_.Handle(), SDL_TRUE);
  }

  bool IsOurs(HWND h) const {
    if (h == nullptr) return false;
    const std::vector<SDL_Window*> all = windows_.Handles();
    return std::any_of(all.begin(), all.end(),
                       [h](SDL_Window* w) { return WindowsHandleOf(w) == h; });
  }

  void TakeForeground() {
    SDL_Window* w = windows_.Handle();
    if (HWND h = WindowsHandleOf(w)) {
      SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
      SetForegroundWindow(h);
    }
    SDL_RaiseWindow(w);
  }

  // Windows calls this before it acts on a key itself. A key it would act on goes to
  // the show as an SDL event instead, and no further: not to Windows, not to the next
  // hook. Its release goes the same way, whatever the modifiers are by then.
  static LRESULT CALLBACK KeyboardHook(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION && active_ != nullptr) {
      const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
      const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
      const unsigned vk = key->vkCode & 0xFF;
      // Windows flags Alt in the key itself; wine only in the keyboard's state.
      const bool alt =
          (key->flags & LLKHF_ALTDOWN) != 0 || (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
      const bool ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
      if (down ? WindowsTakesKey(vk, alt, ctrl) : active_->swallowed_[vk]) {
        active_->HandToShow(vk, down);
        return 1;
      }
    }
    return CallNextHookEx(nullptr, code, message, data);
  }

  void HandToShow(unsigned vk, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = SDL_GetWindowID(windows_.Handle());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = down && swallowed_[vk] ? 1 : 0;
    e.key.keysym.scancode = ScancodeOf(vk);
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    // SDL saw Alt and Ctrl go down, since they reach it; the Windows keys do not.
    e.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    SDL_PushEvent(&e);
    swallowed_[vk] = down;
  }

  static WindowsLock* active_;  // the lock whose hook is in, for the hook to reach

  ShowWindows& windows_;
  HHOOK hook_ = nullptr;
  AccessibilityShortcuts shortcuts_;
  std::array<bool, 256> swallowed_{};  // down, and swallowed when it went down
};

WindowsLock* WindowsLock::active_ = nullptr;

}  // namespace

std::unique_ptr<DesktopLock> OpenWindowsLock(ShowWindows& windows) {
  return std::make_unique<WindowsLock>(windows);
}

}  // namespace vurn::sdl
