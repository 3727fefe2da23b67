#include "platform/sdl/window.h"

#include "platform/model/palette.h"
#include "platform/sdl/surface_frames.h"

namespace vurn::sdl {
namespace {

constexpr int kWindowedWidth = 960, kWindowedHeight = 720;

}  // namespace

Window::Window(bool windowed, int display, const SDL_Rect* place, WindowSystem* system) {
  const Uint32 flags = windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP;
  int w = kWindowedWidth, h = kWindowedHeight;
  SDL_DisplayMode desktop;
  // Full screen at the desktop's own size from the start: with no window manager to
  // make it full screen, the window still covers the screen.
  if (!windowed && SDL_GetDesktopDisplayMode(display, &desktop) == 0) {
    w = desktop.w;
    h = desktop.h;
  }
  if (!windowed && place != nullptr) {
    // SDL would put a full-screen window where it has the display, and count it as
    // that display's (minimising the window already there). So it is a window without
    // borders over the monitor, which the window manager is asked to make full screen
    // (ShowWindows does).
    window_ =
        SDL_CreateWindow("Vurn", place->x, place->y, place->w, place->h, SDL_WINDOW_BORDERLESS);
  } else {
    window_ = SDL_CreateWindow("Vurn", SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                               SDL_WINDOWPOS_CENTERED_DISPLAY(display), w, h, flags);
  }
  if (window_ == nullptr) {
    error_ = SDL_GetError();
    return;
  }
  // Full screen, the pointer would only sit in the middle of the picture.
  if (!windowed) SDL_ShowCursor(SDL_DISABLE);
  if (system != nullptr) frames_ = system->OpenFrames(window_);
  if (frames_ == nullptr) frames_ = OpenSurfaceFrames(window_);
}

Window::~Window() {
  frames_.reset();  // its buffers belong to the window's surface
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

std::int64_t Window::RefreshPeriod() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return 1'000'000'000LL / mode.refresh_rate;
  }
  return 1'000'000'000LL / 60;
}

void Window::MapPalette(const SDL_PixelFormat* format) {
  const auto& rgb = DefaultPalette();
  for (std::size_t i = 0; i < rgb.size(); ++i)
    palette_[i] = SDL_MapRGB(format, rgb[i].r, rgb[i].g, rgb[i].b);
  paletteFormat_ = format->format;
}

bool Window::UsePixelFormat(Uint32 format) {
  if (format == paletteFormat_) return true;
  SDL_PixelFormat* details = SDL_AllocFormat(format);
  if (details == nullptr) {
    error_ = SDL_GetError();
    return false;
  }
  MapPalette(details);
  SDL_FreeFormat(details);
  changes_.Invalidate();
  return true;
}

bool Window::Present(Screen& screen) {
  changes_.Changed(screen);
  int w = 0, h = 0;
  if (!frames_->Size(w, h)) {
    error_ = frames_->Error();
    return false;
  }
  if (w <= 0 || h <= 0) return true;  // not shown yet
  if (!UsePixelFormat(frames_->Format())) return false;
  changes_.Find(screen, w, h);
  if (changes_.Nothing()) {
    changes_.Shown(screen);
    return true;
  }
  const bool whole = changes_.Whole();
  FrameTarget::Frame frame;
  switch (frames_->Begin(w, h, changes_.Sent(), whole, frame)) {
    case FrameTarget::Begun::Ready: break;
    case FrameTarget::Begun::Wait: return true;  // shown when the pixels are free
    case FrameTarget::Begun::GiveUp:
      // Not for this size (no shared memory for it, say): SDL's window surface from here on.
      frames_ = OpenSurfaceFrames(window_);
      changes_.Invalidate();
      return Present(screen);
    case FrameTarget::Begun::Failed: error_ = frames_->Error(); return false;
  }
  if (frame.whole || whole) {
    changes_.DrawWhole(screen, palette_, frame.pixels, frame.pitch);
  } else {
    changes_.DrawAreas(screen, palette_, frame.pixels, frame.pitch, changes_.Areas());
    changes_.DrawAreas(screen, palette_, frame.pixels, frame.pitch, frame.behind);
  }
  if (!frames_->Commit(changes_.Sent(), whole)) {
    error_ = frames_->Error();
    return false;
  }
  changes_.Shown(screen);
  return true;
}

}  // namespace vurn::sdl
