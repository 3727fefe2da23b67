#include "platform/sdl/x11/x11_lock.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <thread>
#include <vector>

#include "platform/sdl/x11/x11_window_system.h"

namespace vurn::sdl {
namespace {

constexpr long kWatchedOnWindow =
    StructureNotifyMask | FocusChangeMask | VisibilityChangeMask | PropertyChangeMask;
constexpr long kEveryDesktop = 0xFFFFFFFF;
// Every top-level window: mapped, moved, raised, reparented.
constexpr long kWatchedOnRoot = SubstructureNotifyMask;
constexpr auto kFocusAgainEvery = std::chrono::milliseconds(100);
// How long after a window is shown again enlightenment may take to count it as its own.
constexpr auto kForgottenAfter = std::chrono::milliseconds(500);
constexpr unsigned kPointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;

class X11Lock final : public DesktopLock, X11Watch::Listener {
 public:
  X11Lock(ShowWindows& windows, Display* sdl, X11Watch& watch)
      : windows_(windows),
        sdl_(sdl),
        watcher_(watch),
        watch_(watch.Display()),
        root_(DefaultRootWindow(watch_)),
        wmState_(XInternAtom(watch_, "WM_STATE", False)),
        netWmState_(XInternAtom(watch_, "_NET_WM_STATE", False)),
        fullscreenState_(XInternAtom(watch_, "_NET_WM_STATE_FULLSCREEN", False)),
        hiddenState_(XInternAtom(watch_, "_NET_WM_STATE_HIDDEN", False)),
        netWmDesktop_(XInternAtom(watch_, "_NET_WM_DESKTOP", False)),
        currentDesktop_(XInternAtom(watch_, "_NET_CURRENT_DESKTOP", False)),
        activeWindow_(XInternAtom(watch_, "_NET_ACTIVE_WINDOW", False)),
        enlightenmentHas_(XInternAtom(watch_, "__E_WINDOW_MANAGED", False)) {
    int event = 0, error = 0, major = 2, minor = 0;
    if (!XQueryExtension(watch_, "XInputExtension", &xiOpcode_, &event, &error) ||
        XIQueryVersion(watch_, &major, &minor) != Success) {
      xiOpcode_ = -1;
    }
    watcher_.Listen(this);
  }

  // Only when the program ends: its windows go with it, so they are not handed back.
  ~X11Lock() override {
    if (held_) {
      XUngrabPointer(sdl_, CurrentTime);
      XUngrabKeyboard(sdl_, CurrentTime);
      XFlush(sdl_);
    }
    watcher_.Listen(nullptr);
  }

