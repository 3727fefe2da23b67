// What the X11 lock test asks of the X server about vurn's window (its pixels: the pixel probe,
// lib/vurntest/xprobe.py).
//   x11_lock_probe state WINDOW      one line: whether the window is shown, covers the
//                                    screen, is on top, has the focus, and whether the
//                                    keyboard and pointer are grabbed (by anyone else
//                                    than this probe); status 0 when all of them hold
//   x11_lock_probe watch WINDOW MS SINCE
//                                    samples that state every 2 ms for MS milliseconds;
//                                    prints the longest stretch in which something did
//                                    not hold (one that is there at the first sample
//                                    counts from SINCE, a CLOCK_MONOTONIC time in ms: when
//                                    the attack was made) and the state at the end;
//                                    status 0 when the end state holds
//   x11_lock_probe destroy WINDOW    destroys the window, as any client may
//   x11_lock_probe steal WINDOW TIMES
//                                    a window of its own that takes the focus whenever
//                                    WINDOW gets it, as a program that wants the focus
//                                    does, at most TIMES times; says "watching" once it
//                                    watches and "stolen N" each time; runs until killed
//   x11_lock_probe shortcut          a desktop's shortcut daemon: a passive grab of a
//                                    key (F12, or the next of a few that no one else
//                                    holds, with any modifiers) and of a mouse
//                                    button (3, 2, 8 or 9) on the root window; says
//                                    "grabbed KEY BUTTON", then "key" or "button" for
//                                    each press it receives; runs until killed
//   x11_lock_probe held DEVICE       whether the XInput 2 device DEVICE (a number) is
//                                    grabbed by anyone else than this probe: status 0
//                                    when it is
//   x11_lock_probe hold GRAB         holds the keyboard or the pointer (GRAB), as a
//                                    window manager's menu or a drag does, until its
//                                    stdin ends; says "held" once it has it, "released"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct State {
  bool shown = false, fullScreen = false, onTop = false, focused = false, keyboard = false,
       pointer = false;
  bool All() const { return shown && fullScreen && onTop && focused && keyboard && pointer; }
  std::string Missing() const {
    std::string s;
    if (!shown) s += " not-shown";
    if (!fullScreen) s += " not-full-screen";
    if (!onTop) s += " covered";
    if (!focused) s += " not-focused";
    if (!keyboard) s += " keyboard-free";
    if (!pointer) s += " pointer-free";
    return s.empty() ? " ok" : s;
  }
};

State Sample(Display* d, Window w) {
  State s;
  const Window root = DefaultRootWindow(d);
  XWindowAttributes a;
  if (XGetWindowAttributes(d, w, &a) == 0) return s;
  s.shown = a.map_state == IsViewable;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
  s.fullScreen = x == 0 && y == 0 && a.width == DisplayWidth(d, DefaultScreen(d)) &&
                 a.height == DisplayHeight(d, DefaultScreen(d));
  // On top: no shown window above the top-level window that holds it.
  Window top = w;
  for (;;) {
    Window r, parent, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, top, &r, &parent, &children, &n) == 0) break;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == None) break;
    top = parent;
  }
  Window r, parent, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(d, root, &r, &parent, &children, &n) != 0) {
    bool above = false;
    s.onTop = true;
    for (unsigned i = 0; i < n; ++i) {
      if (children[i] == top) {
        above = true;
      } else if (above) {
        XWindowAttributes o;
        if (XGetWindowAttributes(d, children[i], &o) != 0 && o.map_state == IsViewable &&
            o.c_class == InputOutput) {
          s.onTop = false;
        }
      }
    }
    s.onTop = s.onTop && above;
    if (children != nullptr) XFree(children);
  }
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  s.focused = focus == w;
  // Grabbed by someone: our own grab of the root window is refused.
  const int k = XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (k == GrabSuccess) XUngrabKeyboard(d, CurrentTime);
  s.keyboard = k == AlreadyGrabbed;
  const int p =
      XGrabPointer(d, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (p == GrabSuccess) XUngrabPointer(d, CurrentTime);
  s.pointer = p == AlreadyGrabbed;
  XSync(d, False);
  return s;
}

