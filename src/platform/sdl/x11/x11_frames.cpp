#include "platform/sdl/x11/x11_frames.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

namespace vurn::sdl {
namespace {

// Set while a segment is attached: the server's refusal (BadAccess from a server that
// cannot reach our memory) comes back as an error, not as a result.
bool attachFailed = false;
int NoteAttachError(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

// The image in memory shared with the server, or (`shared` false) in our own memory,
// sent over the connection: for a server of depth 30 that cannot share memory, whose
// pixels SDL's window surface does not know.
class ImageFrames : public X11Frames {
 public:
  ImageFrames(Display* display, ::Window window, Visual* visual, int depth, Uint32 format,
              bool shared)
      : display_(display),
        window_(window),
        visual_(visual),
        depth_(depth),
        format_(format),
        shared_(shared) {
    gc_ = XCreateGC(display_, window_, 0, nullptr);
  }
  ~ImageFrames() override {
    Drop();
    XFreeGC(display_, gc_);
    XFlush(display_);
  }

  bool Size(int w, int h, bool& fresh) override {
    fresh = false;
    if (image_ != nullptr && image_->width == w && image_->height == h) return true;
    Drop();
    fresh = true;
    return Make(w, h);
  }
  std::uint32_t* Pixels() override { return reinterpret_cast<std::uint32_t*>(image_->data); }
  int Pitch() const override { return image_->bytes_per_line / 4; }
  Uint32 Format() const override { return format_; }

  bool Send(const std::vector<SDL_Rect>& rects) override {
    if (image_ == nullptr) return false;
    for (const SDL_Rect& r : rects) {
      const auto w = static_cast<unsigned>(r.w), h = static_cast<unsigned>(r.h);
      if (shared_) {
        XShmPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, w, h, False);
      } else {
        XPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, w, h);
      }
    }
    // Sent now, answered never: no round trip.
    return XFlush(display_) != 0 || rects.empty();
  }

  // Whether an image of w x h can be had at all.
  bool Make(int w, int h) {
    if (!shared_) return MakeOwn(w, h);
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

 private:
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

  Display* display_;
  ::Window window_;
  Visual* visual_;
  int depth_;
  Uint32 format_;
  bool shared_;
  std::vector<char> own_;  // the pixels, when not shared
  GC gc_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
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

int X11Depth(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) return 0;
  return attributes.depth;
}

std::unique_ptr<X11Frames> X11Frames::Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return nullptr;
  const Uint32 format = FormatOf(*attributes.visual);
  if (format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (XShmQueryExtension(display) == True) {
    auto frames = std::make_unique<ImageFrames>(display, xwindow, attributes.visual,
                                                attributes.depth, format, true);
    // A first image, to learn now whether the server takes our memory at all.
    if (frames->Make(w, h)) return frames;
  }
  // Without shared memory SDL's window surface does as well, for the pixels it knows:
  // 10 bits a channel it does not.
  if (SDL_PIXELTYPE(format) != SDL_PIXELTYPE_PACKED32 ||
      SDL_PIXELLAYOUT(format) != SDL_PACKEDLAYOUT_2101010) {
    return nullptr;
  }
  auto frames = std::make_unique<ImageFrames>(display, xwindow, attributes.visual,
                                              attributes.depth, format, false);
  if (!frames->Make(w, h)) return nullptr;
  return frames;
}

}  // namespace vurn::sdl
