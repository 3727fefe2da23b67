// An animated GIF of a run, frame by frame as the real host would present it: the
// framebuffer as it stands at each frame time of show time, in the palette's colours,
// always as a 640x480 (4:3) picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/model/cost_model.h"
#include "platform/model/screen.h"

namespace vurn::sim {

inline constexpr int kGifWidth = 640, kGifHeight = 480;
inline constexpr int kGifMaxFps = 50;  // GIF delays count in 1/100 s; players slow down below 2

// The screen as the window shows it, as 640x480 colour indices, row by row. Mode 12h is
// taken as it is. Mode 13h has its pixels doubled across and its rows stretched 2.4 times
// by nearest rows (output row y shows the source row under its centre, (2y+1)*200/960),
// so its pixels stand 1.2 times taller than wide, as on a monitor of the time: rows of
// two and three alternate, as even as a picture of palette indices can be, since it
// cannot blend. Before any graphics mode the picture is black.
std::vector<std::uint8_t> PresentedFrame(const Screen& screen);

class GifWriter {
 public:
  GifWriter();
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Creates the file; `fps` frames per second of show time, 1 to kGifMaxFps.
  // Returns false with the reason in `error` (the caller names the file).
  bool Open(const std::string& path, int fps, std::string& error);

  // Show time stands at `now` with `screen` as it is now. Every frame time before `now`
  // that has no frame yet gets this picture: a long wait that passes over several frame
  // times repeats the picture, as a real display would keep showing it.
  void CatchUp(const Screen& screen, ShowTime now);

  // Takes the frames up to `end`, writes the last one and closes the file. A run too
  // short for one frame time still gets one frame. Returns false with the reason.
  bool Finish(const Screen& screen, ShowTime end, std::string& error);

  // Frame times sampled so far (each 1/fps of show time).
  std::int64_t FramesTaken() const { return framesTaken_; }

 private:
  struct File;

  void Take(const Screen& screen, std::int64_t frames);
  void WritePending();
  std::int64_t FramesBefore(ShowTime t) const;

  std::unique_ptr<File> file_;
  int fps_ = 10;
  std::int64_t framesTaken_ = 0;
  // The frame waiting to be written: its picture and the frame times it covers. It is
  // held back because its delay comes before its pixels in the file, and identical
  // pictures that follow only lengthen it.
  std::vector<std::uint8_t> pending_;
  std::int64_t pendingFirst_ = 0, pendingEnd_ = 0;
  // What a player shows after the frames written so far; empty before the first.
  std::vector<std::uint8_t> shown_;
  std::uint8_t transparent_ = 0;  // an index whose colour another index also has
  std::uint8_t transparentTwin_ = 0;
  std::string failure_;  // why the first frame that could not be written failed
};

}  // namespace vurn::sim
