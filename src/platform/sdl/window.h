// The window the show appears in, full screen or not, and how the framebuffer gets
// into it: through the palette and the scaler into a frame target (the window system's
// own, or SDL's window surface), converting only the part of the screen that changed
// since the last frame.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/model/screen.h"
#include "platform/model/picture_scaler.h"
#include "platform/sdl/window_system.h"

#include <vector>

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
  void Invalidate() { whole_ = true; }

  // Changes someone else took from the screen, for this window to show too.
  void Note(const DirtyRect& changed);

  // Takes what changed on `screen` since the last call; whether a frame would show it.
  bool Changed(Screen& screen);

  // Shows the screen as it stands. Returns false (and Error() says why) when the
  // window's surface cannot be had.
  bool Present(Screen& screen);

 private:
  void MapPalette(const SDL_PixelFormat* format);
  // The palette in pixels of `format`; a new format draws everything anew. False (and
  // Error() says why) when SDL does not know the format.
  bool UsePixelFormat(Uint32 format);
  // The window's size in pixels; a new size draws everything anew. Whether it changed.
  bool FollowSize(int w, int h);
  // A new mode, or a new size of picture: everything is drawn anew.
  void FollowMode(const Screen& screen);
  // What differs from the frame shown, inside the changes taken (none when the whole
  // window is drawn anew).
  void FindChanges(const Screen& screen);
  // The colour indices shown now, where they changed.
  void TakeShown(const Screen& screen);
  // Everything: the picture and the bars beside it.
  void DrawWhole(const Screen& screen, std::uint32_t* pixels, int pitch, int w, int h);

  SDL_Window* window_ = nullptr;
  std::string error_;
  PictureScaler scaler_;
  std::array<std::uint32_t, 256> palette_{};
  Uint32 paletteFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  int surfaceW_ = -1, surfaceH_ = -1;
  ScreenMode shownMode_ = ScreenMode::Text;
  std::uint32_t shownGeneration_ = 0;
  bool whole_ = true;
  DirtyRect dirty_;                  // changes taken from the screen and not yet shown
  std::vector<std::uint8_t> shown_;  // the colour indices as last shown
  std::unique_ptr<FrameTarget> frames_;
  std::vector<PixelRect> changed_;  // the window pixels that changed, each part
  std::vector<PixelRect> sent_;     // the same, as the window system is told them
  std::vector<DirtyRect> changedRects_;
};

}  // namespace vurn::sdl
