#include "platform/sdl/x11_lock.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace vurn::sdl {
namespace {

Display* watchDisplay = nullptr;
XErrorHandler earlierHandler = nullptr;

// Our own connection acts on a window that another client may unmap, destroy or
// reparent between two of our requests: its errors are expected, and dropped. Every
// other connection's (SDL's) go where they went before.
int OnXError(Display* d, XErrorEvent* e) {
  if (d == watchDisplay) return 0;
  return earlierHandler != nullptr ? earlierHandler(d, e) : 0;
}

constexpr long kWatchedOnWindow = StructureNotifyMask | FocusChangeMask | VisibilityChangeMask;
// Every top-level window: mapped, moved, raised, reparented.
constexpr long kWatchedOnRoot = SubstructureNotifyMask;
constexpr auto kGrabAgainEvery = std::chrono::milliseconds(100);
constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

class X11Lock final : public DesktopLock {
 public:
  X11Lock(SDL_Window* window, Display* sdl, Window xwindow, Display* watch)
      : sdlWindow_(window),
        sdl_(sdl),
        window_(xwindow),
        watch_(watch),
        root_(DefaultRootWindow(watch)),
        wmState_(XInternAtom(watch, "WM_STATE", False)),
        netWmState_(XInternAtom(watch, "_NET_WM_STATE", False)),
        fullscreenState_(XInternAtom(watch, "_NET_WM_STATE_FULLSCREEN", False)) {
    watchDisplay = watch_;
    earlierHandler = XSetErrorHandler(OnXError);
    SDL_AddEventWatch(&X11Lock::OnSdlEvent, this);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }

  ~X11Lock() override {
    SDL_DelEventWatch(&X11Lock::OnSdlEvent, this);
    if (held_) Release();
    XSetErrorHandler(earlierHandler);
    watchDisplay = nullptr;
    XCloseDisplay(watch_);
  }

