#include "platform/sdl/window.h"

#include <algorithm>

#include "platform/model/palette.h"

namespace vurn::sdl {
namespace {

constexpr int kWindowedWidth = 960, kWindowedHeight = 720;

void Merge(DirtyRect& into, const DirtyRect& d) {
  if (d.Empty()) return;
  if (into.Empty()) {
    into = d;
    return;
  }
  into.x0 = std::min(into.x0, d.x0);
  into.y0 = std::min(into.y0, d.y0);
  into.x1 = std::max(into.x1, d.x1);
  into.y1 = std::max(into.y1, d.y1);
}

}  // namespace

Window::Window(bool windowed) {
  const Uint32 flags = windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Vurn", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowedWidth,
                             kWindowedHeight, flags);
  if (window_ == nullptr) {
    error_ = SDL_GetError();
    return;
  }
  // Full screen, the pointer would only sit in the middle of the picture.
  if (!windowed) SDL_ShowCursor(SDL_DISABLE);
}

Window::~Window() {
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

bool Window::Changed(Screen& screen) {
  Merge(dirty_, screen.TakeDirty());
  return whole_ || screen.ModeGeneration() != shownGeneration_ || !dirty_.Empty();
}

void Window::MapPalette(const SDL_PixelFormat* format) {
  const auto& rgb = DefaultPalette();
  for (std::size_t i = 0; i < rgb.size(); ++i) palette_[i] = SDL_MapRGB(format, rgb[i].r, rgb[i].g, rgb[i].b);
  paletteFormat_ = format->format;
}

bool Window::Prepare() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) {
    error_ = SDL_GetError();
    return false;
  }
  if (surface->w != surfaceW_ || surface->h != surfaceH_) {
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    whole_ = true;
    if (shadow_ != nullptr) {
      SDL_FreeSurface(shadow_);
      shadow_ = nullptr;
    }
  }
  // The scaler wants 32-bit pixels; a window with fewer bits per pixel gets them in a
  // surface of its own, blitted over.
  if (surface->format->BytesPerPixel != 4 && shadow_ == nullptr) {
    shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_XRGB8888);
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

bool Window::Present(Screen& screen) {
  Changed(screen);
  if (!Prepare()) return false;
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  SDL_Surface* target = shadow_ != nullptr ? shadow_ : surface;
  if (screen.ModeGeneration() != shownGeneration_ || screen.Mode() != shownMode_ ||
      scaler_.SourceWidth() != screen.Width() || scaler_.SourceHeight() != screen.Height()) {
    shownGeneration_ = screen.ModeGeneration();
    shownMode_ = screen.Mode();
    whole_ = true;
  }
  if (whole_) scaler_.Layout(screen.Width(), screen.Height(), target->w, target->h);

  PixelRect area = whole_ ? PixelRect{0, 0, target->w, target->h} : scaler_.Affected(dirty_);
  if (!area.Empty()) {
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    auto* pixels = static_cast<std::uint32_t*>(target->pixels);
    const int pitch = target->pitch / 4;
    if (whole_) {
      // The bars beside the picture, and the picture itself before the first mode.
      for (int y = 0; y < target->h; ++y) std::fill_n(pixels + static_cast<std::ptrdiff_t>(y) * pitch, target->w, palette_[0]);
    }
    if (screen.Width() > 0) scaler_.Convert(screen.Pixels().data(), palette_, pixels, pitch, area);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_Rect rect{area.x, area.y, area.w, area.h};
    if (shadow_ != nullptr) SDL_BlitSurface(shadow_, &rect, surface, &rect);
    if (SDL_UpdateWindowSurfaceRects(window_, &rect, 1) != 0) {
      error_ = SDL_GetError();
      return false;
    }
  }
  dirty_ = {};
  whole_ = false;
  return true;
}

}  // namespace vurn::sdl
