#include <gtest/gtest.h>

#include <set>

#include "platform/services.h"
#include "seed_search.h"
#include "show_fixture.h"

namespace vurn {
namespace {

using testing::Draw;
using testing::FindSeed;
using testing::ShowFixture;

class PhasesAToD : public ShowFixture {
 protected:
  // Runs `phase` from a chosen random state, stopping before its poll `stopBefore + 1`.
  Outcome RunPhaseFrom(Routine phase, std::uint32_t seed, std::optional<std::uint64_t> polls) {
    Boot({}, polls);
    machine().random.SetState(seed);
    return RunOnce(phase);
  }
  int RowColour(int y) { return screen().At(0, y); }
};

TEST_F(PhasesAToD, AFillsRowsZeroTo200ThenWipesFromRow201) {
  const std::uint32_t seed = FindSeed([](RandomSource& r) {
    const int c = Draw(r, 256);
    return c >= 1 && c <= 250 && Draw(r, 222) >= 2;
  });
  RandomSource probe;
  probe.SetState(seed);
  const int c = Draw(probe, 256);

  // A stop before poll N + 1 comes after the drawing of step N + 1. After 201 steps the
  // fill has drawn rows 0..199 on the screen in colour c, and the wipe's first line went
  // to row 201, below the screen: nothing visible is black yet.
  RunPhaseFrom(Routine::PhaseA, seed, 201);
  for (const int y : {0, 100, 199}) EXPECT_EQ(RowColour(y), c) << y;
  EXPECT_EQ(screen().At(320, 0), 0) << "x = 320 is off the screen";
  // The wipe's second line blacks out row 0.
  RunPhaseFrom(Routine::PhaseA, seed, 202);
  EXPECT_EQ(RowColour(0), 0);
  EXPECT_EQ(RowColour(1), c);
  // Each repetition makes 402 steps; the next fill uses the next colour.
  RunPhaseFrom(Routine::PhaseA, seed, 402);
  EXPECT_EQ(RowColour(0), c + 1);
  EXPECT_EQ(RowColour(1), 0);
  EXPECT_EQ(RowColour(199), 0);
}

TEST_F(PhasesAToD, AStartColour256LastsAWholeFillThen257ThenZero) {
  const std::uint32_t seed =
      FindSeed([](RandomSource& r) { return Draw(r, 256) == 256 && Draw(r, 222) >= 3; });
  // Fill 1 in 256 (black on screen). Fill 2: row 0 in 257 (colour 1), then 0.
  RunPhaseFrom(Routine::PhaseA, seed, 200);
  EXPECT_EQ(RowColour(0), 0);
  RunPhaseFrom(Routine::PhaseA, seed, 403);
  EXPECT_EQ(RowColour(0), 1);
  EXPECT_EQ(RowColour(1), 0);
  // Fill 3 uses colour 1 throughout.
  RunPhaseFrom(Routine::PhaseA, seed, 2 * 402 + 1);
  EXPECT_EQ(RowColour(0), 1);
  EXPECT_EQ(RowColour(1), 1);
}

// B's black line moves down one row per cluster, rows 0..640, then starts again at 0.
TEST_F(PhasesAToD, BLineCreepsThrough641RowsErasingItsRow) {
  const std::uint32_t seed = FindSeed([](RandomSource& r) {
    const int m = Draw(r, 9999);
    if (m > 300) return false;
    for (int i = 0; i < 3 * m; ++i) r.Next();
    return Draw(r, 2222) > 700;
  });
  Boot();
  machine().random.SetState(seed);
  // Each line ends at (640, y): follow the current point through the drawing calls and
  // check the row is black the moment its line is drawn.
  std::vector<int> lineRows;
  int dirtyRowsWhenDrawn = 0;
  host().SetTimeSink([&](Machine& m) {
    const Point p = m.screen.CurrentPoint();
    const int expected =
        lineRows.empty() ? 0 : (lineRows.back() + 1 > 640 ? 0 : lineRows.back() + 1);
    if (p.x != 640 || p.y != expected) return;
    lineRows.push_back(p.y);
    for (int x = 0; x < 640 && p.y < 480; ++x) dirtyRowsWhenDrawn += m.screen.At(x, p.y) != 0;
  });
  EXPECT_EQ(RunOnce(Routine::PhaseB).how, Outcome::How::Returned);
  ASSERT_GT(lineRows.size(), 700u);
  EXPECT_EQ(lineRows[640], 640);
  EXPECT_EQ(lineRows[641], 0) << "641 rows, then back to row 0";
  EXPECT_EQ(dirtyRowsWhenDrawn, 0);
}

TEST_F(PhasesAToD, CFirstBoxStartsAtTheCurrentPoint) {
  const std::uint32_t seed = FindSeed(
      [](RandomSource& r) { return Draw(r, 11) >= 1 && (Draw(r, 16), Draw(r, 3777) >= 2); });
  RandomSource probe;
  probe.SetState(seed);
  Draw(probe, 11);
  const int c = Draw(probe, 16);
  Draw(probe, 3777);
  const Point p1{RoundToWide(probe.Next() * 640), RoundToWide(probe.Next() * 480)};
  const int shown = c > 15 ? 15 : c;
  ASSERT_NE(shown, 0);

  struct Case {
    const char* name;
    ScreenMode before;
    Point current;  // where the last drawing before C ended
    Point expectedStart;
  };
  const Case cases[] = {
      // From a mode-13h phase: a real change clears and centres the current point.
      {"after 13h", ScreenMode::Vga13h, {10, 10}, {320, 240}},
      // Mode 12h already set: the box starts where the last drawing call ended.
      {"after 12h", ScreenMode::Vga12h, {640, 37}, {640, 37}},
  };
  for (const auto& k : cases) {
    Boot({}, 0);  // stop at the first box's StepCheck
    SetScreenMode(k.before == ScreenMode::Vga13h ? kMode13h : kMode12h);
    DrawLine(0, 0, static_cast<float>(k.current.x), static_cast<float>(k.current.y), 0);
    machine().random.SetState(seed);
    RunOnce(Routine::PhaseC);
    EXPECT_EQ(screen().Mode(), ScreenMode::Vga12h) << k.name;
    const Point corner = {std::min(k.expectedStart.x, 639), std::min(k.expectedStart.y, 479)};
    EXPECT_EQ(screen().At(corner.x == 640 ? 639 : corner.x, k.expectedStart.y), shown) << k.name;
    EXPECT_EQ(screen().At(p1.x > 639 ? 639 : p1.x, p1.y > 479 ? 479 : p1.y), shown) << k.name;
    EXPECT_EQ(screen().CurrentPoint(), p1) << k.name;
  }
}

// C's colour runs c, c+1 every 324 boxes, the first time after box 322; 18 lasts one box.
TEST_F(PhasesAToD, CColourGrowsAfterBox322AndWrapsAfter18) {
  // Follow C's colour through the boxes the model draws, by reading the pixel at each
  // box's second corner: that corner is always lit in the box's colour.
  const std::uint32_t seed = FindSeed([](RandomSource& r) {
    return Draw(r, 11) >= 1 && Draw(r, 16) == 16 && Draw(r, 3777) >= 1300;
  });
  Boot({}, 1300);
  machine().random.SetState(seed);
  std::vector<int> atCorner;
  host().SetTimeSink([&atCorner](Machine& m) {
    const Point p = m.screen.CurrentPoint();
    atCorner.push_back(p.x >= 0 && p.x < 640 && p.y >= 0 && p.y < 480 ? m.screen.At(p.x, p.y) : -1);
  });
  RunOnce(Routine::PhaseC);
  // With a delay of 0 time passes only for the mode change and then once per box.
  const std::vector<int> perBox(atCorner.begin() + 1, atCorner.end());
  ASSERT_GE(perBox.size(), 1299u);
  // Boxes 1..322 in 16 (shown as 15), 323..646 in 17 (15), box 647 in 18 (15), then 0.
  EXPECT_EQ(perBox[0], 15);
  EXPECT_EQ(perBox[646], 15) << "box 647 in colour 18";
  EXPECT_EQ(perBox[647], 0) << "box 648: 18 became 0";
  EXPECT_EQ(perBox[970], 1) << "box 971: grew after box 970";
  EXPECT_EQ(perBox[969], 0);
}

TEST_F(PhasesAToD, DBoxesAreSPlus3WideAndSPlus1High) {
  // The first box of D: draws c, n, then m, then x, y, s.
  const std::uint32_t seed = FindSeed([](RandomSource& r) {
    const int c = Draw(r, 256);
    if (c < 1 || c > 255 || Draw(r, 22) < 1) return false;
    Draw(r, 7777);
    const int x = RoundToInt(r.Next() * 330 - 10), y = RoundToInt(r.Next() * 210 - 10);
    const int s = Draw(r, 22);
    return x >= 0 && x + s + 2 < 320 && y >= 0 && y + s < 200 && s >= 3;
  });
  RandomSource probe;
  probe.SetState(seed);
  const int c = Draw(probe, 256);
  Draw(probe, 22);
  probe.Next();
  const int x = RoundToInt(probe.Next() * 330 - 10), y = RoundToInt(probe.Next() * 210 - 10);
  const int s = Draw(probe, 22);
  RunPhaseFrom(Routine::PhaseD, seed, 0);  // stop at the first box's StepCheck
  int count = 0;
  for (int yy = 0; yy < 200; ++yy)
    for (int xx = 0; xx < 320; ++xx) count += screen().At(xx, yy) == c;
  EXPECT_EQ(count, (s + 3) * (s + 1));
  EXPECT_EQ(screen().At(x, y), c);
  EXPECT_EQ(screen().At(x + s + 2, y + s), c);
  EXPECT_EQ(screen().At(x + s + 3, y + s), 0);
  EXPECT_EQ(screen().At(x, y + s + 1), 0);
}

TEST_F(PhasesAToD, DStartColour256OnlyForTheFirstBoxAndTimerRunsAcrossRepetitions) {
  const std::uint32_t seed =
      FindSeed([](RandomSource& r) { return Draw(r, 256) == 256 && Draw(r, 22) >= 1; });
  std::vector<int> boxColours;
  Boot({}, 250);
  machine().random.SetState(seed);
  host().SetTimeSink([&boxColours](Machine& m) {
    // After each FillBox the current point is its second corner, lit in the box colour
    // when on screen.
    const Point p = m.screen.CurrentPoint();
    boxColours.push_back(p.x >= 0 && p.x < 320 && p.y >= 0 && p.y < 200 ? m.screen.At(p.x, p.y)
                                                                        : -1);
  });
  RunOnce(Routine::PhaseD);
  // With a delay of 0 time passes only for the mode change and then once per box.
  const std::vector<int> perBox(boxColours.begin() + 1, boxColours.end());
  ASSERT_GE(perBox.size(), 240u);
  // Box 1 in 256 (shown 0), boxes 2..112 in 0, boxes 113..224 in 1, 225 on in 2. A box
  // whose second corner is off the screen shows nothing there (-1).
  const auto visibleColours = [&](std::size_t from, std::size_t to) {
    std::set<int> seen;
    for (std::size_t i = from; i < to; ++i) {
      if (perBox[i] >= 0) seen.insert(perBox[i]);
    }
    return seen;
  };
  EXPECT_EQ(visibleColours(0, 112), std::set<int>{0});
  EXPECT_EQ(visibleColours(112, 224), std::set<int>{1});
  EXPECT_EQ(visibleColours(224, 240), std::set<int>{2});
}

}  // namespace
}  // namespace vurn
