// A tiny X client for the integration test of vurn: what xdotool cannot do. (The screen's
// pixels are read by the pixel probe of the test scaffold, lib/vurntest/xprobe.py.)
//   x_probe close WINDOW           send WM_DELETE_WINDOW, as a window manager's close button does
//   x_probe wait-wm SECONDS        waits until a window manager runs
//   x_probe other-window [NAME]    maps a window of its own and keeps it until killed
//   x_probe intruder NAME          the same, and once it is mapped it takes the input focus
//                                  (as a program that steals the focus does), then says
//                                  "focused" on stdout
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int Close(Display* d, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  return 0;
}

int WaitForWindowManager(Display* d, double seconds) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const double end = Now() + seconds;
  while (Now() < end) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                           &n, &after, &data) == Success &&
        data != nullptr) {
      XFree(data);
      if (n == 1) return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 1;
}

int OtherWindow(Display* d, const char* name, bool takeFocus) {
  const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 200, 100, 0, 0, 0xFFFFFF);
  XStoreName(d, w, name);
  XSelectInput(d, w, StructureNotifyMask);
  XMapWindow(d, w);
  XFlush(d);
  if (takeFocus) {
    XEvent e;
    do { XNextEvent(d, &e); } while (e.type != MapNotify);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    std::printf("focused\n");
    std::fflush(stdout);
  }
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: x_probe close|wait-wm|other-window|intruder ...\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "x_probe: cannot open the display\n");
    return 2;
  }
  const std::string what = argv[1];
  auto window = [&]() { return static_cast<Window>(std::strtoul(argv[2], nullptr, 0)); };
  if (what == "close" && argc == 3) return Close(d, window());
  if (what == "wait-wm" && argc == 3) return WaitForWindowManager(d, std::atof(argv[2]));
  if (what == "other-window") return OtherWindow(d, argc > 2 ? argv[2] : "other", false);
  if (what == "intruder" && argc == 3) return OtherWindow(d, argv[2], true);
  std::fprintf(stderr, "x_probe: bad arguments\n");
  return 2;
}
