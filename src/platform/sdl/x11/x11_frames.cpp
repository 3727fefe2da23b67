#include "platform/sdl/x11/x11_frames.h"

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

class ShmFrames : public FrameTarget {
 public:
  ShmFrames(SDL_Window* sdl, Display* display, ::Window window, Visual* visual, int depth,
            Uint32 format)
      : sdl_(sdl),
        display_(display),
        window_(window),
        visual_(visual),
        depth_(depth),
        format_(format) {
    gc_ = XCreateGC(display_, window_, 0, nullptr);
  }
  ~ShmFrames() override {
    Drop();
    XFreeGC(display_, gc_);
    XFlush(display_);
  }

  bool Size(int& w, int& h) override {
    SDL_GetWindowSize(sdl_, &w, &h);
    return true;
  }
  Uint32 Format() override { return format_; }

  // An image of w x h to draw the frame into, made anew when the size changes.
  Begun Begin(int w, int h, const std::vector<PixelRect>&, bool, Frame& frame) override {
    fresh_ = false;
    if (image_ == nullptr || image_->width != w || image_->height != h) {
      Drop();
      fresh_ = true;  // its pixels are new (undefined)
      if (!Make(w, h)) return Begun::kGiveUp;
    }
    frame.pixels = reinterpret_cast<std::uint32_t*>(image_->data);
    frame.pitch = image_->bytes_per_line / 4;
    frame.whole = fresh_;
    frame.behind.clear();  // the one image has every frame drawn into it
    return Begun::kReady;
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

  // Whether an image of w x h in shared memory can be had at all.
  bool Make(int w, int h) {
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
  void Put(const PixelRect& r) {
    XShmPutImage(display_, window_, gc_, image_, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                 static_cast<unsigned>(r.h), False);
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
  GC gc_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
  bool fresh_ = false;
};

}  // namespace

std::unique_ptr<FrameTarget> OpenX11Frames(SDL_Window* window, Display* display,
                                           unsigned long id) {
  const ::Window xwindow = id;
  if (XShmQueryExtension(display) != True) return nullptr;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return nullptr;
  const Visual* v = attributes.visual;
  const Uint32 format = SDL_MasksToPixelFormatEnum(32, static_cast<Uint32>(v->red_mask),
                                                   static_cast<Uint32>(v->green_mask),
                                                   static_cast<Uint32>(v->blue_mask), 0);
  if (format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;
  auto frames =
      std::make_unique<ShmFrames>(window, display, xwindow, attributes.visual, attributes.depth, format);
  // A first image, to learn now whether the server takes our memory at all.
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (!frames->Make(std::max(w, 1), std::max(h, 1))) return nullptr;
  return frames;
}

}  // namespace vurn::sdl
