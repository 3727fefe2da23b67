#include "platform/sdl/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/model/frame_diff.h"
#include "platform/model/palette.h"

namespace vurn::sdl {
namespace {

constexpr int kWindowedWidth = 960, kWindowedHeight = 720;
// More rectangles than this go to the window as their bounding box: each one is a
// request of its own to the window system.
constexpr std::size_t kMostRectsSent = 32;

// A picture of nothing but colour 0 (the screen just after a change of mode): the bars'
// fill has drawn it already.
bool AllBlack(const std::vector<std::uint8_t>& pixels) {
  return pixels.empty() ||
         (pixels[0] == 0 && std::memcmp(pixels.data(), pixels.data() + 1, pixels.size() - 1) == 0);
}

}  // namespace

Window::Window(bool windowed, int display, const SDL_Rect* place) {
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
#ifndef _WIN32
  wayland_ = WaylandBuffers::Open(window_);
  // SDL's own surface when the server cannot share memory with us, or
  // VURN_SDL_SURFACE=1 says so (to compare the two, or to rule ours out).
  const char* sdlSurface = std::getenv("VURN_SDL_SURFACE");
  if (wayland_ == nullptr && (sdlSurface == nullptr || std::strcmp(sdlSurface, "1") != 0))
    x11_ = X11Frames::Open(window_);
#endif
}

Window::~Window() {
#ifndef _WIN32
  wayland_.reset();  // its buffers belong to the window's surface
  x11_.reset();
#endif
  if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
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

void Window::Note(const DirtyRect& changed) { dirty_.Add(changed); }

bool Window::Changed(Screen& screen) {
  dirty_.Add(screen.TakeDirty());
  return whole_ || screen.ModeGeneration() != shownGeneration_ || !dirty_.Empty();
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
  whole_ = true;
  return true;
}

bool Window::FollowSize(int w, int h) {
  if (w == surfaceW_ && h == surfaceH_) return false;
  surfaceW_ = w;
  surfaceH_ = h;
  whole_ = true;
  return true;
}

bool Window::Prepare() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    error_ = SDL_GetError();
    return false;
  }
  if (FollowSize(surface->w, surface->h) && shadow_ != nullptr) {
    SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
  }
  // The scaler wants 32-bit pixels; a window with fewer bits per pixel gets them in a
  // surface of its own, blitted over.
  if (surface->format->BytesPerPixel != 4 && shadow_ == nullptr) {
    shadow_ =
        SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
    if (shadow_ == nullptr) {
      error_ = SDL_GetError();
      return false;
    }
    whole_ = true;
  }
  const SDL_Surface* target = shadow_ != nullptr ? shadow_ : surface;
  if (target->format->format != paletteFormat_) {
    MapPalette(target->format);
    whole_ = true;
  }
  return true;
}

void Window::FollowMode(const Screen& screen) {
  if (screen.ModeGeneration() != shownGeneration_ || screen.Mode() != shownMode_ ||
      scaler_.SourceWidth() != screen.Width() || scaler_.SourceHeight() != screen.Height()) {
    shownGeneration_ = screen.ModeGeneration();
    shownMode_ = screen.Mode();
    whole_ = true;
  }
}

void Window::TakeShown(const Screen& screen) {
  const std::vector<std::uint8_t>& now = screen.Pixels();
  if (whole_ || shown_.size() != now.size()) {
    shown_ = now;
    return;
  }
  // Outside the rectangles that changed, what is shown is what is there.
  for (const DirtyRect& r : changedRects_) {
    for (int y = r.y0; y <= r.y1; ++y) {
      const auto from = static_cast<std::ptrdiff_t>(y) * screen.Width() + r.x0;
      std::copy(now.begin() + from, now.begin() + from + (r.x1 - r.x0 + 1), shown_.begin() + from);
    }
  }
}

void Window::FindChanges(const Screen& screen) {
  changedRects_.clear();
  if (whole_ || dirty_.Empty() || shown_.size() != screen.Pixels().size()) return;
  changedRects_ =
      ChangedRects(shown_.data(), screen.Pixels().data(), screen.Width(), screen.Height(), dirty_);
}

void Window::DrawWhole(const Screen& screen, std::uint32_t* pixels, int pitch, int w, int h) {
  const PixelRect p = scaler_.Picture();
  auto fill = [&](int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row)
      std::fill_n(pixels + static_cast<std::ptrdiff_t>(row) * pitch + x, width, palette_[0]);
  };
  if (AllBlack(screen.Pixels())) {
    // Nothing but colour 0 (or no mode yet): the picture is as black as the bars.
    fill(0, 0, w, h);
    return;
  }
  // The bars beside the picture; the picture itself is converted over.
  fill(0, 0, w, p.y);
  fill(0, p.y + p.h, w, h - p.y - p.h);
  fill(0, p.y, p.x, p.h);
  fill(p.x + p.w, p.y, w - p.x - p.w, p.h);
  scaler_.Convert(screen.Pixels().data(), palette_, pixels, pitch, p);
}

