// The window the show appears in, full screen or not, and how the framebuffer gets
// into it: the model's frame pipeline (FrameChanges: only what changed since the last
// frame, through the palette and the scaler) draws into a frame target, the window
// system's own or SDL's window surface.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/model/frame_changes.h"
#include "platform/model/screen.h"
#include "platform/sdl/window_system.h"

namespace vurn::sdl {

class Window {
 public:
  // Opens the window on SDL's display number `display`; on failure Ok() is false and
  // Error() says why. Full screen, `place` (when given) is where that display's monitor
  // is now, which SDL may not know: the window covers it, but is not full screen as far
  // as SDL knows. Frames go where `system` (when given) offers, or else through SDL's
  // window surface.
  explicit Window(bool windowed, int display = 0, const SDL_Rect* place = nullptr,
                  WindowSystem* system = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  bool Ok() const { return window_ != nullptr; }
  const std::string& Error() const { return error_; }
  SDL_Window* Handle() const { return window_; }

  // The display's refresh period, in nanoseconds (a 60 Hz guess when it does not say).
  std::int64_t RefreshPeriod() const;

  // The window's size or contents were lost: the next frame draws everything.
  void Invalidate() { changes_.Invalidate(); }

  // Changes someone else took from the screen, for this window to show too.
  void Note(const DirtyRect& changed) { changes_.Note(changed); }

  // Takes what changed on `screen` since the last call; whether a frame would show it.
  bool Changed(Screen& screen) { return changes_.Changed(screen); }

  // Shows the screen as it stands. Returns false (and Error() says why) when the
  // window's surface cannot be had.
  bool Present(Screen& screen);

 private:
  void MapPalette(const SDL_PixelFormat* format);
  // The palette in pixels of `format`; a new format draws everything anew. False (and
  // Error() says why) when SDL does not know the format.
  bool UsePixelFormat(Uint32 format);
  SDL_Window* window_ = nullptr;
  std::string error_;
  FrameChanges changes_;
  FrameChanges::Palette palette_{};
  Uint32 paletteFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  std::unique_ptr<FrameTarget> frames_;
};

}  // namespace vurn::sdl
