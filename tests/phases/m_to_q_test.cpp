#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/model/cost_model.h"
#include "platform/services.h"
#include "seed_search.h"
#include "show_fixture.h"

namespace vurn {
namespace {

using testing::Draw;
using testing::FindSeed;
using testing::ShowFixture;

Point At(float x, float y) { return {RoundToWide(x), RoundToWide(y)}; }
// A point of M: x is drawn before y (two calls in one argument list would come in no
// fixed order).
Point NextPoint(RandomSource& r) {
  const float x = r.Next() * 640;
  const float y = r.Next() * 480;
  return At(x, y);
}
int Shown12h(int c) { return (c & 0xFF) > 15 ? 15 : (c & 0xFF); }

// One drawing call as the machine saw it: where it ended (the current point after it),
// how many pixels it wrote, and the colour it left at its end; an end one beyond the last
// column (a full-width line) or the last row (a full-height line) is pulled back onto the
// screen, and an end off it otherwise gives -1.
struct DrawnCall {
  Point end;
  int pixels = 0;
  int colour = -1;
};

// Axis-aligned rectangle, both corners included.
struct Rect {
  int x0, y0, x1, y1;
  static Rect Spanning(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  int AreaOn(int w, int h) const {
    const int cw = std::min(x1, w - 1) - std::max(x0, 0) + 1;
    const int ch = std::min(y1, h - 1) - std::max(y0, 0) + 1;
    return cw > 0 && ch > 0 ? cw * ch : 0;
  }
};

class PhasesMToQ : public ShowFixture {
 protected:
  // With a delay of 0 and the mode already set, every charge to the show clock is one
  // drawing call: record them all.
  void RecordDrawing() {
    drawn.clear();
    last_ = machine().clock.Now();
    host().SetTimeSink([this](Machine& m) {
      const ShowTime delta = m.clock.Now() - last_;
      last_ = m.clock.Now();
      const Point p = m.screen.CurrentPoint();
      const int w = m.screen.Width(), h = m.screen.Height();
      const int x = p.x == w && p.y < h ? p.x - 1 : p.x;
      const int y = p.y == h && p.x < w ? p.y - 1 : p.y;
      const bool on = x >= 0 && x < m.screen.Width() && y >= 0 && y < m.screen.Height();
      drawn.push_back({p, static_cast<int>((delta - cost::kDrawCall) / cost::kPixelWrite),
                       on ? m.screen.At(x, y) : -1});
      if (onDraw) onDraw(m, drawn.size());
    });
  }

  // A 12h screen painted in colour 9, so black drawing shows.
  void PaintedScreen12h() {
    SetScreenMode(kMode12h);
    FillBox(0, 0, 639, 479, 9);
  }

  int CountColour(int colour) {
    int count = 0;
    for (const auto p : screen().Pixels()) count += p == colour;
    return count;
  }

  std::vector<DrawnCall> drawn;
  std::function<void(Machine&, std::size_t)> onDraw;

