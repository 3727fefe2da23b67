// What the desktop host needs of one window system beyond what SDL does on every one:
// a lock that keeps the desktop away from the child, a cheaper way to get frames onto
// a window, and word of monitors that SDL does not notice. Each window system's code
// lives in a folder of its own below this one (x11/, wayland/, windows/) and implements
// these three; the host chooses one once, at start, from the video driver SDL opened, and
// falls back to SDL's own ways for any part a window system leaves out.
//
// A new window system is one more folder: see README.md beside this file.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/model/monitor_placement.h"
#include "platform/model/picture_scaler.h"

namespace vurn::sdl {

class DesktopLock;
class ShowWindows;

// Where one window's frames go. The window draws each frame into the pixels Begin
// hands out and then calls Commit; in between, nothing else touches them.
class FrameTarget {
 public:
  virtual ~FrameTarget() = default;

  // The window's size in pixels as frames go to it now (0 x 0 when it is not shown
  // yet); false (and Error() says why) when that cannot be had.
  virtual bool Size(int& w, int& h) = 0;
  // The pixels' format (SDL_PIXELFORMAT_..., 32 bits per pixel), for the palette.
  virtual Uint32 Format() = 0;

  struct Frame {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    // The pixels hold nothing of any earlier frame: draw everything.
    bool whole = false;
    // Parts that changed in earlier frames and that these pixels do not show yet; the
    // window draws them as well as what changed now.
    std::vector<PixelRect> behind;
  };
  enum class Begun {
    Ready,   // draw into `frame`, then Commit
    Wait,    // no pixels free now (the window system still reads them): a later frame
    GiveUp,  // this target cannot show a frame of this size: use SDL's surface instead
    Failed,  // the connection failed; Error() says why
  };
  // Pixels of w x h for the next frame, in which `changed` (window pixels, at most a
  // few rectangles) changed since the frame before; everything when `whole`.
  virtual Begun Begin(int w, int h, const std::vector<PixelRect>& changed, bool whole,
                      Frame& frame) = 0;
  // Shows the frame Begin gave, telling the window system that `changed` (or, when
  // `whole`, everything) differs from the frame shown before; false (and Error() says
  // why) when the connection failed.
  virtual bool Commit(const std::vector<PixelRect>& changed, bool whole) = 0;

  virtual std::string Error() const { return SDL_GetError(); }
};

// The window system's own word on which monitors are lit, where SDL's list of
// displays can be out of date.
class MonitorNews {
 public:
  virtual ~MonitorNews() = default;
  // Whether anything changed about the monitors since the last call. Never waits.
  virtual bool News() = 0;
  // Where each lit monitor shows its part of the screen now.
  virtual std::vector<LitOutput> Lit() = 0;
  // Asks the desktop to make `window` full screen on the monitor it is on (it was put
  // there by hand, where SDL does not know that monitor to be).
  virtual void AskFullScreen(SDL_Window* window) = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // The video driver's name as SDL gives it ("x11", "wayland").
  virtual const char* Name() const = 0;
  // Hints for SDL now that the driver is known, before any window opens.
  virtual void BeforeWindows() {}
  // The lock over the show's windows; null for SDL's own keyboard and pointer grab.
  virtual std::unique_ptr<DesktopLock> OpenLock(ShowWindows& windows) = 0;
  // Where `window`'s frames go; null for SDL's window surface.
  virtual std::unique_ptr<FrameTarget> OpenFrames(SDL_Window* window) = 0;
  // News of the monitors while the show covers every one; null when SDL's own
  // display events are all there is.
  virtual MonitorNews* Monitors() { return nullptr; }
  // Whether the desktop may show something else over a monitor's window when another
  // monitor goes away (sway moves the gone output's workspace there and focuses it):
  // the windows are then opened anew shortly after a monitor went.
  virtual bool MayCoverAfterMonitorLoss() const { return false; }
};

// The window system of the video driver SDL runs on, or null when none of ours
// knows it (SDL's own ways then serve). Defined in the list of window systems that
// the build makes from the folders below this one.
std::unique_ptr<WindowSystem> OpenWindowSystem(const char* driver);

// What the window systems set up before SDL_Init, not knowing yet which driver SDL
// will open. Defined in the same list.
void BeforeSdl();

}  // namespace vurn::sdl