int Watch(Display* d, Window w, double ms, double since) {
  const double start = NowMs(), end = start + ms;
  double badSince = -1, longest = 0;
  bool first = true;
  State s;
  std::string firstBad;
  while (NowMs() < end) {
    s = Sample(d, w);
    const double now = NowMs();
    // A stretch lasts until the first sample after it that is good again.
    if (!s.All()) {
      if (badSince < 0) badSince = first ? since : now;
      if (firstBad.empty()) firstBad = s.Missing();
    } else if (badSince >= 0) {
      longest = std::max(longest, now - badSince);
      badSince = -1;
    }
    first = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (badSince >= 0) longest = std::max(longest, NowMs() - badSince);
  std::printf(
      "longest %.0f ms, first sample %.0f ms after the attack, first seen:%s, at the end:%s\n",
      longest, start - since, firstBad.empty() ? " ok" : firstBad.c_str(), s.Missing().c_str());
  return s.All() ? 0 : 1;
}

// Focus changes that are not a grab's own.
bool Real(const XFocusChangeEvent& e) {
  return e.mode != NotifyGrab && e.mode != NotifyUngrab && e.detail != NotifyPointer &&
         e.detail != NotifyPointerRoot && e.detail != NotifyDetailNone;
}

int Steal(Display* d, Window w, int times) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0xFFFFFF;
  const Window own =
      XCreateWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XSelectInput(d, own, StructureNotifyMask);
  XMapWindow(d, own);
  XEvent e;
  do { XNextEvent(d, &e); } while (e.type != MapNotify);
  XSelectInput(d, w, FocusChangeMask);
  XSync(d, False);
  std::printf("watching\n");
  std::fflush(stdout);
  int stolen = 0;
  for (;;) {
    XNextEvent(d, &e);
    if (e.type != FocusIn || e.xfocus.window != w || !Real(e.xfocus) || stolen >= times) continue;
    XSetInputFocus(d, own, RevertToParent, CurrentTime);
    XSync(d, False);
    std::printf("stolen %d\n", ++stolen);
    std::fflush(stdout);
  }
}

bool refused = false;
int NoteRefusal(Display*, XErrorEvent* e) {
  refused = e->error_code == BadAccess;
  return 0;
}

int Shortcut(Display* d) {
  const Window root = DefaultRootWindow(d);
  // A window manager may hold some of these itself: the first one free is ours.
  XSetErrorHandler(NoteRefusal);
  const char* key = nullptr;
  for (const char* name :
       {"F12", "F11", "F10", "F9", "Pause", "Scroll_Lock", "KP_Divide", "Help"}) {
    refused = false;
    XGrabKey(d, XKeysymToKeycode(d, XStringToKeysym(name)), AnyModifier, root, False, GrabModeAsync,
             GrabModeAsync);
    XSync(d, False);
    if (!refused) {
      key = name;
      break;
    }
  }
  int button = 0;
  for (int b : {3, 2, 8, 9}) {
    refused = false;
    XGrabButton(d, b, AnyModifier, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                None);
    XSync(d, False);
    if (!refused) {
      button = b;
      break;
    }
  }
  if (key == nullptr || button == 0) {
    std::fprintf(stderr, "x11_lock_probe: every key or button tried is grabbed already\n");
    return 1;
  }
  std::printf("grabbed %s %d\n", key, button);
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == KeyPress || e.type == ButtonPress) {
      std::printf("%s\n", e.type == KeyPress ? "key" : "button");
      std::fflush(stdout);
    }
  }
}

int Held(Display* d, int device) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask mask{device, static_cast<int>(sizeof bits), bits};
  const Status got = XIGrabDevice(d, device, DefaultRootWindow(d), CurrentTime, None, GrabModeAsync,
                                  GrabModeAsync, False, &mask);
  if (got == GrabSuccess) XIUngrabDevice(d, device, CurrentTime);
  XSync(d, False);
  return got == AlreadyGrabbed ? 0 : 1;
}

int Hold(Display* d, const std::string& what) {
  const Window root = DefaultRootWindow(d);
  const double give_up = NowMs() + 20000;
  for (;;) {
    const int got = what == "keyboard"
                        ? XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime)
                        : XGrabPointer(d, root, False, 0, GrabModeAsync, GrabModeAsync, None, None,
                                       CurrentTime);
    if (got == GrabSuccess) break;
    if (NowMs() > give_up) return 1;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  XSync(d, False);
  std::printf("held\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {}
  if (what == "keyboard") {
    XUngrabKeyboard(d, CurrentTime);
  } else {
    XUngrabPointer(d, CurrentTime);
  }
  XSync(d, False);
  std::printf("released\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "x11_lock_probe: cannot open the display\n");
    return 2;
  }
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "state" && argc == 3) {
    const State s = Sample(d, std::strtoul(argv[2], nullptr, 0));
    std::printf("%s\n", s.Missing().c_str() + 1);
    return s.All() ? 0 : 1;
  }
  if (what == "watch" && argc == 5) {
    return Watch(d, std::strtoul(argv[2], nullptr, 0), std::atof(argv[3]), std::atof(argv[4]));
  }
  if (what == "destroy" && argc == 3) {
    XDestroyWindow(d, std::strtoul(argv[2], nullptr, 0));
    XSync(d, False);
    return 0;
  }
  if (what == "steal" && argc == 4) {
    return Steal(d, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]));
  }
  if (what == "shortcut" && argc == 2) return Shortcut(d);
  if (what == "held" && argc == 3) return Held(d, std::atoi(argv[2]));
  if (what == "hold" && argc == 3 &&
      (std::strcmp(argv[2], "keyboard") == 0 || std::strcmp(argv[2], "pointer") == 0)) {
    return Hold(d, argv[2]);
  }
  std::fprintf(stderr,
               "usage: x11_lock_probe state WINDOW | watch WINDOW MS SINCE | destroy WINDOW |"
               " steal WINDOW TIMES | shortcut | held DEVICE | hold keyboard|pointer\n");
  return 2;
}
