#include "platform/sdl/window.h"

#include <algorithm>
#include <cstring>

#include "platform/model/frame_diff.h"
#include "platform/model/palette.h"
#include "platform/model/rect_list.h"
#include "platform/sdl/surface_frames.h"

namespace vurn::sdl {
namespace {

constexpr int kWindowedWidth = 960, kWindowedHeight = 720;

// A picture of nothing but colour 0 (the screen just after a change of mode): the bars'
// fill has drawn it already.
bool AllBlack(const std::vector<std::uint8_t>& pixels) {
  return pixels.empty() ||
         (pixels[0] == 0 && std::memcmp(pixels.data(), pixels.data() + 1, pixels.size() - 1) == 0);
}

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

bool Window::Present(Screen& screen) {
  Changed(screen);
  int w = 0, h = 0;
  if (!frames_->Size(w, h)) {
    error_ = frames_->Error();
    return false;
  }
  if (w <= 0 || h <= 0) return true;  // not shown yet
  if (!UsePixelFormat(frames_->Format())) return false;
  FollowSize(w, h);
  FollowMode(screen);
  if (whole_) scaler_.Layout(screen.Width(), screen.Height(), w, h);
  FindChanges(screen);
  changed_.clear();
  for (const DirtyRect& r : changedRects_) changed_.push_back(scaler_.Affected(r));
  if (!whole_ && changed_.empty()) {
    dirty_ = {};
    return true;
  }
  sent_ = RectsToSend(changed_);
  FrameTarget::Frame frame;
  switch (frames_->Begin(w, h, sent_, whole_, frame)) {
    case FrameTarget::Begun::Ready: break;
    case FrameTarget::Begun::Wait: return true;  // shown when the pixels are free
    case FrameTarget::Begun::GiveUp:
      // Not for this size (no shared memory for it, say): SDL's window surface from here on.
      frames_ = OpenSurfaceFrames(window_);
      whole_ = true;
      return Present(screen);
    case FrameTarget::Begun::Failed: error_ = frames_->Error(); return false;
  }
  const std::vector<std::uint8_t>& now = screen.Pixels();
  if (frame.whole || whole_) {
    DrawWhole(screen, frame.pixels, frame.pitch, w, h);
  } else {
    for (const PixelRect& r : changed_) scaler_.Convert(now.data(), palette_, frame.pixels, frame.pitch, r);
    for (const PixelRect& r : frame.behind)
      scaler_.Convert(now.data(), palette_, frame.pixels, frame.pitch, r);
  }
  if (!frames_->Commit(sent_, whole_)) {
    error_ = frames_->Error();
    return false;
  }
  TakeShown(screen);
  dirty_ = {};
  whole_ = false;
  return true;
}

}  // namespace vurn::sdl
