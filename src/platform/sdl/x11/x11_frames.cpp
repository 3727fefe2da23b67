#include "platform/sdl/x11/x11_frames.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/model/deep_pixels.h"

namespace vurn::sdl {
namespace {

// Set while a segment is attached: the server's refusal (BadAccess from a server that
// cannot reach our memory) comes back as an error, not as a result.
bool attachFailed = false;
int NoteAttachError(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

// The image in memory shared with the server, or (`shared` false) in our own memory and
// sent over the connection: for a server of depth 30 that cannot share memory, whose
// pixels SDL's window surface does not know.
//
// On a screen of depth 30 (10 bits a channel) the window draws and blends at 8 bits a
// channel, as on every other screen, into pixels of ours; what changed is widened into
// the image as it is sent.
class ImageFrames : public FrameTarget {
 public:
  ImageFrames(SDL_Window* sdl, Display* display, ::Window window, Visual* visual, int depth,
              Uint32 format, bool shared)
      : sdl_(sdl),
        display_(display),
        window_(window),
        visual_(visual),
        depth_(depth),
        format_(format),
        shared_(shared) {
    if (SDL_PIXELLAYOUT(format) == SDL_PACKEDLAYOUT_2101010) {
      deep_.emplace(static_cast<std::uint32_t>(visual->red_mask),
                    static_cast<std::uint32_t>(visual->green_mask),
                    static_cast<std::uint32_t>(visual->blue_mask));
    }
    gc_ = XCreateGC(display_, window_, 0, nullptr);
  }
  ~ImageFrames() override {
    Drop();
    XFreeGC(display_, gc_);
    XFlush(display_);
  }

  bool Size(int& w, int& h) override {
    SDL_GetWindowSize(sdl_, &w, &h);
    return true;
  }
  Uint32 Format() override {
    return deep_ ? static_cast<Uint32>(SDL_PIXELFORMAT_XRGB8888) : format_;
  }

  // An image of w x h to draw the frame into, made anew when the size changes.
  Begun Begin(int w, int h, const std::vector<PixelRect>&, bool, Frame& frame) override {
    fresh_ = false;
    if (image_ == nullptr || image_->width != w || image_->height != h) {
      Drop();
      fresh_ = true;  // its pixels are new (undefined)
      if (!Make(w, h)) return Begun::GiveUp;
    }
    if (deep_) {
      frame.pixels = narrow_.data();
      frame.pitch = w;
    } else {
      frame.pixels = reinterpret_cast<std::uint32_t*>(image_->data);
      frame.pitch = image_->bytes_per_line / 4;
    }
    frame.whole = fresh_;
    frame.behind.clear();  // the one image has every frame drawn into it
    return Begun::Ready;
  }

  bool Commit(const std::vector<PixelRect>& changed, bool whole) override {
    if (image_ == nullptr) return false;
    if (whole || fresh_) {
      Put({0, 0, image_->width, image_->height});
    } else {
      for (const PixelRect& r : changed) Put(r);
    }
    // Sent now, answered never: no round trip.
    return XFlush(display_) != 0;
  }

  std::string Error() const override { return "the X connection failed"; }

  // Whether an image of w x h can be had at all.
  bool Make(int w, int h) {
    if (!(shared_ ? MakeShared(w, h) : MakeOwn(w, h))) return false;
    if (deep_) narrow_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    return true;
  }

 private:
  bool MakeShared(int w, int h) {
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                             &segment_, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (image_ == nullptr) return false;
    if (image_->bits_per_pixel != 32) {
      Drop();
      return false;
    }
    segment_.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * h, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
      Drop();
      return false;
    }
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
      segment_.shmaddr = image_->data = nullptr;
      shmctl(segment_.shmid, IPC_RMID, nullptr);
      Drop();
      return false;
    }
    segment_.readOnly = False;
    XSync(display_, False);
    attachFailed = false;
    const auto earlier = XSetErrorHandler(NoteAttachError);
    const Status attached = XShmAttach(display_, &segment_);
    XSync(display_, False);  // once per size: the answer to the attach
    XSetErrorHandler(earlier);
    // Marked for removal now: it goes when both sides have let go, even after a crash.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    attached_ = attached != 0 && !attachFailed;
    if (!attached_) {
      Drop();
      return false;
    }
    return true;
  }