  void Take() override {
    if (held_) return;
    shown_.clear();
    main_ = None;
    SDL_Window* focused = windows_.Handle();
    for (SDL_Window* w : windows_.Handles()) {
      const ::Window id = X11WindowOf(w);
      if (id == None) continue;
      Shown s;
      s.sdl = w;
      s.id = id;
      s.wasFullscreen = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
      SDL_GetWindowSize(w, &s.windowedW, &s.windowedH);
      shown_.push_back(s);
      if (w == focused || main_ == None) main_ = s.id;
    }
    if (shown_.empty()) return;
    held_ = true;
    // While the windows change hands nothing may reach the desktop: the keys go to the
    // root window, and from there to the show (CarryKeys).
    XGrabKeyboard(sdl_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    for (Shown& s : shown_) {
      // SDL lets go of its grabs on every focus change it hears of; it hears of none.
      XWindowAttributes a;
      XGetWindowAttributes(sdl_, s.id, &a);
      s.sdlMask = a.your_event_mask;
      XSelectInput(sdl_, s.id, s.sdlMask & ~FocusChangeMask);
      XSelectInput(watch_, s.id, kWatchedOnWindow);
    }
    // In force before the windows are withdrawn: SDL must not hear of the focus leaving.
    XSync(sdl_, False);
    XSelectInput(watch_, root_, kWatchedOnRoot);
    Withdraw();
    for (Shown& s : shown_) {
      ShowOnTop(s);
      ToDesktop(s.id, kEveryDesktop);
      s.shownAgain = std::chrono::steady_clock::now();
    }
    refocus_ = !TakeFocus();
    // SDL's own keyboard grab stays asked for from here on, so that what it does on a
    // map takes the keyboard rather than releasing it. Not before: asked for, SDL grabs
    // at once on its window, in place of the root, and a grab ends when its window is
    // unmapped, which the withdrawal above does.
    if (SDL_Window* w = MainWindow()) SDL_SetWindowKeyboardGrab(w, SDL_TRUE);
    Grab();
    CarryKeys(false);
    Drain();
  }

  void WindowsChanged() override {
    retaking_ = true;
    Release();
    retaking_ = false;
    Take();
  }

  void Release() override {
    if (!held_) return;
    held_ = false;
    XGrabKeyboard(sdl_, root_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XSelectInput(watch_, root_, NoEventMask);
    UngrabOtherMasters();
    for (Shown& s : shown_) XUnmapWindow(watch_, s.id);
    XSync(watch_, False);
    for (Shown& s : shown_) {
      // A window closed meanwhile (its monitor gone) is left alone: SDL's connection
      // must not hear of a window that is no more.
      XWindowAttributes a;
      if (XGetWindowAttributes(watch_, s.id, &a) == 0) continue;
      // Back into the window manager's hands, as it was before the lock.
      XSetWindowAttributes attributes{};
      attributes.override_redirect = False;
      XChangeWindowAttributes(watch_, s.id, CWOverrideRedirect, &attributes);
      if (s.wasFullscreen) {
        XChangeProperty(watch_, s.id, netWmState_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&fullscreenState_), 1);
      } else {
        XResizeWindow(watch_, s.id, static_cast<unsigned>(s.windowedW),
                      static_cast<unsigned>(s.windowedH));
      }
      XSelectInput(watch_, s.id, NoEventMask);
      XSelectInput(sdl_, s.id, s.sdlMask);
      // Back from every desktop to the one shown.
      XDeleteProperty(watch_, s.id, netWmDesktop_);
      XMapRaised(watch_, s.id);
      ToDesktop(s.id, CurrentDesktop());
    }
    XSync(watch_, False);
    // The keyboard stays on the root until the window manager has the main window shown
    // again and it has the focus, where the keys go next: none is lost between.
    SDL_Window* main = MainWindow();
    if (main != nullptr && AwaitShown()) {
      TakeFocus();
      // A window manager that has it shown may not have read the full screen asked for
      // before the map (mutter): asked again, as the program itself would.
      for (const Shown& s : shown_) {
        if (s.wasFullscreen) FullScreen(s.id);
      }
      // Not when the lock is only taken anew over the windows there are now (a monitor
      // came or went): Take() holds the keyboard again at once, and the wait, up to a
      // second for a window whose monitor has just changed, would hold the show still.
      if (!retaking_) AwaitSettled();
    }
    // SDL lets go of the keyboard with its own grab.
    if (main != nullptr) SDL_SetWindowKeyboardGrab(main, SDL_FALSE);
    XUngrabPointer(sdl_, CurrentTime);
    XUngrabKeyboard(sdl_, CurrentTime);
    CarryKeys(true);
    Drain();
    shown_.clear();
  }

  // SDL does not hear of focus changes while the lock is held; these come only from
  // around the time it is taken.
  void FocusLost() override { refocus_ = true; }
  // The grabs are taken again at every round in any case (Service).
  void FocusGained() override {}

  void Service() override {
    if (!held_) return;
    watcher_.Read();
    for (Shown& s : shown_) {
      if (s.reparented) {
        s.reparented = false;
        XReparentWindow(watch_, s.id, root_, 0, 0);
        s.remap = true;
      }
      if (s.remap) {
        s.remap = false;
        s.reshape = false;
        ShowOnTop(s);
        refocus_ = true;
      } else if (s.reshape) {
        s.reshape = false;
        const SDL_Rect r = Screen(s);
        XMoveResizeWindow(watch_, s.id, r.x, r.y, static_cast<unsigned>(r.w),
                          static_cast<unsigned>(r.h));
        restack_ = true;
      }
    }
    const auto now = std::chrono::steady_clock::now();
    for (Shown& s : shown_) {
      // Looked at now and then too: its news may have come while it was being shown again.
      if (now >= nextFocusCheck_) s.desk = true;
      if (!s.desk) continue;
      s.desk = false;
      if (Desktop(s.id) != kEveryDesktop || Hidden(s.id) || Managed(s.id) || Forgotten(s, now)) {
        const bool minimised = Hidden(s.id) || WmState(s.id) == IconicState;
        // Minimised, as such a window manager marks it: not managed any more.
        XDeleteProperty(watch_, s.id, wmState_);
        ToDesktop(s.id, kEveryDesktop);
        XChangeProperty(watch_, s.id, netWmState_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&fullscreenState_), 1);
        // Mapped anew, which such a window manager's compositor draws again.
        if (!minimised) XUnmapWindow(watch_, s.id);
        ShowOnTop(s);
        // A minimised window stays minimised in its eyes, mapped or not: not drawn, and
        // not shown either once given back at the unlock. Only being asked to show it
        // (as a pager would) ends that.
        if (minimised) Activate(s.id);
        s.shownAgain = now;
        refocus_ = true;
      }
    }
    if (restack_) {
      restack_ = false;
      KeepOnTop();
    }
    // And now and then whatever the reason: should anything have slipped through, the
    // focus is back well within the time a restore may take. It is not only taken back
    // when the window loses it: a window that never had it (a focus taken while the
    // lock was being taken, whose news went with what the lock's own requests caused; a
    // window not yet viewable when it asked) hears of no loss at all.
    if (now >= nextFocusCheck_) {
      refocus_ = true;
      nextFocusCheck_ = now + kFocusAgainEvery;
    }
    if (refocus_) refocus_ = !TakeFocus();
    // The grabs, every round, whatever was heard: a grab ends with no news of its own.
    // SDL lets go of its grabs, and so of ours on its connection, whenever it handles a
    // change of a window (mapped, entered, left, focused), often without telling; a
    // window unmapped loses them; one refused because another client held it (a menu
    // open, a drag) is free once that client lets go; a master device added (xinput
    // create-master) has none yet. Taken again while held, a grab stays as it was.
    Grab();
    XFlush(watch_);
  }

