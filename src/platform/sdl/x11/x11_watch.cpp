/*
 * Reads our own X connection and sorts its events: RandR's set a flag, the rest go to the listener
 * or are dropped. Read, Drop and TakeMonitorNews all drain the same queue through Next, so a RandR
 * event met by one of them stays noted until TakeMonitorNews clears the flag.
 */
#include "platform/sdl/x11/x11_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace vurn::sdl {
namespace {

// Xlib has one error handler per process, so OnXError knows its connection from here; there is
// room for one X11Watch at a time.
Display* watchDisplay = nullptr;
XErrorHandler earlierHandler = nullptr;

int OnXError(Display* d, XErrorEvent* e) {
  if (d == watchDisplay) return 0;
  return earlierHandler != nullptr ? earlierHandler(d, e) : 0;
}

}  // namespace

std::unique_ptr<X11Watch> X11Watch::Open(const char* display) {
  ::Display* d = XOpenDisplay(display);
  if (d == nullptr) return nullptr;
  return std::unique_ptr<X11Watch>(new X11Watch(d));
}

X11Watch::X11Watch(::Display* display) : display_(display) {
  watchDisplay = display_;
  earlierHandler = XSetErrorHandler(OnXError);
}

X11Watch::~X11Watch() {
  XSetErrorHandler(earlierHandler);
  watchDisplay = nullptr;
  XCloseDisplay(display_);
}

bool X11Watch::WatchMonitors() {
  if (randrEvents_ >= 0) return true;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // Lit CRTCs and their change events need RandR 1.2.
  if (!XRRQueryExtension(display_, &eventBase, &errorBase) ||
      !XRRQueryVersion(display_, &major, &minor) || (major == 1 && minor < 2)) {
    return false;
  }
  XRRSelectInput(display_, DefaultRootWindow(display_),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  XFlush(display_);
  // Set only on success: while it is -1, Next takes no event for RandR's.
  randrEvents_ = eventBase;
  return true;
}

bool X11Watch::TakeMonitorNews() {
  Read();
  const bool news = news_;
  news_ = false;
  return news;
}

void X11Watch::Read() { Next(true); }
void X11Watch::Drop() { Next(false); }

void X11Watch::Next(bool tell) {
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    if (randrEvents_ >= 0) {
      // Xlib keeps its idea of the screen's size up to date only when told.
      XRRUpdateConfiguration(&e);
      // With an event base of 89, types 89 and 90 match: the screen change, and the notify that
      // carries CRTC and output changes.
      if (e.type == randrEvents_ + RRScreenChangeNotify || e.type == randrEvents_ + RRNotify) {
        news_ = true;
        continue;
      }
    }
    if (tell && listener_ != nullptr) listener_->OnXEvent(e);
  }
}

}  // namespace vurn::sdl