  bool MakeOwn(int w, int h) {
    image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (image_ == nullptr) return false;
    if (image_->bits_per_pixel != 32) {
      Drop();
      return false;
    }
    own_.assign(static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(h), 0);
    image_->data = own_.data();
    return true;
  }

  void Put(const PixelRect& r) {
    if (deep_) {
      deep_->Widen(narrow_.data(), image_->width, reinterpret_cast<std::uint32_t*>(image_->data),
                   image_->bytes_per_line / 4, r);
    }
    const auto w = static_cast<unsigned>(r.w), h = static_cast<unsigned>(r.h);
    if (shared_) {
      XShmPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, w, h, False);
    } else {
      XPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, w, h);
    }
  }

  void Drop() {
    if (image_ == nullptr) return;
    if (attached_) {
      XShmDetach(display_, &segment_);
      attached_ = false;
    }
    if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
    segment_.shmaddr = nullptr;
    image_->data = nullptr;  // not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
  }

  SDL_Window* sdl_;
  Display* display_;
  ::Window window_;
  Visual* visual_;
  int depth_;
  Uint32 format_;
  bool shared_;
  std::optional<DeepPixels> deep_;     // only on a screen of 10 bits a channel
  std::vector<std::uint32_t> narrow_;  // there, the frame at 8 bits a channel
  std::vector<char> own_;              // the image's pixels, when not shared
  GC gc_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
  bool fresh_ = false;
};

// A screen of 256 colours or fewer has one palette for every window to share, not pixels
// of red, green and blue: neither SDL nor we can draw the show on it. Every frame fails,
// saying so.
class TooFewColours final : public FrameTarget {
 public:
  explicit TooFewColours(int depth) : depth_(depth) {}
  bool Size(int&, int&) override { return false; }
  Uint32 Format() override { return SDL_PIXELFORMAT_UNKNOWN; }
  Begun Begin(int, int, const std::vector<PixelRect>&, bool, Frame&) override {
    return Begun::Failed;
  }
  bool Commit(const std::vector<PixelRect>&, bool) override { return false; }
  std::string Error() const override {
    return "the X screen is " + std::to_string(depth_) +
           " bits deep, and vurn needs 15 or more: start the X server at depth 24 "
           "(Xvfb: -screen 0 WxHx24)";
  }

 private:
  int depth_;
};

// The visual's 32-bit pixels as SDL names them. SDL knows 10 bits a channel (a server of
// depth 30) only with the two spare bits as alpha, which the server ignores.
Uint32 FormatOf(const Visual& v) {
  const auto r = static_cast<Uint32>(v.red_mask), g = static_cast<Uint32>(v.green_mask),
             b = static_cast<Uint32>(v.blue_mask);
  const Uint32 format = SDL_MasksToPixelFormatEnum(32, r, g, b, 0);
  if (format != SDL_PIXELFORMAT_UNKNOWN || r == 0 || g == 0 || b == 0) return format;
  return SDL_MasksToPixelFormatEnum(32, r, g, b, ~(r | g | b));
}

}  // namespace

std::unique_ptr<FrameTarget> OpenX11Frames(SDL_Window* window, Display* display,
                                           unsigned long id) {
  const ::Window xwindow = id;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return nullptr;
  if (attributes.depth < 15) return std::make_unique<TooFewColours>(attributes.depth);
  const Uint32 format = FormatOf(*attributes.visual);
  if (format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (XShmQueryExtension(display) == True) {
    auto frames = std::make_unique<ImageFrames>(window, display, xwindow, attributes.visual,
                                                attributes.depth, format, true);
    // A first image, to learn now whether the server takes our memory at all.
    if (frames->Make(w, h)) return frames;
  }
  // Without shared memory SDL's window surface does as well, for the pixels it knows:
  // 10 bits a channel it does not.
  if (SDL_PIXELLAYOUT(format) != SDL_PACKEDLAYOUT_2101010) return nullptr;
  auto frames = std::make_unique<ImageFrames>(window, display, xwindow, attributes.visual,
                                              attributes.depth, format, false);
  if (!frames->Make(w, h)) return nullptr;
  return frames;
}

}  // namespace vurn::sdl