 private:
  struct Shown {
    SDL_Window* sdl = nullptr;
    ::Window id = None;
    long sdlMask = 0;  // SDL's own event selection, given back on release
    bool wasFullscreen = true;
    int windowedW = 0, windowedH = 0;
    // What the next round has to put right.
    bool remap = false, reshape = false, reparented = false, desk = false;
    std::chrono::steady_clock::time_point shownAgain{};  // mapped anew by the lock
  };

  Shown* Find(::Window id) {
    for (Shown& s : shown_) {
      if (s.id == id) return &s;
    }
    return nullptr;
  }

  void OnXEvent(const XEvent& e) override {
    if (!held_) return;
    switch (e.type) {
      case UnmapNotify:
        if (Shown* s = Find(e.xunmap.window)) s->remap = true;
        break;
      case MapNotify:
        if (Find(e.xmap.window) != nullptr) {
          refocus_ = true;
        } else {
          restack_ = true;
        }
        break;
      case ConfigureNotify:
        if (Shown* s = Find(e.xconfigure.window)) {
          const SDL_Rect r = Screen(*s);
          if (e.xconfigure.x != r.x || e.xconfigure.y != r.y || e.xconfigure.width != r.w ||
              e.xconfigure.height != r.h) {
            s->reshape = true;
          }
        }
        restack_ = true;
        break;
      case CirculateNotify: restack_ = true; break;
      case PropertyNotify:
        // A window manager that acts even on windows it does not manage (enlightenment)
        // moves them to another desktop, hides or minimises them when told to: its
        // compositor then no longer draws them, though to X they are shown and on top.
        if (Shown* s = Find(e.xproperty.window);
            s != nullptr && (e.xproperty.atom == netWmState_ || e.xproperty.atom == netWmDesktop_ ||
                             e.xproperty.atom == wmState_ || e.xproperty.atom == enlightenmentHas_)) {
          s->desk = true;
        }
        break;
      case ReparentNotify:
        if (Shown* s = Find(e.xreparent.window); s != nullptr && e.xreparent.parent != root_)
          s->reparented = true;
        break;
      case VisibilityNotify:
        if (e.xvisibility.state != VisibilityUnobscured) restack_ = true;
        break;
      case FocusOut:
        // Our own grabs move the focus too (NotifyGrab, NotifyUngrab): those are fine.
        if (e.xfocus.window == main_ && e.xfocus.mode != NotifyGrab &&
            e.xfocus.mode != NotifyUngrab) {
          refocus_ = true;
        }
        break;
      default: break;
    }
  }