 private:
  ShowTime last_ = 0;
};

// A cycle with m = 0 has no steps, but its black block is still drawn: in M from wherever
// the current point stands, in N at its random place, s + 3 wide and s + 1 high.
TEST_F(PhasesMToQ, CycleWithoutStepsStillDrawsItsBlock) {
  const Point before{100, 50};  // the current point when the phase starts
  struct Block {
    Rect rect;
    Point end;  // the current point after it
  };
  // The block's draws, which follow n >= 1 and m = 0.
  const auto mBlock = [before](RandomSource& r) {
    const float x = r.Next() * 640, y = r.Next() * 480;
    return Block{Rect::Spanning(before, At(x, y)), At(x, y)};
  };
  const auto nBlock = [](RandomSource& r) {
    const int bx = RoundToInt(r.Next() * 640 - 22), by = RoundToInt(r.Next() * 480 - 22);
    const int s = Draw(r, 222);
    return Block{Rect{bx, by, bx + s + 2, by + s}, Point{bx + s + 2, by + s}};
  };
  const auto onScreen = [](const Rect& b) {
    return b.x0 >= 0 && b.y0 >= 0 && b.x1 <= 639 && b.y1 <= 479;
  };
  struct Case {
    const char* name;
    Routine phase;
    std::function<Block(RandomSource&)> read;
    std::function<bool(const Rect&)> wanted;
    int area;  // -1: as clipped to the screen
  };
  const Case cases[] = {
      {"M from the current point", Routine::PhaseM, mBlock, [](const Rect&) { return true; }, -1},
      {"N on the screen", Routine::PhaseN, nBlock,
       [&](const Rect& b) { return onScreen(b) && b.y1 - b.y0 >= 3; }, -1},
      {"N with s = 0: 3 by 1", Routine::PhaseN, nBlock,
       [&](const Rect& b) { return onScreen(b) && b.y1 == b.y0; }, 3},
      {"N past the top left corner", Routine::PhaseN, nBlock,
       [](const Rect& b) { return b.x0 < 0 && b.y0 < 0 && b.x1 >= 0 && b.y1 >= 0; }, -1},
  };
  for (const auto& c : cases) {
    const std::uint32_t seed = FindSeed([&c](RandomSource& r) {
      return Draw(r, 77) >= 1 && Draw(r, 777) == 0 && c.wanted(c.read(r).rect);
    });
    RandomSource probe;
    probe.SetState(seed);
    Draw(probe, 77);
    Draw(probe, 777);
    const Block block = c.read(probe);

    Boot({}, 0);
    PaintedScreen12h();
    SetPixel(static_cast<float>(before.x), static_cast<float>(before.y), 9);
    machine().random.SetState(seed);
    int black = -1, blackInside = 0;
    Point after;
    RecordDrawing();
    onDraw = [&](Machine& m, std::size_t count) {
      if (count != 1) return;  // the block is the phase's first drawing
      black = 0;
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
          const bool isBlack = m.screen.At(x, y) == 0;
          black += isBlack;
          blackInside += isBlack && block.rect.Contains(x, y);
        }
      after = m.screen.CurrentPoint();
    };
    RunOnce(c.phase);
    const int expected = block.rect.AreaOn(640, 480);
    ASSERT_GT(expected, 0) << c.name;
    if (c.area >= 0) { EXPECT_EQ(expected, c.area) << c.name; }
    if (c.phase == Routine::PhaseN) {
      EXPECT_EQ(block.rect.x1 - block.rect.x0, block.rect.y1 - block.rect.y0 + 2)
          << "s + 3 by s + 1";
    }
    EXPECT_EQ(black, expected) << c.name;
    EXPECT_EQ(blackInside, expected) << c.name;
    EXPECT_EQ(after, block.end) << c.name;
  }
}

TEST_F(PhasesMToQ, MFirstBoxStartsAtTheCurrentPoint) {
  const std::uint32_t seed = FindSeed([](RandomSource& r) {
    if (Draw(r, 77) < 1 || Draw(r, 777) < 1) return false;
    const Point p = NextPoint(r);
    const int c = Draw(r, 16);
    return c >= 1 && p.x <= 639 && p.y <= 479 && p.x != 600 && p.y != 30 && p.x != 320 &&
           p.y != 240;
  });
  RandomSource probe;
  probe.SetState(seed);
  Draw(probe, 77);
  Draw(probe, 777);
  const Point corner = NextPoint(probe);
  const int c = Shown12h(Draw(probe, 16));

  struct Case {
    const char* name;
    int modeBefore;
    Point expectedStart;
  };
  const Case cases[] = {
      // From mode 13h the switch clears the screen and centres the current point.
      {"after 13h", kMode13h, {320, 240}},
      // Mode 12h already set: the box starts where the last drawing ended.
      {"after 12h", kMode12h, {600, 30}},
  };
  for (const auto& k : cases) {
    Boot({}, 0);  // stop at the first box's StepCheck
    SetScreenMode(k.modeBefore);
    SetPixel(600, 30, 0);
    machine().random.SetState(seed);
    RunOnce(Routine::PhaseM);
    EXPECT_EQ(screen().At(k.expectedStart.x, k.expectedStart.y), c) << k.name;
    EXPECT_EQ(screen().At(corner.x, corner.y), c) << k.name;
    EXPECT_EQ(CountColour(c),
              2 * (std::abs(corner.x - k.expectedStart.x) + std::abs(corner.y - k.expectedStart.y)))
        << k.name << ": one outline, nothing else";
    EXPECT_EQ(screen().CurrentPoint(), corner) << k.name;
  }
}

// The chain runs on across cycles: the block starts at the last box's corner and the next
// cycle's first box at the block's far corner.
TEST_F(PhasesMToQ, MChainGoesOnFromTheBlocksFarCorner) {
  struct Draws {
    Point box1, block, box2;
    int c1, c2;
  };
  const auto read = [](RandomSource& r, Draws& d) {
    if (Draw(r, 77) < 2 || Draw(r, 777) != 1) return false;
    d.box1 = NextPoint(r);
    d.c1 = Draw(r, 16);
    d.block = NextPoint(r);
    if (Draw(r, 777) < 1) return false;
    d.box2 = NextPoint(r);
    d.c2 = Draw(r, 16);
    const auto on = [](Point p) { return p.x <= 639 && p.y <= 479; };
    return d.c1 >= 1 && d.c2 >= 1 && on(d.box1) && on(d.block) && on(d.box2) &&
           d.box2.x != d.block.x && d.box2.y != d.block.y;
  };
  Draws d;
  const std::uint32_t seed = FindSeed([&](RandomSource& r) { return read(r, d); });
  RandomSource probe;
  probe.SetState(seed);
  read(probe, d);

  Boot({}, 1);  // step 1, the block, then cycle 2's first box; stop at its StepCheck
  PaintedScreen12h();
  machine().random.SetState(seed);
  RecordDrawing();
  RunOnce(Routine::PhaseM);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0].end, d.box1);
  EXPECT_EQ(drawn[1].end, d.block);
  EXPECT_EQ(drawn[1].pixels, Rect::Spanning(d.box1, d.block).AreaOn(640, 480))
      << "the block spans from the first box's corner";
  EXPECT_EQ(drawn[2].end, d.box2);
  // The second box's first corner is the block's far corner, black until it came.
  EXPECT_EQ(screen().At(d.block.x, d.block.y), Shown12h(d.c2));
}

