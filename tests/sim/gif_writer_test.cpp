// The GIF of a run: how each mode is presented at 640x480, which picture each frame time
// gets, what the file holds (decoded again with giflib), and the --gif/--fps options.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/sim_options.h"
#include "platform/model/palette.h"
#include "platform/services.h"
#include "platform/sim/gif_writer.h"
#include "show_fixture.h"

namespace vurn {
namespace {

using sim::GifWriter;
using sim::kGifHeight;
using sim::kGifWidth;
using sim::PresentedFrame;
using testing::Key;

constexpr ShowTime kMs = 1'000'000;

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "vurn_gif_" + name; }

// One decoded image of the file, as written, and the picture a player shows after it.
struct DecodedFrame {
  int left, top, width, height, delay, transparent;
  std::vector<Rgb> shown;  // 640x480
};

// Decodes a GIF and plays it onto a canvas, frame over frame (nothing is disposed).
std::vector<DecodedFrame> Decode(const std::string& path, int* width = nullptr,
                                 int* height = nullptr) {
  int err = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
  if (!gif) throw std::runtime_error("cannot open " + path);
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &err);
    throw std::runtime_error("cannot decode " + path);
  }
  if (width) *width = gif->SWidth;
  if (height) *height = gif->SHeight;
  std::vector<Rgb> canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight, Rgb{0, 0, 0});
  std::vector<DecodedFrame> frames;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& img = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    DGifSavedExtensionToGCB(gif, i, &gcb);
    const ColorMapObject* map = img.ImageDesc.ColorMap ? img.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = img.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int c = img.RasterBits[y * d.Width + x];
        if (c == gcb.TransparentColor) continue;
        const GifColorType& g = map->Colors[c];
        canvas[static_cast<std::size_t>(d.Top + y) * gif->SWidth + d.Left + x] = {g.Red, g.Green,
                                                                                  g.Blue};
      }
    }
    frames.push_back(
        {d.Left, d.Top, d.Width, d.Height, gcb.DelayTime, gcb.TransparentColor, canvas});
  }
  DGifCloseFile(gif, &err);
  return frames;
}

// A presented picture in the palette's colours, to compare with what a player shows.
std::vector<Rgb> Colours(const std::vector<std::uint8_t>& indices) {
  std::vector<Rgb> out;
  out.reserve(indices.size());
  for (const auto i : indices) out.push_back(DefaultPalette()[i]);
  return out;
}

Rgb ShownAt(const DecodedFrame& f, int x, int y) {
  return f.shown[static_cast<std::size_t>(y) * kGifWidth + x];
}

class GifFrames : public testing::ShowFixture {};

TEST_F(GifFrames, Mode12hIsShownAsItIs) {
  SetScreenMode(12);
  SetPixel(0, 0, 3);
  SetPixel(639, 479, 14);
  FillBox(100, 50, 101, 52, 9);
  const auto out = PresentedFrame(screen());
  ASSERT_EQ(out.size(), 640u * 480u);
  EXPECT_EQ(out, screen().Pixels());
}

TEST_F(GifFrames, BeforeAnyGraphicsModeThePictureIsBlack) {
  const auto out = PresentedFrame(screen());
  ASSERT_EQ(out.size(), 640u * 480u);
  EXPECT_EQ(std::count(out.begin(), out.end(), 0), 640 * 480);
}