  // The monitor a window is shown on, in the root window's coordinates.
  SDL_Rect Screen(const Shown& s) const {
    SDL_Rect r{0, 0, 0, 0};
    // SDL may have the monitor where it was before it moved.
    if (windows_.PlaceOf(s.sdl, r)) return r;
    const int display = SDL_GetWindowDisplayIndex(s.sdl);
    if (display < 0 || SDL_GetDisplayBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) {
      r = {0, 0, DisplayWidth(watch_, DefaultScreen(watch_)),
           DisplayHeight(watch_, DefaultScreen(watch_))};
    }
    return r;
  }

  bool Viewable(::Window id) {
    XWindowAttributes a;
    return XGetWindowAttributes(watch_, id, &a) != 0 && a.map_state == IsViewable;
  }

  // Whether the window manager still counts the window as its own.
  bool Managed(::Window id) {
    ::Window rootReturn, parent;
    ::Window* children = nullptr;
    unsigned n = 0;
    if (XQueryTree(watch_, id, &rootReturn, &parent, &children, &n) == 0) return false;
    if (children != nullptr) XFree(children);
    if (parent != root_) return true;
    return WmState(id) != WithdrawnState;
  }

  // Whether enlightenment has let go of the window, though shown (its record of the
  // window gone, minimised or mapped again, before it made a new one): then its
  // compositor does not draw it until it is mapped anew. Not while it may still be
  // taking it in after the last time.
  bool Forgotten(const Shown& s, std::chrono::steady_clock::time_point now) {
    return now - s.shownAgain >= kForgottenAfter && Cardinal(s.id, enlightenmentHas_, 1) == 0;
  }

  // The ICCCM state the window manager gave the window (WM_STATE), WithdrawnState when
  // it gave none.
  long WmState(::Window id) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long state = WithdrawnState;
    if (XGetWindowProperty(watch_, id, wmState_, 0, 1, False, wmState_, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
      if (type == wmState_ && format == 32 && items >= 1) state = *reinterpret_cast<long*>(data);
      XFree(data);
    }
    return state;
  }

