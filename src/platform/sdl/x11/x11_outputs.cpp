#include "platform/sdl/x11/x11_outputs.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <utility>

namespace vurn::sdl {

X11Outputs::X11Outputs() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) return;
  int errorBase = 0, major = 0, minor = 0;
  // Lit CRTCs and their change events need RandR 1.2.
  if (!XRRQueryExtension(d, &eventBase_, &errorBase) || !XRRQueryVersion(d, &major, &minor) ||
      (major == 1 && minor < 2)) {
    XCloseDisplay(d);
    return;
  }
  XRRSelectInput(d, DefaultRootWindow(d),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  XFlush(d);
  display_ = d;
}

X11Outputs::~X11Outputs() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

bool X11Outputs::News() {
  if (display_ == nullptr) return false;
  bool news = false;
  while (XPending(display_) > 0) {
    XEvent e;
    XNextEvent(display_, &e);
    // Xlib keeps its idea of the screen's size up to date only when told.
    XRRUpdateConfiguration(&e);
    if (e.type == eventBase_ + RRScreenChangeNotify || e.type == eventBase_ + RRNotify) news = true;
  }
  return news;
}

std::vector<LitOutput> X11Outputs::Lit() {
  std::vector<LitOutput> lit;
  if (display_ == nullptr) return lit;
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(display_, DefaultRootWindow(display_));
  if (res == nullptr) return lit;
  for (int i = 0; i < res->ncrtc; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, res, res->crtcs[i]);
    if (crtc == nullptr) continue;
    // A CRTC with no mode or no output drives no monitor.
    if (crtc->mode != None && crtc->noutput > 0 && crtc->width > 0 && crtc->height > 0) {
      LitOutput o{
          "", {crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)}};
      if (XRROutputInfo* output = XRRGetOutputInfo(display_, res, crtc->outputs[0])) {
        o.name.assign(output->name, static_cast<std::size_t>(output->nameLen));
        XRRFreeOutputInfo(output);
      }
      lit.push_back(std::move(o));
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(res);
  return lit;
}

void X11Outputs::AskFullScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (display_ == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11)
    return;
  // The window manager's own protocol (EWMH): a client message to the root window.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = info.info.x11.window;
  e.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False));
  e.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display_);
}

}  // namespace vurn::sdl
