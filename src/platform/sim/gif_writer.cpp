#include "platform/sim/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/model/palette.h"

namespace vurn::sim {
namespace {

// A GIF delay is a 16-bit count of 1/100 s.
constexpr std::int64_t kMaxDelay = 65535;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The smallest rectangle holding every pixel where `a` and `b` differ; empty when none.
Rect Changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int x0 = kGifWidth, y0 = kGifHeight, x1 = -1, y1 = -1;
  for (int y = 0; y < kGifHeight; ++y) {
    const std::uint8_t* ra = a.data() + static_cast<std::size_t>(y) * kGifWidth;
    const std::uint8_t* rb = b.data() + static_cast<std::size_t>(y) * kGifWidth;
    int first = 0;
    while (first < kGifWidth && ra[first] == rb[first]) ++first;
    if (first == kGifWidth) continue;
    int last = kGifWidth - 1;
    while (ra[last] == rb[last]) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

std::vector<std::uint8_t> PresentedFrame(const Screen& screen) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kGifWidth) * kGifHeight, 0);
  const auto& px = screen.Pixels();
  if (screen.Mode() == ScreenMode::Vga12h) {
    std::copy(px.begin(), px.end(), out.begin());
  } else if (screen.Mode() == ScreenMode::Vga13h) {
    const int w = screen.Width(), h = screen.Height();
    for (int y = 0; y < kGifHeight; ++y) {
      const int sy = (2 * y + 1) * h / (2 * kGifHeight);
      const std::uint8_t* src = px.data() + static_cast<std::size_t>(sy) * w;
      std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * kGifWidth;
      for (int x = 0; x < kGifWidth; ++x) dst[x] = src[x * w / kGifWidth];
    }
  }
  return out;
}

struct GifWriter::File {
  GifFileType* gif = nullptr;
  std::string path;
};

GifWriter::GifWriter() = default;

GifWriter::~GifWriter() {
  if (file_ && file_->gif) {
    int err = 0;
    EGifCloseFile(file_->gif, &err);
  }
}