  // Out of the window manager's hands: withdrawn, so that it lets go of the windows
  // (and their frames) before they come back as windows it never manages. A window
  // manager answers within milliseconds; one that is stuck must not stop the show for
  // long.
  void Withdraw() {
    for (const Shown& s : shown_) XWithdrawWindow(watch_, s.id, DefaultScreen(watch_));
    XSync(watch_, False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (const Shown& s : shown_) {
      while ((Viewable(s.id) || Managed(s.id)) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  }

  // Mapped again as a window no window manager manages, over its whole monitor, on top.
  void ShowOnTop(const Shown& s) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(watch_, s.id, CWOverrideRedirect, &attributes);
    const SDL_Rect r = Screen(s);
    XMoveResizeWindow(watch_, s.id, r.x, r.y, static_cast<unsigned>(r.w),
                      static_cast<unsigned>(r.h));
    XMapRaised(watch_, s.id);
    XSync(watch_, False);
  }

  // Asks the window manager to show the window on `desktop` (kEveryDesktop: on all),
  // as a pager would.
  void ToDesktop(::Window id, long desktop) {
    AskWindowManager(id, netWmDesktop_, {desktop, kFromPager});
    XChangeProperty(watch_, id, netWmDesktop_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&desktop), 1);
  }

  // Asks the window manager to show the window and give it the focus
  // (_NET_ACTIVE_WINDOW), as a pager would.
  void Activate(::Window id) { AskWindowManager(id, activeWindow_, {kFromPager, CurrentTime}); }

  // What a pager or a program asks of the window manager about a window: a message to
  // the root window, where the window manager listens. The source is 1 for a program,
  // 2 for a pager (the user's own wish, which window managers grant more readily).
  static constexpr long kFromProgram = 1;
  static constexpr long kFromPager = 2;
  void AskWindowManager(::Window id, Atom message, std::initializer_list<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = message;
    e.xclient.format = 32;
    int i = 0;
    for (long d : data) e.xclient.data.l[i++] = d;
    XSendEvent(watch_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  }

  // A window's or the root's 32-bit property, or `otherwise`.
  long Cardinal(::Window id, Atom name, long otherwise) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    long value = otherwise;
    if (XGetWindowProperty(watch_, id, name, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
      if (format == 32 && items == 1) value = *reinterpret_cast<long*>(data) & 0xFFFFFFFF;
      XFree(data);
    }
    return value;
  }
  long Desktop(::Window id) { return Cardinal(id, netWmDesktop_, kEveryDesktop); }
  long CurrentDesktop() { return Cardinal(root_, currentDesktop_, 0); }

  bool Hidden(::Window id) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool hidden = false;
    if (XGetWindowProperty(watch_, id, netWmState_, 0, 32, False, XA_ATOM, &type, &format, &items,
                           &after, &data) == Success &&
        data != nullptr) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < items; ++i) hidden = hidden || atoms[i] == hiddenState_;
      XFree(data);
    }
    return hidden;
  }

  // Raises the show's windows when any other shown window is above one of them.
  void KeepOnTop() {
    ::Window rootReturn, parent;
    ::Window* children = nullptr;
    unsigned n = 0;
    if (XQueryTree(watch_, root_, &rootReturn, &parent, &children, &n) == 0) return;
    bool ours = false, covered = false;
    for (unsigned i = 0; i < n && !covered; ++i) {
      if (Find(children[i]) != nullptr) {
        ours = true;
      } else if (ours) {
        XWindowAttributes a;
        covered = XGetWindowAttributes(watch_, children[i], &a) != 0 && a.map_state == IsViewable &&
                  a.c_class == InputOutput;
      }
    }
    if (children != nullptr) XFree(children);
    if (!covered) return;
    for (const Shown& s : shown_) {
      if (s.id != main_) XRaiseWindow(watch_, s.id);
    }
    XRaiseWindow(watch_, main_);
  }

  // Whether the main window has the focus, or has just been given it; a window that is
  // not viewable cannot be given it, and is tried again at the next round.
  bool TakeFocus() {
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(watch_, &focus, &revert);
    if (focus == main_) return true;
    if (!Viewable(main_)) return false;
    XSetInputFocus(watch_, main_, RevertToParent, CurrentTime);
    XSync(watch_, False);
    return true;
  }