// O: the coloured line visits rows 1 to 777 and the black one rows 0 to 776, so from
// step 481 on nothing on the screen changes until the next cycle starts at row 1.
TEST_F(PhasesMToQ, OLineWipesDownThenRestsTillStep777) {
  const std::uint32_t seed = FindSeed([](RandomSource& r) {
    if (Draw(r, 77) < 2) return false;
    for (int i = 0; i < 777; ++i) Draw(r, 16);
    return Draw(r, 16) >= 1;  // the second cycle's first line shows
  });
  RandomSource probe;
  probe.SetState(seed);
  Draw(probe, 77);
  std::vector<int> colours;
  for (int i = 0; i < 778; ++i) colours.push_back(Shown12h(Draw(probe, 16)));

  Boot({}, 777);  // stop at the second cycle's first StepCheck
  PaintedScreen12h();
  machine().random.SetState(seed);
  RecordDrawing();
  int litAfterStep480 = -1;
  onDraw = [&](Machine&, std::size_t count) {
    if (count == 2 * 480) litAfterStep480 = 307200 - CountColour(0);
  };
  RunOnce(Routine::PhaseO);
  ASSERT_EQ(drawn.size(), 2u * 778);
  EXPECT_EQ(litAfterStep480, 0) << "every row blacked out by step 480";

  struct Case {
    int step;  // counted over the phase from 1
    int row;   // of the coloured line; the black one is just above
    int colouredPixels, blackPixels;
  };
  const Case cases[] = {
      {1, 1, 640, 640},     {2, 2, 640, 640},
      {479, 479, 640, 640}, {480, 480, 0, 640},  // coloured below the screen, row 479 blacked out
      {481, 481, 0, 0},     {600, 600, 0, 0},
      {777, 777, 0, 0},     {778, 1, 640, 640},  // the second cycle starts again at row 1
  };
  for (const auto& k : cases) {
    const DrawnCall& coloured = drawn[2 * (k.step - 1)];
    const DrawnCall& black = drawn[2 * (k.step - 1) + 1];
    EXPECT_EQ(coloured.end, (Point{640, k.row})) << k.step;
    EXPECT_EQ(black.end, (Point{640, k.row - 1})) << k.step;
    EXPECT_EQ(coloured.pixels, k.colouredPixels) << k.step;
    EXPECT_EQ(black.pixels, k.blackPixels) << k.step;
  }
  // A fresh colour at every step, and no other draw in between.
  for (int step = 1; step <= 479; ++step)
    ASSERT_EQ(drawn[2 * (step - 1)].colour, colours[step - 1]) << step;
  EXPECT_EQ(screen().At(0, 1), colours[777]);
  EXPECT_EQ(screen().At(0, 0), 0) << "row 0 is only ever drawn black";
}

