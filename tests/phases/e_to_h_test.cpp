// Phases E to H on a simulated machine: how many steps each makes, on which rows and
// columns its lines fall and in which colours, and what it leaves of the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/model/cost_model.h"
#include "platform/model/random_source.h"
#include "platform/services.h"
#include "seed_search.h"
#include "show_fixture.h"

namespace vurn {
namespace {

using testing::Draw;
using testing::FindSeed;
using testing::Key;
using testing::ShowFixture;

constexpr int kFill = 9;    // what stands on the screen before the phase starts
constexpr int kMixed = -1;  // RowColour and ColumnColour of one not all of one colour

class PhasesEtoH : public ShowFixture {
 protected:
  // All four draw in mode 13h.
  void Start(std::uint32_t state, std::optional<std::uint64_t> stopBefore = std::nullopt) {
    BootFilled(state, stopBefore, kMode13h, kFill);
  }
};

// ---- Phase E ------------------------------------------------------------------------

// Where E has got to after some steps: columns 0..split in one colour, the rest in another.
// The second sweep starts at column 0 again, in the next colour, over the first.
TEST_F(PhasesEtoH, ESweepsColumnsOverThePictureAndStartsAgainAtColumnZero) {
  const std::uint32_t state =
      FindSeed([](RandomSource& r) { return Draw(r, 256) == 40 && Draw(r, 77) == 2; });
  struct Case {
    std::uint64_t stopBefore;  // the line before the stopped poll is drawn too
    int split;
    int left, right;
  };
  for (const Case c : {Case{100, 100, 40, kFill},  // first sweep, over the old picture
                       Case{554, 319, 40, 40},     // the off-screen steps change nothing
                       Case{555 + 100, 100, 41, 40}}) {
    Start(state, c.stopBefore);
    EXPECT_EQ(RunOnce(Routine::PhaseE).how, Outcome::How::Stopped);
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(ColumnColour(x), x <= c.split ? c.left : c.right)
          << "column " << x << " stopped before poll " << c.stopBefore + 1;
    }
  }
}

// ---- Phase F ------------------------------------------------------------------------

struct StripeCase {
  const char* name;
  int c;                                  // the start colour
  std::uint64_t polls;                    // where to stop
  std::vector<std::pair<int, int>> rows;  // (row, its colour from column 1 on)
};

class FStripes : public PhasesEtoH, public ::testing::WithParamInterface<StripeCase> {};

TEST_P(FStripes, RowsAndColours) {
  const StripeCase& c = GetParam();
  Start(FindSeed([&](RandomSource& r) { return Draw(r, 256) == c.c && Draw(r, 77) == 1; }),
        c.polls);
  RunOnce(Routine::PhaseF);
  for (const auto& [y, colour] : c.rows) EXPECT_EQ(RowColour(y, 1), colour) << "row " << y;
  // Column 0 is never drawn: F cleared the screen, so it is black.
  for (int y = 0; y < 200; ++y) ASSERT_EQ(screen().At(0, y), 0) << "row " << y;
}

// After the downward sweep (176 lines, two polls each): the first stripe has rows 0 to 7,
// the others 7 rows each with one row left out (black, the screen was cleared) before them.
constexpr std::uint64_t kDownward = 2 * 176;

const StripeCase kStripeCases[] = {
    {"Down",
     10,
     kDownward,
     {{0, 10},
      {7, 10},
      {8, 0},
      {9, 11},
      {15, 11},
      {16, 0},
      {17, 12},
      {192, 0},
      {193, 34},
      {199, 34}}},
    // The stripe after one in colour 255 has colour 17, not 0: on the way down 256
    // continues at 17.
    {"DownPast255",
     250,
     kDownward,
     {{0, 250}, {41, 255}, {47, 255}, {48, 0}, {49, 17}, {55, 17}, {57, 18}, {199, 35}}},
    // A start colour of 256 (black in mode 13h) is used for row 0 only; the rest of the
    // first stripe already has colour 17.
    {"DownFrom256", 256, kDownward, {{0, 0}, {1, 17}, {7, 17}, {8, 0}, {9, 18}, {199, 41}}},
    // The whole repetition: the upward stripes (rows 200..194, 192..186, ... 8..2) cover
    // the downward gaps and leave new ones one row lower (193, 185, ... 9, 1), and on the
    // way up 256 wraps to 0, not 17. The downward sweep used 229..253 and left 254.
    {"UpPast255",
     229,
     702,
     {{0, 229},
      {1, 229},
      {2, 22},
      {8, 22},
      {9, 230},
      {10, 21},
      {176, 1},
      {178, 0},
      {184, 0},
      {185, 252},
      {186, 255},
      {192, 255},
      {193, 253},
      {194, 254},
      {199, 254}}},
};
INSTANTIATE_TEST_SUITE_P(Phases, FStripes, ::testing::ValuesIn(kStripeCases),
                         [](const auto& p) { return std::string(p.param.name); });

// F clears the screen even though mode 13h is already set.
TEST_F(PhasesEtoH, FStartsOnAClearedScreen) {
  Start(FindSeed([](RandomSource& r) { return Draw(r, 256) == 5 && Draw(r, 77) == 1; }), 0);
  RunOnce(Routine::PhaseF);
  EXPECT_EQ(RowColour(0, 1), 5);
  EXPECT_EQ(RowColour(1, 1), 0);
  EXPECT_EQ(RowColour(199), 0);
}

// ---- Phase G ------------------------------------------------------------------------

struct CurtainCase {
  const char* name;
  int c;
  std::uint64_t stopBefore;  // nothing: the whole repetition
  std::vector<std::pair<int, int>> rows;
};

class GCurtains : public PhasesEtoH, public ::testing::WithParamInterface<CurtainCase> {};

TEST_P(GCurtains, RowsAndColours) {
  const CurtainCase& c = GetParam();
  Start(FindSeed([&](RandomSource& r) { return Draw(r, 77) == 1 && Draw(r, 256) == c.c; }),
        c.stopBefore ? std::optional<std::uint64_t>(c.stopBefore) : std::nullopt);
  RunOnce(Routine::PhaseG);
  for (const auto& [y, colour] : c.rows) EXPECT_EQ(RowColour(y), colour) << "row " << y;
}

const CurtainCase kCurtainCases[] = {
    // The colour changes once, on the first upward step (row 200, below the screen), so
    // the second upward line (row 199) is the first in the new colour.
    {"DownDone", 100, 200, {{0, 100}, {198, 100}, {199, 100}}},
    {"FirstVisibleUpLine", 100, 201, {{0, 100}, {198, 100}, {199, 101}}},
    // Row 0 keeps the downward colour.
    {"Whole", 100, 0, {{0, 100}, {1, 101}, {199, 101}}},
    {"From255", 255, 0, {{0, 255}, {1, 0}, {199, 0}}},
    // 256 draws row 0 (black), becomes 0 for the rest of the way down and 1 on the way up.
    {"From256", 256, 0, {{0, 0}, {1, 1}, {199, 1}}},
    {"From256DownDone", 256, 200, {{0, 0}, {1, 0}, {199, 0}}},
};
INSTANTIATE_TEST_SUITE_P(Phases, GCurtains, ::testing::ValuesIn(kCurtainCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Phase H ------------------------------------------------------------------------

struct SweepCase {
  const char* name;
  int b;
  int y0;               // the start row
  std::uint64_t polls;  // two per line
  // (row, colour as an offset from the start colour); kLeft: left as it was.
  std::vector<std::pair<int, int>> rows;
};
constexpr int kLeft = 1000;

class HSweeps : public PhasesEtoH, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(HSweeps, OneSweep) {
  const SweepCase& c = GetParam();
  int c0 = 0;
  Start(FindSeed([&](RandomSource& r) {
    if (Draw(r, 17) != c.b || Draw(r, 77) != 1 || Draw(r, 10, -10) != c.y0) return false;
    c0 = Draw(r, 256);
    // Above kFill, so a stripe never looks like a row left alone, and far enough below
    // 256 that no case here reaches the wrap.
    return c0 > kFill && c0 <= 150;
  }));
  const auto out = RunOnce(Routine::PhaseH);
  EXPECT_EQ(out.how, Outcome::How::Returned);
  EXPECT_EQ(machine().polls, c.polls);
  for (const auto& [y, dc] : c.rows) {
    EXPECT_EQ(RowColour(y), dc == kLeft ? kFill : c0 + dc) << "row " << y << ", c " << c0;
  }
}

const SweepCase kSweepCases[] = {
    // b = 0: the colour changes after every line from the second one on, and every other
    // row is left as it was. Rows 0, 1, 3, 5, ... 199: 101 lines.
    {"B0",
     0,
     0,
     2 * 101,
     {{0, 0}, {1, 0}, {2, kLeft}, {3, 1}, {4, kLeft}, {5, 2}, {198, kLeft}, {199, 99}}},
    // b = 17: stripes of 18 lines, the first one 19. A start row of -10 puts the first
    // ten lines above the screen: rows -10 to 8, then 10 to 27, 29 to 46, ... 181 to 198,
    // and 200 below the screen; 11 of the 211 rows from -10 to 200 are left out.
    {"B17FromAbove",
     17,
     -10,
     2 * 200,
     {{0, 0}, {8, 0}, {9, kLeft}, {10, 1}, {27, 1}, {28, kLeft}, {29, 2}, {198, 10}, {199, kLeft}}},
    // b = 5 from row -4: stripes of 7 (rows -4 to 2), then 6 (4 to 9, 11 to 16, ...).
    {"B5",
     5,
     -4,
     2 * (205 - 29),
     {{0, 0}, {2, 0}, {3, kLeft}, {4, 1}, {9, 1}, {10, kLeft}, {11, 2}, {198, 28}, {199, kLeft}}},
};
INSTANTIATE_TEST_SUITE_P(Phases, HSweeps, ::testing::ValuesIn(kSweepCases),
                         [](const auto& p) { return std::string(p.param.name); });

// On the way to 256 the colour continues at 17, not 0.
TEST_F(PhasesEtoH, HColourAfter255Is17) {
  int y0 = 0;
  Start(FindSeed([&](RandomSource& r) {
    if (Draw(r, 17) != 0 || Draw(r, 77) != 1) return false;
    y0 = Draw(r, 10, -10);
    return y0 >= -5 && Draw(r, 256) == 253;
  }));
  RunOnce(Routine::PhaseH);
  // b = 0: lines on the start row and the next, then on every other row.
  EXPECT_EQ(RowColour(y0 + 5), 255);
  EXPECT_EQ(RowColour(y0 + 6), kFill);
  EXPECT_EQ(RowColour(y0 + 7), 17);
  EXPECT_EQ(RowColour(y0 + 9), 18);
}

// A one-second pause (18 ticks) follows every sweep, the last one included; a run without
// sweeps has none. The lines of a sweep take well under a tick at a delay of 0.
TEST_F(PhasesEtoH, HPausesOneSecondAfterEverySweep) {
  for (const int n : {0, 1, 2}) {
    Start(FindSeed([&](RandomSource& r) { return Draw(r, 17) >= 0 && Draw(r, 77) == n; }));
    const ShowTime before = machine().clock.Now();
    RunOnce(Routine::PhaseH);
    const ShowTime took = machine().clock.Now() - before;
    EXPECT_GE(took, n * cost::Ticks(18)) << n;
    EXPECT_LT(took, n * cost::Ticks(19) + cost::Ticks(1) / 2) << n;
  }
}

}  // namespace
}  // namespace vurn
