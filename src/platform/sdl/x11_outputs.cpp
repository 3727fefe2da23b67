#include "platform/sdl/x11_outputs.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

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

std::vector<SDL_Rect> X11Outputs::Lit() {
  std::vector<SDL_Rect> lit;
  if (display_ == nullptr) return lit;
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(display_, DefaultRootWindow(display_));
  if (res == nullptr) return lit;
  for (int i = 0; i < res->ncrtc; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, res, res->crtcs[i]);
    if (crtc == nullptr) continue;
    // A CRTC with no mode or no output drives no monitor.
    if (crtc->mode != None && crtc->noutput > 0 && crtc->width > 0 && crtc->height > 0) {
      lit.push_back(
          {crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)});
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(res);
  return lit;
}

}  // namespace vurn::sdl