  void Take() override {
    if (held_) return;
    held_ = true;
    wasFullscreen_ = (SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_GetWindowSize(sdlWindow_, &windowedW_, &windowedH_);
    // While the window changes hands nothing may reach the desktop: the keys go to the
    // root window, where SDL drops them.
    XGrabKeyboard(sdl_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    // SDL lets go of its grabs on every focus change it hears of; it hears of none.
    // Its own keyboard grab stays asked for, so that what it does on a map takes the
    // keyboard rather than releasing it.
    XWindowAttributes a;
    XGetWindowAttributes(sdl_, window_, &a);
    sdlMask_ = a.your_event_mask;
    XSelectInput(sdl_, window_, sdlMask_ & ~FocusChangeMask);
    SDL_SetWindowKeyboardGrab(sdlWindow_, SDL_TRUE);
    XSelectInput(watch_, window_, kWatchedOnWindow);
    XSelectInput(watch_, root_, kWatchedOnRoot);

    Withdraw();
    ShowOnTop();
    TakeFocus();
    Grab();
    Drain();
  }

  void Release() override {
    if (!held_) return;
    held_ = false;
    XGrabKeyboard(sdl_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSelectInput(watch_, window_, StructureNotifyMask);
    XSelectInput(watch_, root_, NoEventMask);
    XUnmapWindow(watch_, window_);
    WaitFor([this] { return !Viewable(); });
    // Back into the window manager's hands, as it was before the lock.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = False;
    XChangeWindowAttributes(watch_, window_, CWOverrideRedirect, &attributes);
    if (wasFullscreen_) {
      XChangeProperty(watch_, window_, netWmState_, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&fullscreenState_), 1);
    } else {
      XResizeWindow(watch_, window_, static_cast<unsigned>(windowedW_), static_cast<unsigned>(windowedH_));
    }
    XSelectInput(sdl_, window_, sdlMask_);
    XMapRaised(watch_, window_);
    XSync(watch_, False);
    XSelectInput(watch_, window_, NoEventMask);
    SDL_SetWindowKeyboardGrab(sdlWindow_, SDL_FALSE);
    XUngrabPointer(sdl_, CurrentTime);
    XUngrabKeyboard(sdl_, CurrentTime);
    XFlush(sdl_);
    Drain();
  }

  // SDL does not hear of focus changes while the lock is held; these come only from
  // around the time it is taken.
  void FocusLost() override { refocus_ = true; }
  void FocusGained() override { regrab_ = true; }

  void Service() override {
    if (!held_) return;
    while (XPending(watch_) > 0) {
      XEvent e;
      XNextEvent(watch_, &e);
      Handle(e);
    }
    if (reparented_) {
      reparented_ = false;
      XReparentWindow(watch_, window_, root_, 0, 0);
      remap_ = true;
    }
    if (remap_) {
      remap_ = false;
      ShowOnTop();
      refocus_ = regrab_ = true;
    } else if (reshape_) {
      reshape_ = false;
      const SDL_Rect r = Screen();
      XMoveResizeWindow(watch_, window_, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
      restack_ = true;
    }
    if (restack_) {
      restack_ = false;
      KeepOnTop();
    }
    if (refocus_) {
      refocus_ = false;
      TakeFocus();
    }
    // And now and then whatever the reason: should anything have slipped through, the
    // grab is back well within the time a restore may take.
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextGrab_) regrab_ = true;
    if (regrab_) {
      regrab_ = false;
      Grab();
      nextGrab_ = now + kGrabAgainEvery;
    }
    XFlush(watch_);
  }

 private:
  // SDL takes or drops its own grabs whenever it handles a change of the window (mapped,
  // entered, left, focused), often without telling: each X event of that kind it
  // handles has ours taken again right after.
  static int OnSdlEvent(void* self, SDL_Event* e) {
    auto* lock = static_cast<X11Lock*>(self);
    if (!lock->held_) return 0;
    if (e->type == SDL_WINDOWEVENT) lock->regrab_ = true;
    if (e->type == SDL_SYSWMEVENT && e->syswm.msg != nullptr && e->syswm.msg->subsystem == SDL_SYSWM_X11) {
      switch (e->syswm.msg->msg.x11.event.type) {
        case KeyPress:
        case KeyRelease:
        case MotionNotify:
        case ButtonPress:
        case ButtonRelease:
        case Expose:
          break;
        default:
          lock->regrab_ = true;
          break;
      }
    }
    return 0;
  }

  void Handle(const XEvent& e) {
    switch (e.type) {
      case UnmapNotify:
        if (e.xunmap.window == window_) remap_ = true;
        break;
      case MapNotify:
        if (e.xmap.window == window_) {
          refocus_ = regrab_ = true;
        } else {
          restack_ = true;
        }
        break;
      case ConfigureNotify:
        if (e.xconfigure.window == window_) {
          const SDL_Rect r = Screen();
          if (e.xconfigure.x != r.x || e.xconfigure.y != r.y || e.xconfigure.width != r.w ||
              e.xconfigure.height != r.h) {
            reshape_ = true;
          }
        }
        restack_ = true;
        break;
      case CirculateNotify:
        restack_ = true;
        break;
      case ReparentNotify:
        if (e.xreparent.window == window_ && e.xreparent.parent != root_) reparented_ = true;
        break;
      case VisibilityNotify:
        if (e.xvisibility.state != VisibilityUnobscured) restack_ = true;
        break;
      case FocusOut:
        // Our own grabs move the focus too (NotifyGrab, NotifyUngrab): those are fine.
        if (e.xfocus.window == window_ && e.xfocus.mode != NotifyGrab && e.xfocus.mode != NotifyUngrab) {
          refocus_ = true;
        }
        break;
      default:
        break;
    }
  }

  // The screen the window is shown on, in the root window's coordinates.
  SDL_Rect Screen() const {
    SDL_Rect r{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(sdlWindow_);
    if (display < 0 || SDL_GetDisplayBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) {
      r = {0, 0, DisplayWidth(watch_, DefaultScreen(watch_)), DisplayHeight(watch_, DefaultScreen(watch_))};
    }
    return r;
  }

  bool Viewable() {
    XWindowAttributes a;
    return XGetWindowAttributes(watch_, window_, &a) != 0 && a.map_state == IsViewable;
  }

  // Whether the window manager still counts the window as its own.
  bool Managed() {
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned n = 0;
    if (XQueryTree(watch_, window_, &rootReturn, &parent, &children, &n) == 0) return false;
    if (children != nullptr) XFree(children);
    if (parent != root_) return true;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool managed = false;
    if (XGetWindowProperty(watch_, window_, wmState_, 0, 1, False, wmState_, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr) {
      managed = type == wmState_ && format == 32 && items == 1 &&
                *reinterpret_cast<long*>(data) != WithdrawnState;
      XFree(data);
    }
    return managed;
  }

  template <typename Done>
  void WaitFor(Done done) {
    // A window manager answers within milliseconds; one that is stuck must not stop
    // the show for long.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!done() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Out of the window manager's hands: withdrawn, so that it lets go of the window
  // (and its frame) before the window comes back as one it never manages.
  void Withdraw() {
    XWithdrawWindow(watch_, window_, DefaultScreen(watch_));
    XSync(watch_, False);
    WaitFor([this] { return !Viewable() && !Managed(); });
  }

  // Mapped again as a window no window manager manages, over the whole screen, on top.
  void ShowOnTop() {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(watch_, window_, CWOverrideRedirect, &attributes);
    const SDL_Rect r = Screen();
    XMoveResizeWindow(watch_, window_, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
    XMapRaised(watch_, window_);
    XSync(watch_, False);
  }

  // Raises the window when any other shown window is above it.
  void KeepOnTop() {
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned n = 0;
    if (XQueryTree(watch_, root_, &rootReturn, &parent, &children, &n) == 0) return;
    bool above = false, covered = false;
    for (unsigned i = 0; i < n && !covered; ++i) {
      if (children[i] == window_) {
        above = true;
      } else if (above) {
        XWindowAttributes a;
        covered = XGetWindowAttributes(watch_, children[i], &a) != 0 && a.map_state == IsViewable &&
                  a.c_class == InputOutput;
      }
    }
    if (children != nullptr) XFree(children);
    if (covered) XRaiseWindow(watch_, window_);
  }

  void TakeFocus() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(watch_, &focus, &revert);
    if (focus != window_ && Viewable()) XSetInputFocus(watch_, window_, RevertToParent, CurrentTime);
    XSync(watch_, False);
  }

  // The grabs, on SDL's connection: only the grabbing client receives what is grabbed.
  // A grab another client holds for a moment (a window manager's own) is tried again at
  // the next round.
  void Grab() {
    const int keyboard = XGrabKeyboard(sdl_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    const int pointer =
        XGrabPointer(sdl_, window_, False, kPointerEvents, GrabModeAsync, GrabModeAsync, window_, None, CurrentTime);
    if (keyboard != GrabSuccess || pointer != GrabSuccess) regrab_ = true;

  }

  void Drain() {
    while (XPending(watch_) > 0) {
      XEvent e;
      XNextEvent(watch_, &e);
    }
  }

  SDL_Window* sdlWindow_;
  Display* sdl_;
  Window window_;
  Display* watch_;
  Window root_;
  Atom wmState_, netWmState_, fullscreenState_;
  long sdlMask_ = 0;
  bool held_ = false;
  bool wasFullscreen_ = true;
  int windowedW_ = 0, windowedH_ = 0;
  // What the next round has to put right.
  std::chrono::steady_clock::time_point nextGrab_{};
  bool remap_ = false, reshape_ = false, reparented_ = false, restack_ = false, refocus_ = false,
       regrab_ = false;
};

}  // namespace

std::unique_ptr<DesktopLock> OpenX11Lock(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* watch = XOpenDisplay(DisplayString(info.info.x11.display));
  if (watch == nullptr) return nullptr;
  return std::make_unique<X11Lock>(window, info.info.x11.display, info.info.x11.window, watch);
}

}  // namespace vurn::sdl