TEST_F(GifFrames, Mode13hPixelsAreDoubledAcrossAndStretched12TimesTallerThanWide) {
  SetScreenMode(13);
  // Every source row in its own colour, to see which output rows show it.
  for (int y = 0; y < 200; ++y) FillBox(0, y, 319, y, y + 1);
  const auto out = PresentedFrame(screen());
  std::vector<int> rowsOf(200, 0);
  int previous = 0;
  for (int y = 0; y < 480; ++y) {
    const int source = out[static_cast<std::size_t>(y) * 640] - 1;
    ASSERT_GE(source, previous) << "output row " << y;  // top to bottom, none skipped
    ASSERT_LE(source, previous + 1) << "output row " << y;
    previous = source;
    ++rowsOf[source];
  }
  EXPECT_EQ(previous, 199);
  // 12 output rows for every 5 source rows, as 2, 3, 2, 3, 2: never thicker than 3 or
  // thinner than 2, so a row differs from its neighbours by one output row at most.
  for (int s = 0; s < 200; ++s) EXPECT_EQ(rowsOf[s], (s % 5 == 1 || s % 5 == 3) ? 3 : 2) << s;

  // A 10x10 square shows 20 wide and 24 tall.
  SetScreenMode(12);
  SetScreenMode(13);
  FillBox(100, 50, 109, 59, 40);
  const auto sq = PresentedFrame(screen());
  int minX = 640, maxX = -1, minY = 480, maxY = -1;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (sq[static_cast<std::size_t>(y) * 640 + x] != 40) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  EXPECT_EQ(minX, 200);
  EXPECT_EQ(maxX - minX + 1, 20);
  EXPECT_EQ(maxY - minY + 1, 24);
}

class GifFile : public testing::ShowFixture {
 protected:
  std::string path = TempPath(::testing::UnitTest::GetInstance()->current_test_info()->name());
  void TearDown() override { std::remove(path.c_str()); }
};

TEST_F(GifFile, LongWaitsRepeatThePictureAndOnlyTheChangedRectangleIsWritten) {
  GifWriter gif;
  std::string error;
  ASSERT_TRUE(gif.Open(path, 10, error)) << error;
  SetScreenMode(12);
  gif.CatchUp(screen(), 50 * kMs);  // frame 0: black
  FillBox(100, 40, 199, 59, 12);
  gif.CatchUp(screen(), 350 * kMs);  // frames 1, 2, 3 passed over in one wait: the box
  gif.CatchUp(screen(), 360 * kMs);  // no frame time passed
  gif.CatchUp(screen(), 450 * kMs);  // frame 4: still the box, only lengthens the frame
  SetPixel(300, 200, 10);
  ASSERT_TRUE(gif.Finish(screen(), 600 * kMs, error)) << error;  // frame 5: the pixel
  EXPECT_EQ(gif.FramesTaken(), 6);

  int w = 0, h = 0;
  const auto frames = Decode(path, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  ASSERT_EQ(frames.size(), 3u);
  const struct {
    int left, top, width, height, delay;
  } want[] = {{0, 0, 640, 480, 10}, {100, 40, 100, 20, 40}, {300, 200, 1, 1, 10}};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames[i].left, want[i].left);
    EXPECT_EQ(frames[i].top, want[i].top);
    EXPECT_EQ(frames[i].width, want[i].width);
    EXPECT_EQ(frames[i].height, want[i].height);
    EXPECT_EQ(frames[i].delay, want[i].delay);
  }
  // The last frame shows the whole screen as it stands, in the palette's colours.
  EXPECT_EQ(frames.back().shown, Colours(PresentedFrame(screen())));
  EXPECT_EQ(ShownAt(frames[1], 150, 50), DefaultPalette()[12]);
}

TEST_F(GifFile, UnchangedPixelsInsideTheRectangleKeepTheirColour) {
  GifWriter gif;
  std::string error;
  ASSERT_TRUE(gif.Open(path, 10, error)) << error;
  SetScreenMode(13);
  SetPixel(10, 10, 77);
  SetPixel(20, 20, 99);
  gif.CatchUp(screen(), 1);
  // Two corners change; the pixel between them does not, and must show through.
  SetPixel(0, 0, 200);
  SetPixel(20, 20, 255);  // the index the file spends on transparency: must turn black
  ASSERT_TRUE(gif.Finish(screen(), 150 * kMs, error)) << error;

  const auto frames = Decode(path);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_NE(frames[1].transparent, NO_TRANSPARENT_COLOR);
  EXPECT_EQ(frames[1].shown, Colours(PresentedFrame(screen())));
  EXPECT_EQ(ShownAt(frames[1], 20, 24), DefaultPalette()[77]);  // source (10, 10)
  EXPECT_EQ(ShownAt(frames[1], 0, 0), DefaultPalette()[200]);
  EXPECT_EQ(ShownAt(frames[1], 40, 48), (Rgb{0, 0, 0}));
}

