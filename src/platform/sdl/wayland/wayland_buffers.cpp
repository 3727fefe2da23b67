#include "platform/sdl/wayland/wayland_buffers.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/model/rect_list.h"

namespace vurn::sdl {
namespace {

class ShmBuffers : public FrameTarget {
 public:
  ShmBuffers(WaylandQueue& queue, SDL_Window* window, wl_surface* surface);
  ~ShmBuffers() override;
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;

  bool Ok() const { return shm_ != nullptr; }
  bool Size(int& w, int& h) override;
  Uint32 Format() override { return SDL_PIXELFORMAT_XRGB8888; }  // WL_SHM_FORMAT_XRGB8888
  Begun Begin(int w, int h, const std::vector<PixelRect>& changed, bool whole,
              Frame& frame) override;
  bool Commit(const std::vector<PixelRect>& changed, bool whole) override;
  std::string Error() const override { return "the Wayland connection failed"; }

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    void* memory = nullptr;
    std::size_t bytes = 0;
    int w = 0, h = 0;
    // Set by Commit and cleared by Release; while it is set, Begin neither picks nor remakes the
    // buffer.
    bool busy = false;  // the compositor reads it
    bool whole = true;  // must be drawn whole
    // What changed in frames drawn into other buffers since this one was last committed; it counts
    // only while whole is false.
    std::vector<PixelRect> stale;
  };

  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t);
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
  static void Release(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
  static constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemove};
  static constexpr wl_buffer_listener kBufferListener = {Release};

  bool Make(Buffer& b, int w, int h);
  static void Free(Buffer& b);

  wl_display* display_;
  wl_surface* surface_;
  WaylandQueue& queue_;
  SDL_Window* window_;
  wl_shm* shm_ = nullptr;
  // The release listeners hold pointers to these elements, so they must never move: hence a fixed
  // array in a class that cannot be copied.
  std::array<Buffer, 3> buffers_;
  Buffer* drawing_ = nullptr;
};

ShmBuffers::ShmBuffers(WaylandQueue& queue, SDL_Window* window, wl_surface* surface)
    : display_(queue.Display()), surface_(surface), queue_(queue), window_(window) {
  // OpenWaylandBuffers checks Ok() right after construction, so shm_ has to be bound by the time
  // this returns.
  queue_.ListGlobals(&kRegistryListener, this);
}

ShmBuffers::~ShmBuffers() {
  queue_.StopListing(this);
  for (Buffer& b : buffers_) Free(b);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
}

void ShmBuffers::Global(void* data, wl_registry* registry, std::uint32_t name,
                        const char* interface, std::uint32_t) {
  auto* self = static_cast<ShmBuffers*>(data);
  if (std::strcmp(interface, wl_shm_interface.name) == 0 && self->shm_ == nullptr) {
    self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

void ShmBuffers::Free(Buffer& b) {
  if (b.buffer != nullptr) wl_buffer_destroy(b.buffer);
  if (b.memory != nullptr) munmap(b.memory, b.bytes);
  b = Buffer{};
}

bool ShmBuffers::Make(Buffer& b, int w, int h) {
  // Freeing first leaves the slot empty if a step below fails, so a later Begin can try it again.
  Free(b);
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  const int fd = memfd_create("vurn-frame", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return false;
  }
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // A width or height of zero ends here too, since mmap refuses an empty length.
  if (memory == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes));
  // The stride is in bytes, while the pitch Begin hands out is in pixels: a buffer 800 wide has a
  // stride of 3200 and a pitch of 800.
  b.buffer = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
  // The wl_buffer keeps the pool's memory alive on the compositor's side, and our mapping outlives
  // the descriptor, so both can go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(b.buffer, &kBufferListener, &b);
  b.memory = memory;
  b.bytes = bytes;
  b.w = w;
  b.h = h;
  b.whole = true;
  return true;
}

bool ShmBuffers::Size(int& w, int& h) {
  SDL_GetWindowSize(window_, &w, &h);
  return true;
}

FrameTarget::Begun ShmBuffers::Begin(int w, int h, const std::vector<PixelRect>& changed,
                                     bool whole, Frame& frame) {
  // Release events SDL has read for us wait on our queue.
  queue_.DispatchPending();
  Buffer* pick = nullptr;
  for (Buffer& b : buffers_) {
    if (b.buffer != nullptr && !b.busy && b.w == w && b.h == h) {
      pick = &b;
      break;
    }
  }
  if (pick == nullptr) {
    for (Buffer& b : buffers_) {
      if (b.buffer == nullptr || (!b.busy && (b.w != w || b.h != h))) {
        if (!Make(b, w, h)) return Begun::Wait;
        pick = &b;
        break;
      }
    }
  }
  if (pick == nullptr) return Begun::Wait;  // all three with the compositor
  // Each buffer remembers what changed since it was last drawn; the one drawn now
  // needs that as well as what changed now.
  for (Buffer& b : buffers_) {
    if (b.buffer == nullptr) continue;
    if (whole || b.w != w || b.h != h) {
      b.whole = true;
      b.stale.clear();
    } else if (!b.whole && &b != pick) {
      // What it missed, under the rule for what a frame sends: many parts as their box.
      b.stale.insert(b.stale.end(), changed.begin(), changed.end());
      b.stale = RectsToSend(b.stale);
    }
  }
  frame.pixels = static_cast<std::uint32_t*>(pick->memory);
  frame.pitch = w;
  frame.whole = pick->whole;
  frame.behind.clear();
  if (!pick->whole) frame.behind = pick->stale;
  drawing_ = pick;
  return Begun::Ready;
}

bool ShmBuffers::Commit(const std::vector<PixelRect>& changed, bool whole) {
  // Without a buffer from Begin there is nothing to show; clearing drawing_ below keeps one Begin
  // from being committed twice.
  if (drawing_ == nullptr) return false;
  Buffer& b = *drawing_;
  drawing_ = nullptr;
  b.whole = false;
  b.stale.clear();
  b.busy = true;
  wl_surface_attach(surface_, b.buffer, 0, 0);
  if (whole) {
    wl_surface_damage(surface_, 0, 0, b.w, b.h);
  } else {
    for (const PixelRect& r : changed) wl_surface_damage(surface_, r.x, r.y, r.w, r.h);
  }
  wl_surface_commit(surface_);
  // EAGAIN means only that the socket is full: the requests stay queued in libwayland for a later
  // flush, so the frame is not counted as failed.
  return wl_display_flush(display_) >= 0 || errno == EAGAIN;
}

}  // namespace

std::unique_ptr<FrameTarget> OpenWaylandBuffers(WaylandQueue& queue, SDL_Window* window,
                                                wl_surface* surface) {
  auto buffers = std::make_unique<ShmBuffers>(queue, window, surface);
  if (!buffers->Ok()) return nullptr;
  return buffers;
}

}  // namespace vurn::sdl