// P's colour timer is set once per run: the colour steps on after line 1112 of the phase
// even when the first cycle has fewer lines.
TEST_F(PhasesMToQ, PColourStepsAfterLine1112AcrossCycles) {
  struct Case {
    const char* name;
    std::function<bool(int)> startColour;
    std::function<int(int)> next;  // the colour number after the first advance
  };
  const Case cases[] = {
      {"ordinary colour", [](int c) { return c >= 1 && c <= 14; }, [](int c) { return c + 1; }},
      // 16 shows as 15, and then wraps to 0.
      {"start colour 16", [](int c) { return c == 16; }, [](int) { return 0; }},
  };
  for (const auto& k : cases) {
    const std::uint32_t seed = FindSeed([&k](RandomSource& r) {
      if (!k.startColour(Draw(r, 16)) || Draw(r, 7) < 2) return false;
      const int m1 = Draw(r, 7777);
      if (m1 < 1 || m1 > 1000) return false;
      for (int i = 0; i < m1; ++i) r.Next();
      return m1 + Draw(r, 7777) >= 1200;
    });
    RandomSource probe;
    probe.SetState(seed);
    const int c = Draw(probe, 16);
    Draw(probe, 7);
    const int m1 = Draw(probe, 7777);

    Boot({}, 1199);
    PaintedScreen12h();
    machine().random.SetState(seed);
    RecordDrawing();
    RunOnce(Routine::PhaseP);
    ASSERT_EQ(drawn.size(), 1200u) << k.name;
    ASSERT_LT(m1, 1112) << k.name;
    for (int line = 1; line <= 1200; ++line) {
      const DrawnCall& d = drawn[line - 1];
      if (d.colour < 0) continue;  // row 480, below the screen
      ASSERT_EQ(d.colour, Shown12h(line <= 1112 ? c : k.next(c))) << k.name << ", line " << line;
    }
    for (int y = 0; y < 480; ++y) ASSERT_EQ(screen().At(0, y), 9) << "column 0 is never drawn";
  }
}

TEST_F(PhasesMToQ, QCombDrawsTenDashesElevenRowsTall) {
  const std::uint32_t seed = FindSeed([](RandomSource& r) {
    const int c = Draw(r, 256);
    return c <= 230 && Draw(r, 77) >= 1;
  });
  RandomSource probe;
  probe.SetState(seed);
  const int c = Draw(probe, 256);
  Boot({}, 0);
  SetScreenMode(kMode13h);
  machine().random.SetState(seed);
  RunOnce(Routine::PhaseQ);
  for (int y = 0; y < 200; ++y) {
    const int j = (y - 5) / 20;
    const bool onDash = y >= 5 && (y - 5) % 20 <= 10 && j <= 9;
    EXPECT_EQ(screen().At(0, y), onDash ? c + 2 * j + 2 : 0) << "row " << y;
    EXPECT_EQ(screen().At(1, y), 0) << "row " << y;
  }
}

// Each cycle is one sweep: columns 0..319, then 320 (off the screen) down to 1, and so on.
// The base colour wraps after 256, not 255, so it goes 255, 256, 0, 1.
TEST_F(PhasesMToQ, QSweepsToColumn320AndBackWithBaseColourWrappingAfter256) {
  const std::uint32_t seed =
      FindSeed([](RandomSource& r) { return Draw(r, 256) == 255 && Draw(r, 77) >= 4; });
  Boot({}, 4 * 320 - 1);
  SetScreenMode(kMode13h);
  machine().random.SetState(seed);
  RecordDrawing();
  RunOnce(Routine::PhaseQ);
  ASSERT_EQ(drawn.size(), 10u * 4 * 320);
  const auto dash = [this](int step, int j) -> const DrawnCall& {
    return drawn[10 * (step - 1) + j];
  };

  struct ColumnCase {
    int step, x;
  };
  for (const auto& k : std::vector<ColumnCase>{{1, 0},
                                               {320, 319},
                                               {321, 320},
                                               {322, 319},
                                               {640, 1},
                                               {641, 0},
                                               {960, 319},
                                               {961, 320}}) {
    for (int j = 0; j < 10; ++j)
      EXPECT_EQ(dash(k.step, j).end, (Point{k.x, 20 * j + 15})) << k.step;
  }
  for (int j = 0; j < 10; ++j) EXPECT_EQ(dash(321, j).pixels, 0) << "column 320 is off the screen";

  // Colour of dash j in sweep s, as the screen shows it (low byte).
  struct ColourCase {
    int sweep, base;
  };
  for (const auto& k : std::vector<ColourCase>{{1, 255}, {2, 256}, {3, 0}, {4, 1}}) {
    for (int step = 320 * (k.sweep - 1) + 1; step <= 320 * k.sweep; ++step) {
      for (int j = 0; j < 10; ++j) {
        const DrawnCall& d = dash(step, j);
        if (d.end.x > 319) continue;
        ASSERT_EQ(d.colour, (k.base + 2 * j + 2) & 0xFF)
            << "sweep " << k.sweep << ", step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace vurn
