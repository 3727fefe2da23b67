// Phases I to L on a simulated machine: how many steps each makes, where its lines and
// boxes fall and in which colours, and where L's chain of boxes starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/model/random_source.h"
#include "platform/model/screen.h"
#include "platform/services.h"
#include "seed_search.h"
#include "show_fixture.h"

namespace vurn {
namespace {

using testing::Draw;
using testing::FindSeed;
using testing::Key;
using testing::ShowFixture;

constexpr int kFill = 9;  // what stands on the screen before the phase starts

class PhasesItoL : public ShowFixture {
 protected:
  void Start(std::uint32_t state, std::optional<std::uint64_t> stopBefore = std::nullopt,
             int mode = kMode13h) {
    BootFilled(state, stopBefore, mode, kFill);
  }
};

// ---- Phase I ------------------------------------------------------------------------

struct BandCase {
  const char* name;
  int c;  // the start colour
  int n;
  std::uint64_t stopBefore;
  std::vector<std::pair<int, int>> rows;  // (first row, colour) runs, each up to the next
};

class IBand : public PhasesItoL, public ::testing::WithParamInterface<BandCase> {};

TEST_P(IBand, RowsAndColours) {
  const BandCase& c = GetParam();
  Start(FindSeed([&](RandomSource& r) { return Draw(r, 256) == c.c && Draw(r, 77) == c.n; }),
        c.stopBefore);
  EXPECT_EQ(RunOnce(Routine::PhaseI).how, Outcome::How::Stopped);
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    const int end = i + 1 < c.rows.size() ? c.rows[i + 1].first : 200;
    for (int y = c.rows[i].first; y < end; ++y) {
      EXPECT_EQ(RowColour(y), c.rows[i].second) << "row " << y;
    }
  }
}

const BandCase kBandCases[] = {
    // 21 steps and the lines of the 22nd: the coloured line at rows 0 to 21, the black
    // one not yet on the screen. The colour advances after steps 3, 7, 11, ...: 255 for
    // three lines, then 256 wraps to 0 before it is drawn.
    {"FromStart255",
     255,
     1,
     21,
     {{0, 255}, {3, 0}, {7, 1}, {11, 2}, {15, 3}, {19, 4}, {22, kFill}}},
    // Mid-cycle: a band of 22 rows (79 to 100) with black above it and the old picture
    // below.
    {"MidCycle",
     40,
     1,
     100,
     {{0, 0}, {79, 60}, {83, 61}, {87, 62}, {91, 63}, {95, 64}, {99, 65}, {101, kFill}}},
    // The black line has erased rows 0 to 199: the whole screen is black when the pause
    // begins, and stays so through it.
    {"PauseBegins", 40, 1, 222, {{0, 0}}},
    {"PauseEnds", 40, 2, 222 + 376, {{0, 0}}},
    // The second cycle starts at row 0 again with the colour where the first stopped
    // (55 advances: 10 + 55) and the 4-step rhythm goes on: the first cycle ended two
    // steps into a group of four, so the colour advances after the second cycle's first line.
    {"SecondCycle",
     10,
     2,
     222 + 377 + 21,
     {{0, 65}, {1, 66}, {5, 67}, {9, 68}, {13, 69}, {17, 70}, {21, 71}, {22, 0}}},
};
INSTANTIATE_TEST_SUITE_P(Phases, IBand, ::testing::ValuesIn(kBandCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Phases J and K: squares around the centre --------------------------------------

// Box k of J and K is the outline from (161 - k, 101 - k) to (159 + k, 99 + k): the ring
// of pixels at distance k - 1 from (160, 100), measured as the larger of the two axis
// distances.
int Ring(int x, int y) { return 1 + std::max(std::abs(x - 160), std::abs(y - 100)); }

constexpr int kDrawn = -2;  // the cycle's random colour

struct RingRun {
  int first, last;  // rings
  int colour;       // kDrawn or a colour number
};

struct SquareCase {
  const char* name;
  Routine phase;
  int steps;                   // stop after the boxes of this many steps are drawn
  std::vector<RingRun> rings;  // rings not listed keep the old picture
};

class JKSquares : public PhasesItoL, public ::testing::WithParamInterface<SquareCase> {};

TEST_P(JKSquares, RingsAfterSteps) {
  const SquareCase& c = GetParam();
  int colour = 0;
  Start(FindSeed([&](RandomSource& r) {
          if (Draw(r, 77) != 1) return false;
          colour = Draw(r, 256);
          return colour > 0 && colour < 256 && colour != kFill;  // visible and distinct
        }),
        c.steps - 1);
  RunOnce(c.phase);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      int want = kFill;
      for (const RingRun& run : c.rings) {
        if (Ring(x, y) >= run.first && Ring(x, y) <= run.last) {
          want = run.colour == kDrawn ? colour : run.colour;
        }
      }
      ASSERT_EQ(screen().At(x, y), want)
          << "(" << x << ", " << y << ") ring " << Ring(x, y) << " after " << c.steps << " steps";
    }
  }
}

const SquareCase kSquareCases[] = {
    // J: box 1 is the centre pixel; the boxes fill a square that reaches the last row
    // with box 100, the first row with 101, and column 0 only with box 161.
    {"J1", Routine::PhaseJ, 1, {{1, 1, kDrawn}}},
    {"J100", Routine::PhaseJ, 100, {{1, 100, kDrawn}}},
    {"J101", Routine::PhaseJ, 101, {{1, 101, kDrawn}}},
    {"J160", Routine::PhaseJ, 160, {{1, 160, kDrawn}}},
    {"J161", Routine::PhaseJ, 161, {{1, 161, kDrawn}}},
    {"J220", Routine::PhaseJ, 220, {{1, 220, kDrawn}}},
    // K, step 1: both boxes are drawn; the black one, its corners given in the wrong
    // order, is the 15x15 outline round the centre.
    {"K1", Routine::PhaseK, 1, {{1, 1, kDrawn}, {8, 8, 0}}},
    // Steps 1 to 4 black out rings 8 to 5 before they are drawn; steps 5 to 7 black out
    // rings 4 to 2 after.
    {"K7", Routine::PhaseK, 7, {{1, 1, kDrawn}, {2, 4, 0}, {5, 7, kDrawn}, {8, 8, 0}}},
    // Step 8 erases the centre pixel.
    {"K8", Routine::PhaseK, 8, {{1, 4, 0}, {5, 8, kDrawn}}},
    // From step 11 on, the boxes of the last 7 steps stand on black.
    {"K11", Routine::PhaseK, 11, {{1, 4, 0}, {5, 11, kDrawn}}},
    {"K20", Routine::PhaseK, 20, {{1, 13, 0}, {14, 20, kDrawn}}},
    {"K161", Routine::PhaseK, 161, {{1, 154, 0}, {155, 161, kDrawn}}},
    // At the end of the cycle the black boxes have covered the whole screen.
    {"K222", Routine::PhaseK, 222, {{1, 161, 0}}},
};
INSTANTIATE_TEST_SUITE_P(Phases, JKSquares, ::testing::ValuesIn(kSquareCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Each cycle draws a new colour over the old.
TEST_F(PhasesItoL, JSecondCycleCoversTheFirstInANewColour) {
  int c1 = 0, c2 = 0;
  Start(FindSeed([&](RandomSource& r) {
          if (Draw(r, 77) != 2) return false;
          c1 = Draw(r, 256);
          c2 = Draw(r, 256);
          return c1 > 0 && c1 < 256 && c2 > 0 && c2 < 256 && c1 != c2;
        }),
        220 + 49);
  RunOnce(Routine::PhaseJ);
  EXPECT_EQ(screen().At(160 - 49, 100), c2);  // box 50 of the second cycle
  EXPECT_EQ(screen().At(160 - 50, 100), c1);
  EXPECT_EQ(screen().At(0, 0), c1);
}

// ---- Phase L ------------------------------------------------------------------------

// L's draws for one run: n, then per box x, y, c.
struct Chain {
  int n = 0;
  std::vector<Point> corners;
  std::vector<int> colours;
};

// The first state that gives a chain of n boxes (with a colour c, when asked).
std::uint32_t StateForChain(int n, std::optional<int> c, Chain& chain) {
  return FindSeed([&](RandomSource& r) {
    chain = Chain{};
    chain.n = Draw(r, 7777);
    if (chain.n != n) return false;
    for (int i = 0; i < n; ++i) {
      const float x = r.Next() * 640;
      const float y = r.Next() * 480;
      chain.corners.push_back({RoundToWide(x), RoundToWide(y)});
      chain.colours.push_back(Draw(r, 16));
    }
    return !c || chain.colours.front() == *c;
  });
}

// What the chain looks like, drawn by hand on a screen of the same mode from `from`.
void DrawChain(Screen& s, Point from, const Chain& chain) {
  for (int i = 0; i < chain.n; ++i) {
    s.DrawBox(from, chain.corners[i], chain.colours[i]);
    from = chain.corners[i];
  }
}

enum class Before {
  Mode13h,        // a mode-13h phase ran before: the switch centres the current point
  LineInMode12h,  // mode 12h already set, the last drawing a line ending at (17, 33)
};

struct ChainCase {
  const char* name;
  Before before;
  int n;
  std::optional<int> c;  // the first box's colour, when the case needs one
};

class LChain : public PhasesItoL, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(LChain, BoxesStartAtTheCurrentPoint) {
  const ChainCase& c = GetParam();
  Chain chain;
  const std::uint32_t state = StateForChain(c.n, c.c, chain);
  Boot();
  Screen expected;
  expected.SetMode(ScreenMode::Vga12h);
  Point from{320, 240};
  if (c.before == Before::Mode13h) {
    SetScreenMode(kMode13h);
    FillBox(0, 0, 319, 199, kFill);
  } else {
    SetScreenMode(kMode12h);
    DrawLine(0, 0, 17, 33, 2);
    expected.DrawLine({0, 0}, {17, 33}, 2);
    from = {17, 33};
  }
  machine().random.SetState(state);
  EXPECT_EQ(RunOnce(Routine::PhaseL).how, Outcome::How::Returned);
  DrawChain(expected, from, chain);
  EXPECT_EQ(screen().Mode(), ScreenMode::Vga12h);
  EXPECT_TRUE(screen().Pixels() == expected.Pixels());
  EXPECT_EQ(screen().CurrentPoint(), chain.corners.back());
  EXPECT_EQ(machine().polls, static_cast<std::uint64_t>(c.n));
  if (c.c == 16) { EXPECT_EQ(screen().At(from.x, from.y), 15); }
}

const ChainCase kChainCases[] = {
    // After a change of mode the chain starts at the centre, (320, 240).
    {"AfterModeChange", Before::Mode13h, 1, std::nullopt},
    {"ThreeBoxesAfterModeChange", Before::Mode13h, 3, std::nullopt},
    // Colour 16 goes to the display as it is, which shows it as 15.
    {"Colour16", Before::Mode13h, 1, 16},
    // With mode 12h already set, it starts where the last drawing ended.
    {"FromTheLastLine", Before::LineInMode12h, 2, std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Phases, LChain, ::testing::ValuesIn(kChainCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Held, L starts over with fresh draws, and its chain goes on from the last corner.
TEST_F(PhasesItoL, LHeldGoesOnFromTheLastCorner) {
  Chain first, second;
  const std::uint32_t firstState = StateForChain(2, std::nullopt, first);
  const std::uint32_t secondState = StateForChain(1, std::nullopt, second);
  SetScreenMode(kMode13h);
  trace.clear();
  shared.holdPhase = 1;
  machine().random.SetState(firstState);
  const auto out = RunOnce(Routine::PhaseL);
  EXPECT_EQ(out.next, Routine::PhaseL);
  machine().random.SetState(secondState);
  EXPECT_EQ(RunOnce(Routine::PhaseL).next, Routine::PhaseL);

  Screen expected;
  expected.SetMode(ScreenMode::Vga12h);
  DrawChain(expected, {320, 240}, first);
  DrawChain(expected, first.corners.back(), second);
  EXPECT_TRUE(screen().Pixels() == expected.Pixels());
  EXPECT_EQ(EventsStartingWith("mode"), std::vector<std::string>{"mode 12"});
}

}  // namespace
}  // namespace vurn
