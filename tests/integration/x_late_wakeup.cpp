// Preloaded into vurn (LD_PRELOAD) by the X11 test: the X server handling SDL's wakeup
// messages late, after the window they are for is gone.
//
// SDL wakes its own wait for events with a client message (_SDL_WAKEUP) to its window,
// sent on a second connection of its own. The server takes requests from two
// connections in whatever order it reads them, and on a busy machine it reads the
// show's last requests (the window destroyed) before the wakeup sent just ahead of
// them: the wakeup then fails with BadWindow, and the failure is read when SDL closes
// that connection at the very end. Here every such wakeup is held back until its
// connection closes, so that it always comes after the window is gone. With
// X_LATE_WAKEUP_LOG set to a file, each one held back adds a line "held" to it, for
// the test to know that the case it made came about.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct HeldMessage {
  Display* display;
  Window to;
  long mask;
  XEvent event;
};

std::mutex heldLock;
std::vector<HeldMessage> held;

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool IsWakeup(Display* d, const XEvent* e) {
  if (e->type != ClientMessage) return false;
  char* name = XGetAtomName(d, e->xclient.message_type);
  if (name == nullptr) return false;
  const bool wakeup = std::strcmp(name, "_SDL_WAKEUP") == 0;
  XFree(name);
  return wakeup;
}

}  // namespace

extern "C" Status XSendEvent(Display* d, Window to, Bool propagate, long mask, XEvent* e) {
  static const auto real = Real<Status (*)(Display*, Window, Bool, long, XEvent*)>("XSendEvent");
  if (IsWakeup(d, e)) {
    const std::lock_guard<std::mutex> lock(heldLock);
    held.push_back({d, to, mask, *e});
    if (const char* log = std::getenv("X_LATE_WAKEUP_LOG")) {
      if (FILE* f = std::fopen(log, "a")) {
        std::fputs("held\n", f);
        std::fclose(f);
      }
    }
    return 1;
  }
  return real(d, to, propagate, mask, e);
}

extern "C" int XCloseDisplay(Display* d) {
  static const auto real = Real<int (*)(Display*)>("XCloseDisplay");
  static const auto send = Real<Status (*)(Display*, Window, Bool, long, XEvent*)>("XSendEvent");
  std::vector<HeldMessage> mine;
  {
    const std::lock_guard<std::mutex> lock(heldLock);
    for (auto it = held.begin(); it != held.end();) {
      if (it->display == d) {
        mine.push_back(*it);
        it = held.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (HeldMessage& m : mine) send(d, m.to, False, m.mask, &m.event);
  return real(d);
}