bool GifWriter::Open(const std::string& path, int fps, std::string& error) {
  if (fps < 1 || fps > kGifMaxFps) {
    error = "the frame rate must be 1 to " + std::to_string(kGifMaxFps) + " frames a second";
    return false;
  }
  fps_ = fps;
  // Opened here rather than by giflib, which would make the file readable by its owner
  // only. Windows would otherwise open it as text, and write a CR before every byte 10.
#ifdef O_BINARY
  constexpr int kBinary = O_BINARY;
#else
  constexpr int kBinary = 0;
#endif
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kBinary, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  int err = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &err);  // closes fd when it is closed
  if (!gif) {
    ::close(fd);
    error = GifErrorString(err);
    return false;
  }
  file_ = std::make_unique<File>();
  file_->gif = gif;
  file_->path = path;

  const auto& pal = DefaultPalette();
  std::array<GifColorType, 256> colours{};
  for (int i = 0; i < 256; ++i) colours[i] = {pal[i].r, pal[i].g, pal[i].b};
  // Unchanged pixels inside a frame's rectangle are written transparent, so that runs of
  // them pack small. That needs an index to spare: the highest one whose colour a lower
  // index also has (the palette ends in eight blacks). A screen pixel of that index is
  // written as its twin, which looks the same.
  for (int i = 255; i > 0 && transparent_ == 0; --i) {
    for (int j = 0; j < i; ++j) {
      if (pal[i] == pal[j]) {
        transparent_ = static_cast<std::uint8_t>(i);
        transparentTwin_ = static_cast<std::uint8_t>(j);
        break;
      }
    }
  }
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  EGifSetGifVersion(gif, true);
  bool ok = map && EGifPutScreenDesc(gif, kGifWidth, kGifHeight, 8, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  // Loop for ever (the application block every player knows: NETSCAPE2.0, count 0).
  static const unsigned char kLoop[3] = {1, 0, 0};
  ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
       EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
       EGifPutExtensionBlock(gif, 3, kLoop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
  if (!ok) {
    error = GifErrorString(gif->Error);
    return false;
  }
  return true;
}

std::int64_t GifWriter::FramesBefore(ShowTime t) const {
  // Frame k stands at show time k/fps; the frames strictly before t number ceil(t*fps).
  if (t <= 0) return 0;
  return (t * fps_ + cost::kNanosPerSecond - 1) / cost::kNanosPerSecond;
}

void GifWriter::CatchUp(const Screen& screen, ShowTime now) {
  const std::int64_t due = FramesBefore(now);
  if (due > framesTaken_) Take(screen, due - framesTaken_);
}

void GifWriter::Take(const Screen& screen, std::int64_t frames) {
  std::vector<std::uint8_t> picture = PresentedFrame(screen);
  if (!pending_.empty() && picture == pending_) {
    pendingEnd_ += frames;  // the same picture again only lengthens the frame shown
  } else {
    if (!pending_.empty()) WritePending();
    pending_ = std::move(picture);
    pendingFirst_ = framesTaken_;
    pendingEnd_ = framesTaken_ + frames;
  }
  framesTaken_ += frames;
}

void GifWriter::WritePending() {
  if (!file_ || !failure_.empty()) return;
  errno = 0;
  GifFileType* gif = file_->gif;
  // Delays are rounded at each frame boundary rather than per frame, so that they add up
  // to the show time covered (at 3 fps: 33, 34, 33 hundredths).
  const auto hundredths = [this](std::int64_t k) { return (k * 200 + fps_) / (2 * fps_); };
  std::int64_t delay = hundredths(pendingEnd_) - hundredths(pendingFirst_);

  const bool first = shown_.empty();
  Rect r = first ? Rect{0, 0, kGifWidth, kGifHeight} : Changed(shown_, pending_);
  if (r.w == 0) r = {0, 0, 1, 1};  // nothing changed: one transparent pixel
  const bool useTransparency = !first && transparent_ != 0;

  // fromPicture false: an empty frame, every pixel transparent.
  auto putFrame = [&](const Rect& rect, std::int64_t frameDelay, bool fromPicture) {
    const bool transparency = fromPicture ? useTransparency : transparent_ != 0;
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;  // each frame paints over what is shown
    gcb.UserInputFlag = false;
    gcb.DelayTime = static_cast<int>(frameDelay);
    gcb.TransparentColor = transparency ? transparent_ : NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_OK ||
        EGifPutImageDesc(gif, rect.x, rect.y, rect.w, rect.h, false, nullptr) != GIF_OK) {
      return false;
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(rect.w));
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * kGifWidth;
      for (int x = 0; x < rect.w; ++x) {
        if (!fromPicture) {
          line[x] = transparent_;
          continue;
        }
        const std::uint8_t c = pending_[row + rect.x + x];
        if (useTransparency && shown_[row + rect.x + x] == c) {
          line[x] = transparent_;
        } else {
          line[x] = (useTransparency && c == transparent_) ? transparentTwin_ : c;
        }
      }
      if (EGifPutLine(gif, line.data(), rect.w) != GIF_OK) return false;
    }
    return true;
  };

  bool ok = putFrame(r, std::min(delay, kMaxDelay), true);
  // A picture held longer than one GIF delay can say goes on in empty frames.
  for (delay -= kMaxDelay; ok && delay > 0 && transparent_ != 0; delay -= kMaxDelay) {
    ok = putFrame({0, 0, 1, 1}, std::min(delay, kMaxDelay), false);
  }
  if (!ok) {
    // giflib only knows that the write failed; the system knows why (a full disk).
    failure_ = errno != 0 ? std::strerror(errno) : GifErrorString(file_->gif->Error);
  }
  shown_ = pending_;
}

bool GifWriter::Finish(const Screen& screen, ShowTime end, std::string& error) {
  if (!file_) {
    error = "no GIF file open";
    return false;
  }
  CatchUp(screen, end);
  if (framesTaken_ == 0) Take(screen, 1);
  WritePending();
  int err = 0;
  const bool closed = EGifCloseFile(file_->gif, &err) == GIF_OK;
  file_->gif = nullptr;
  if (!failure_.empty() || !closed) {
    error = !failure_.empty() ? failure_ : GifErrorString(err);
    return false;
  }
  return true;
}

}  // namespace vurn::sim