#ifndef _WIN32
bool Window::PresentOnWayland(Screen& screen) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return true;  // not configured yet
  if (!UsePixelFormat(SDL_PIXELFORMAT_XRGB8888)) return false;
  FollowSize(w, h);
  FollowMode(screen);
  if (whole_) scaler_.Layout(screen.Width(), screen.Height(), w, h);
  const std::vector<std::uint8_t>& now = screen.Pixels();
  FindChanges(screen);
  changed_.clear();
  for (const DirtyRect& r : changedRects_) changed_.push_back(scaler_.Affected(r));
  // Each buffer keeps a list of what changed since it was drawn: many small rectangles
  // (pixel snow) go into it as the one box around them.
  if (changed_.size() > kMostRectsSent) {
    PixelRect all = changed_[0];
    for (const PixelRect& r : changed_) {
      const int x1 = std::max(all.x + all.w, r.x + r.w), y1 = std::max(all.y + all.h, r.y + r.h);
      all.x = std::min(all.x, r.x);
      all.y = std::min(all.y, r.y);
      all.w = x1 - all.x;
      all.h = y1 - all.y;
    }
    changed_.assign(1, all);
  }
  if (!whole_ && changed_.empty()) {
    dirty_ = {};
    return true;
  }
  WaylandBuffers::Frame frame;
  if (!wayland_->Begin(w, h, changed_, whole_, frame)) return true;  // shown when a buffer is free
  if (frame.whole) {
    DrawWhole(screen, frame.pixels, frame.pitch, w, h);
  } else {
    for (const PixelRect& r : frame.redraw)
      scaler_.Convert(now.data(), palette_, frame.pixels, frame.pitch, r);
  }
  if (!wayland_->Commit(changed_, whole_)) {
    error_ = "the Wayland connection failed";
    return false;
  }
  TakeShown(screen);
  dirty_ = {};
  whole_ = false;
  return true;
}
#endif

void Window::DrawChanges(const Screen& screen, std::uint32_t* pixels, int pitch, int w, int h) {
  FollowMode(screen);
  if (whole_) scaler_.Layout(screen.Width(), screen.Height(), w, h);
  sent_.clear();
  if (whole_) {
    DrawWhole(screen, pixels, pitch, w, h);
    sent_.push_back({0, 0, w, h});
  } else {
    FindChanges(screen);
    for (const DirtyRect& r : changedRects_) {
      const PixelRect area = scaler_.Affected(r);
      scaler_.Convert(screen.Pixels().data(), palette_, pixels, pitch, area);
      sent_.push_back({area.x, area.y, area.w, area.h});
    }
  }
  TakeShown(screen);
  // Each rectangle is a request of its own to the window system.
  if (sent_.size() > kMostRectsSent) {
    SDL_Rect all = sent_[0];
    for (const SDL_Rect& r : sent_) SDL_UnionRect(&all, &r, &all);
    sent_.assign(1, all);
  }
  dirty_ = {};
  whole_ = false;
}

#ifndef _WIN32
bool Window::PresentOnX11(Screen& screen) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return true;
  bool fresh = false;
  if (!x11_->Size(w, h, fresh)) {
    // No shared memory for this size: SDL's window surface from here on.
    x11_.reset();
    whole_ = true;
    return Present(screen);
  }
  FollowSize(w, h);
  if (fresh) whole_ = true;  // a new image holds nothing yet
  if (!UsePixelFormat(x11_->Format())) return false;
  DrawChanges(screen, x11_->Pixels(), x11_->Pitch(), w, h);
  if (!x11_->Send(sent_)) {
    error_ = "the X connection failed";
    return false;
  }
  return true;
}
#endif

bool Window::Present(Screen& screen) {
  Changed(screen);
#ifndef _WIN32
  if (wayland_ != nullptr) return PresentOnWayland(screen);
  if (x11_ != nullptr) return PresentOnX11(screen);
#endif
  if (!Prepare()) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  SDL_Surface* target = shadow_ != nullptr ? shadow_ : surface;
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  DrawChanges(screen, static_cast<std::uint32_t*>(target->pixels), target->pitch / 4, target->w,
              target->h);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (!sent_.empty()) {
    if (shadow_ != nullptr) {
      for (SDL_Rect r : sent_) SDL_BlitSurface(shadow_, &r, surface, &r);
    }
    if (SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size())) != 0) {
      error_ = SDL_GetError();
      return false;
    }
  }
  return true;
}

}  // namespace vurn::sdl