TEST_F(GifFile, DelaysAddUpToTheShowTimeCovered) {
  GifWriter gif;
  std::string error;
  ASSERT_TRUE(gif.Open(path, 3, error)) << error;
  SetScreenMode(12);
  // A new picture at every frame time: frames at 0, 1/3 and 2/3 s, the run ends at 1 s.
  for (int k = 0; k < 3; ++k) {
    SetPixel(k, 0, 1 + k);
    gif.CatchUp(screen(), k * 1'000'000'000LL / 3 + 1);
  }
  ASSERT_TRUE(gif.Finish(screen(), 1'000'000'000, error)) << error;
  const auto frames = Decode(path);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].delay, 33);
  EXPECT_EQ(frames[1].delay, 34);
  EXPECT_EQ(frames[2].delay, 33);
}

TEST_F(GifFile, ARunShorterThanOneFrameTimeStillGetsOneFrame) {
  GifWriter gif;
  std::string error;
  ASSERT_TRUE(gif.Open(path, 10, error)) << error;
  ASSERT_TRUE(gif.Finish(screen(), 0, error)) << error;
  EXPECT_EQ(gif.FramesTaken(), 1);
  const auto frames = Decode(path);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].width, 640);
  EXPECT_EQ(frames[0].height, 480);
}

TEST_F(GifFile, OpenRefusesBadRatesAndUnwritablePaths) {
  const struct {
    std::string path;
    int fps;
    const char* message;
  } cases[] = {
      {path, 0, "frame rate"},
      {path, 51, "frame rate"},
      {::testing::TempDir() + "no/such/dir/x.gif", 10, "No such file or directory"},
  };
  for (const auto& c : cases) {
    GifWriter gif;
    std::string error;
    EXPECT_FALSE(gif.Open(c.path, c.fps, error)) << c.path << " " << c.fps;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The simulator's time sink feeds the writer; each frame must be the screen exactly as
// a run stopped just after that frame time leaves it.
TEST_F(GifFile, EachFrameIsTheScreenAtItsFrameTime) {
  const std::vector<sim::ScriptedKey> keys = {Key("@5:a")};
  GifWriter gif;
  std::string error;
  ASSERT_TRUE(gif.Open(path, 10, error)) << error;
  const ShowTime end = 3'000 * kMs;
  Boot(keys, std::nullopt, end);
  host().SetTimeSink([&](Machine& m) { gif.CatchUp(m.screen, std::min(m.clock.Now(), end)); });
  RunWholeShow();
  ASSERT_TRUE(gif.Finish(screen(), end, error)) << error;
  EXPECT_EQ(gif.FramesTaken(), 30);

  // Frame k of the animation, from the delays (10 hundredths per frame at 10 fps).
  const auto frames = Decode(path);
  std::vector<const DecodedFrame*> byTime;
  for (const auto& f : frames) {
    ASSERT_EQ(f.delay % 10, 0);
    for (int i = 0; i < f.delay / 10; ++i) byTime.push_back(&f);
  }
  ASSERT_EQ(byTime.size(), 30u);
  EXPECT_GT(frames.size(), 5u);  // phase A moves: not one picture held

  for (const int k : {0, 1, 7, 15, 29}) {
    SCOPED_TRACE(k);
    Boot(keys, std::nullopt, k * 100 * kMs + 1);
    RunWholeShow();
    EXPECT_EQ(byTime[k]->shown, Colours(PresentedFrame(screen())));
  }
}

TEST(GifOptions, GifAndFps) {
  const auto o = app::ParseSimOptions({"--gif", "run.gif", "--fps", "25"});
  EXPECT_EQ(o.gifFile, "run.gif");
  EXPECT_EQ(o.gifFps, 25);
  EXPECT_EQ(app::ParseSimOptions({"--gif", "x.gif"}).gifFps, 10);
  for (const auto& bad : std::vector<app::Arguments>{{"--fps", "0"},
                                                               {"--fps", "51"},
                                                               {"--fps", "x"},
                                                               {"--fps", "2.5"},
                                                               {"--fps"},
                                                               {"--gif"}}) {
    EXPECT_THROW(app::ParseSimOptions(bad), std::invalid_argument) << bad[0];
  }
}

}  // namespace
}  // namespace vurn
