/*
 * Reads from RandR which parts of the screen are lit, and asks the window manager to make a window
 * full screen. Both use the connection X11Watch owns, and the news flag kept there tells a caller
 * that the lit list may have changed. OpenX11Outputs subscribes to the changes before it builds
 * the object, so one exists only where RandR 1.2 does.
 */
#include "platform/sdl/x11/x11_outputs.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <utility>

#include "platform/sdl/x11/x11_window_system.h"

namespace vurn::sdl {
namespace {

class X11Outputs final : public MonitorNews {
 public:
  explicit X11Outputs(X11Watch& watch) : watch_(watch), display_(watch.Display()) {}

  bool News() override { return watch_.TakeMonitorNews(); }
  std::vector<LitOutput> Lit() override;
  void AskFullScreen(SDL_Window* window) override;

 private:
  X11Watch& watch_;
  Display* display_;
};

std::vector<LitOutput> X11Outputs::Lit() {
  std::vector<LitOutput> lit;
  // The Current call returns what the server already knows; the plain one may probe the outputs,
  // which is slow.
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(display_, DefaultRootWindow(display_));
  if (res == nullptr) return lit;
  for (int i = 0; i < res->ncrtc; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, res, res->crtcs[i]);
    if (crtc == nullptr) continue;
    // A CRTC with no mode or no output drives no monitor.
    if (crtc->mode != None && crtc->noutput > 0 && crtc->width > 0 && crtc->height > 0) {
      LitOutput o{
          "", {crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)}};
      // Mirrored outputs on one CRTC make one entry, named after the first. Without its info the
      // name stays empty, but the rectangle still counts.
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
  const ::Window id = X11WindowOf(window);
  if (id == None) return;
  // The window manager's own protocol (EWMH): a client message to the root window.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = id;
  e.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
  e.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False));
  e.xclient.data.l[3] = 1;  // from an application
  // The window manager holds the redirect selection on the root window, so these masks bring the
  // message to it.
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(display_);
}

}  // namespace

std::unique_ptr<MonitorNews> OpenX11Outputs(X11Watch& watch) {
  if (!watch.WatchMonitors()) return nullptr;
  return std::make_unique<X11Outputs>(watch);
}

}  // namespace vurn::sdl
