#include "platform/sdl/surface_frames.h"

namespace vurn::sdl {
namespace {

class SurfaceFrames final : public FrameTarget {
 public:
  explicit SurfaceFrames(SDL_Window* window) : window_(window) {}
  ~SurfaceFrames() override {
    if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
  }
  SurfaceFrames(const SurfaceFrames&) = delete;
  SurfaceFrames& operator=(const SurfaceFrames&) = delete;

  bool Size(int& w, int& h) override {
    // SDL owns this surface and replaces it after a resize, so it is fetched for each frame and
    // not freed here.
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) return false;
    if ((surface_->w != w_ || surface_->h != h_) && shadow_ != nullptr) {
      SDL_FreeSurface(shadow_);
      shadow_ = nullptr;
    }
    w = w_ = surface_->w;
    h = h_ = surface_->h;
    return true;
  }

  // The scaler wants 32-bit pixels; a window with fewer bits per pixel gets them in a
  // surface of its own, blitted over.
  Uint32 Format() override {
    if (surface_->format->BytesPerPixel == 4) return surface_->format->format;
    return SDL_PIXELFORMAT_XRGB8888;
  }

  Begun Begin(int, int, const std::vector<PixelRect>&, bool, Frame& frame) override {
    frame.whole = false;
    if (surface_->format->BytesPerPixel != 4 && shadow_ == nullptr) {
      shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32,
                                               SDL_PIXELFORMAT_XRGB8888);
      if (shadow_ == nullptr) return Begun::Failed;
      frame.whole = true;
    }
    target_ = shadow_ != nullptr ? shadow_ : surface_;
    if (SDL_MUSTLOCK(target_)) SDL_LockSurface(target_);
    frame.pixels = static_cast<std::uint32_t*>(target_->pixels);
    frame.pitch = target_->pitch / 4;
    frame.behind.clear();
    return Begun::Ready;
  }

  bool Commit(const std::vector<PixelRect>& changed, bool whole) override {
    if (SDL_MUSTLOCK(target_)) SDL_UnlockSurface(target_);
    rects_.clear();
    if (whole) {
      rects_.push_back({0, 0, w_, h_});
    } else {
      for (const PixelRect& r : changed) rects_.push_back({r.x, r.y, r.w, r.h});
    }
    if (rects_.empty()) return true;
    if (shadow_ != nullptr) {
      // The loop copies each rectangle because SDL_BlitSurface writes the clipped result back into
      // its destination argument.
      for (SDL_Rect r : rects_) SDL_BlitSurface(shadow_, &r, surface_, &r);
    }
    return SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) ==
           0;
  }

 private:
  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* shadow_ = nullptr;  // only when the window's own pixels are not 32-bit
  SDL_Surface* target_ = nullptr;
  int w_ = -1, h_ = -1;
  std::vector<SDL_Rect> rects_;
};

}  // namespace

std::unique_ptr<FrameTarget> OpenSurfaceFrames(SDL_Window* window) {
  return std::make_unique<SurfaceFrames>(window);
}

}  // namespace vurn::sdl