  // The grabs, on SDL's connection: only the grabbing client receives what is grabbed.
  // With one window the pointer stays inside it; with one on every monitor it may go
  // over all of them. A grab another client holds for a moment (a window manager's own)
  // is tried again at the next round, as every grab is.
  void Grab() {
    const int keyboard =
        XGrabKeyboard(sdl_, main_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    const ::Window confine = shown_.size() == 1 ? main_ : None;
    XGrabPointer(sdl_, main_, False, kPointerEvents, GrabModeAsync, GrabModeAsync, confine, None,
                 CurrentTime);
    GrabOtherMasters();
    // A window manager holds the keyboard for a moment now and then; one that keeps it
    // a whole second is another program's grab, and the lock says so, once.
    const auto now = std::chrono::steady_clock::now();
    if (keyboard == GrabSuccess) {
      keyboardRefusedSince_.reset();
    } else if (!keyboardRefusedSince_) {
      keyboardRefusedSince_ = now;
    } else if (now - *keyboardRefusedSince_ >= std::chrono::seconds(1)) {
      SayKeysNotHeld("another program holds the keyboard");
    }
  }

  // The core grabs hold the keyboard and pointer that SDL's connection has as its own
  // (its client pointer and that pointer's keyboard). A server may have more of them (a
  // second master pair, each with its own focus and cursor: xinput create-master): keys
  // from those would reach any window, and the desktop's own shortcuts. Each is grabbed
  // too, on our own connection, where what it sends is read and dropped; one added
  // meanwhile at the next round.
  void GrabOtherMasters() {
    if (xiOpcode_ < 0) return;
    int core = 0;
    XIGetClientPointer(sdl_, None, &core);
    int n = 0;
    XIDeviceInfo* devices = XIQueryDevice(watch_, XIAllMasterDevices, &n);
    if (devices == nullptr) return;
    xiGrabbed_.clear();
    for (int i = 0; i < n; ++i) {
      const XIDeviceInfo& d = devices[i];
      if (d.deviceid == core || d.attachment == core) continue;
      unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
      if (d.use == XIMasterKeyboard) {
        XISetMask(bits, XI_KeyPress);
        XISetMask(bits, XI_KeyRelease);
      } else {
        XISetMask(bits, XI_ButtonPress);
        XISetMask(bits, XI_ButtonRelease);
        XISetMask(bits, XI_Motion);
      }
      XIEventMask mask{d.deviceid, static_cast<int>(sizeof bits), bits};
      if (XIGrabDevice(watch_, d.deviceid, main_, CurrentTime, None, GrabModeAsync, GrabModeAsync,
                       False, &mask) == GrabSuccess) {
        xiGrabbed_.push_back(d.deviceid);
      }
    }
    XIFreeDeviceInfo(devices);
  }

  void UngrabOtherMasters() {
    // A device removed meanwhile gives an error, which this connection drops.
    for (int id : xiGrabbed_) XIUngrabDevice(watch_, id, CurrentTime);
    xiGrabbed_.clear();
  }

  void Drain() { watcher_.Drop(); }

  // Asks the window manager to show the window full screen (_NET_WM_STATE, add).
  void FullScreen(::Window id) {
    constexpr long kAdd = 1;
    AskWindowManager(id, netWmState_,
                     {kAdd, static_cast<long>(fullscreenState_), 0, kFromProgram});
    XFlush(watch_);
  }

  // The main window's SDL window, while it is still there (a window closed meanwhile,
  // its monitor gone, is not).
  SDL_Window* MainWindow() {
    XWindowAttributes a;
    for (const Shown& s : shown_) {
      if (s.id == main_ && XGetWindowAttributes(watch_, s.id, &a) != 0) return s.sdl;
    }
    return nullptr;
  }

  // Until the window manager has mapped the main window given back: as long as a window
  // manager takes to answer, and not more than a second for one that is stuck.
  bool AwaitShown() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!Viewable(main_)) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Until the window manager is done with the main window given back: full screen
  // again if it was, and focused. One that makes a window full screen may take the
  // focus from it meanwhile (enlightenment), and a key then would go to the desktop;
  // held on the root, it waits for the show instead. Not more than a second.
  void AwaitSettled() {
    const Shown* main = Find(main_);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
      ::Window focus = None;
      int revert = 0;
      XGetInputFocus(watch_, &focus, &revert);
      if (focus == main_ && (main == nullptr || !main->wasFullscreen || Covers(*main))) return;
      if (std::chrono::steady_clock::now() >= end) return;
      if (focus != main_) TakeFocus();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Whether the window is shown over the whole of its monitor.
  bool Covers(const Shown& s) {
    XWindowAttributes a;
    if (XGetWindowAttributes(watch_, s.id, &a) == 0 || a.map_state != IsViewable) return false;
    int x = 0, y = 0;
    ::Window child = None;
    XTranslateCoordinates(watch_, s.id, root_, 0, 0, &x, &y, &child);
    const SDL_Rect r = Screen(s);
    return x == r.x && y == r.y && a.width == r.w && a.height == r.h;
  }

  // Keys pressed while the keyboard was held on the root window came to SDL's
  // connection addressed to the root, and SDL drops every event addressed to a window
  // not its own. Once the keyboard has left the root, those keys (all queued by then,
  // SDL reads none while the lock changes hands) are addressed to the main window, in
  // their places among the other events. When the windows are given back, SDL does
  // not hear of their unmapping either: it would take them for hidden and, hearing of it
  // only now that the window manager has them shown again, ask it to take them out of
  // full screen.
  void CarryKeys(bool givenBack) {
    XSync(sdl_, False);
    std::vector<XEvent> queued;
    while (XQLength(sdl_) > 0) {
      XEvent e;
      XNextEvent(sdl_, &e);
      // An extension's event goes back with its data only if the data was claimed.
      if (e.type == GenericEvent) XGetEventData(sdl_, &e.xcookie);
      if ((e.type == KeyPress || e.type == KeyRelease) && e.xkey.window == root_) {
        ::Window child = None;
        XTranslateCoordinates(sdl_, root_, main_, e.xkey.x_root, e.xkey.y_root, &e.xkey.x,
                              &e.xkey.y, &child);
        e.xkey.window = main_;
        e.xkey.subwindow = None;
      }
      if (givenBack && e.type == UnmapNotify && Find(e.xunmap.window) != nullptr) continue;
      queued.push_back(e);
    }
    for (auto e = queued.rbegin(); e != queued.rend(); ++e) {
      XPutBackEvent(sdl_, &*e);  // a copy, with a copy of any claimed data
      if (e->type == GenericEvent) XFreeEventData(sdl_, &e->xcookie);
    }
  }

  ShowWindows& windows_;
  Display* sdl_;
  X11Watch& watcher_;
  Display* watch_;
  ::Window root_;
  Atom wmState_, netWmState_, fullscreenState_, hiddenState_, netWmDesktop_, currentDesktop_,
      activeWindow_;
  Atom enlightenmentHas_;  // whether enlightenment counts the window as its own
  std::vector<Shown> shown_;
  ::Window main_ = None;  // the one with keyboard, pointer and focus
  bool held_ = false;
  bool retaking_ = false;  // Release() only as part of WindowsChanged()
  std::chrono::steady_clock::time_point nextFocusCheck_{};
  std::optional<std::chrono::steady_clock::time_point> keyboardRefusedSince_;
  bool restack_ = false, refocus_ = false;
  int xiOpcode_ = -1;           // XInput 2's, or -1 when the server has none
  std::vector<int> xiGrabbed_;  // the other master devices held (GrabOtherMasters)
};

}  // namespace

std::unique_ptr<DesktopLock> OpenX11Lock(ShowWindows& windows, Display* sdl, X11Watch& watch) {
  return std::make_unique<X11Lock>(windows, sdl, watch);
}

}  // namespace vurn::sdl
