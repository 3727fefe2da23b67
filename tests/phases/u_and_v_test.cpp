#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "control/shared_state.h"
#include "platform/model/cost_model.h"
#include "platform/model/random_source.h"
#include "platform/services.h"
#include "seed_search.h"
#include "show_fixture.h"

namespace vurn {
namespace {

using int16 = std::int16_t;
using testing::FindSeed;
using testing::ShowFixture;

constexpr std::uint32_t kStates = 1u << 24;

int CountNonBlack(const Screen& s) {
  int n = 0;
  for (const auto p : s.Pixels()) n += p != 0;
  return n;
}

// ---- Phase U ----------------------------------------------------------------------------

// What the start of U draws for its first burst: the burst count, then the colour, then
// (after the reseed from the clock) row, column and length.
struct UDraws {
  int16 m, c, y, x, n;
};

// A start state and a whole-second time of day (for the reseed) under which U's first
// burst is drawn as `want` asks. Searched, so the tests say what they need, not a number.
struct UStart {
  std::uint32_t state;
  double clock;
};

std::optional<UStart> FindUStart(int16 wantM, const std::function<bool(const UDraws&)>& want) {
  for (std::uint32_t s = 0; s < kStates; ++s) {
    RandomSource r;
    r.SetState(s);
    UDraws d{};
    d.m = RoundToInt(r.Next() * 777);
    if (d.m != wantM) continue;
    d.c = RoundToInt(r.Next() * 256);
    for (int t = 0; t < 64; ++t) {
      RandomSource after = r;
      after.Reseed(static_cast<float>(t));
      d.y = RoundToInt(after.Next() * 200);
      d.x = RoundToInt(after.Next() * 320);
      d.n = RoundToInt(after.Next() * 27);
      if (want(d)) return UStart{s, static_cast<double>(t)};
    }
  }
  return std::nullopt;
}

class PhaseUTest : public ShowFixture {
 protected:
  // Boots at the start's time of day with mode 13h already set (so the mode costs no
  // time), sets the start state and returns the draws of the first burst.
  UDraws Start(int16 wantM, const std::function<bool(const UDraws&)>& want,
               std::optional<std::uint64_t> polls = std::nullopt) {
    const auto found = FindUStart(wantM, want);
    EXPECT_TRUE(found.has_value()) << "no start state gives the burst this test needs";
    if (!found) return {};
    Boot({}, polls, std::nullopt, found->clock);
    SetScreenMode(kMode13h);
    machine().random.SetState(found->state);
    RandomSource r = machine().random;
    UDraws d{};
    d.m = RoundToInt(r.Next() * 777);
    d.c = RoundToInt(r.Next() * 256);
    r.Reseed(ClockSeconds());
    d.y = RoundToInt(r.Next() * 200);
    d.x = RoundToInt(r.Next() * 320);
    d.n = RoundToInt(r.Next() * 27);
    return d;
  }

  ShowTime Elapsed(ShowTime since) { return machine().clock.Now() - since; }
};

// The 27 waits after a burst double the delay in 16 bits: once the double passes 32767 it
// wraps negative and the waits run nothing. A burst of n = 0 shows them alone.
struct ClosingCase {
  const char* name;
  int16 delay;
  int passesPerWait;
};

class PhaseUClosingWaits : public PhaseUTest, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(PhaseUClosingWaits, EmptyBurstStillWaitsStepsAndSleeps) {
  const ClosingCase& k = GetParam();
  Start(1, [](const UDraws& d) { return d.n == 0; });
  shared.delayCount = k.delay;
  const ShowTime before = machine().clock.Now();
  const auto out = RunOnce(Routine::PhaseU);
  EXPECT_EQ(out.how, Outcome::How::Returned);
  EXPECT_EQ(out.next, Routine::Scheduler);
  // The burst's closing StepCheck and the phase's final one.
  EXPECT_EQ(machine().polls, 2u);
  EXPECT_EQ(CountNonBlack(screen()), 0) << "a burst of no steps draws nothing";
  const ShowTime pacing = 2 * static_cast<ShowTime>(k.delay) * cost::kBusyPass;
  const ShowTime sleeps = 2 * cost::Ticks(18);
  EXPECT_EQ(Elapsed(before) - pacing - sleeps, 27 * k.passesPerWait * cost::kBusyPass);
}

const ClosingCase kClosingCases[] = {
    {"NoDelay", 0, 0},
    {"Default3000", 3000, 6000},
    {"LargestDoubleThatFits", 16383, 32766},
    {"DoubleWrapsToMinimum", 16384, 0},
    {"DoubleWrapsAtTheTop", 32767, 0},
};

INSTANTIATE_TEST_SUITE_P(Delays, PhaseUClosingWaits, ::testing::ValuesIn(kClosingCases),
                         [](const auto& p) { return std::string(p.param.name); });

// After every step, round(delayCount / 10) waits of 77 passes, rounded ties to even on
// reals: 25 gives 2 and 35 gives 4, where whole-number division would give 2 and 3.
struct StepWaitCase {
  const char* name;
  int16 delay;
  int r;
};

class PhaseUStepWaits : public PhaseUTest, public ::testing::WithParamInterface<StepWaitCase> {};

TEST_P(PhaseUStepWaits, RoundedTenthOfTheDelay) {
  const StepWaitCase& k = GetParam();
  const auto want = [](const UDraws& d) { return d.n == 5; };
  // The same burst without any delay, for the time everything but the waits takes.
  Start(1, want);
  ShowTime before = machine().clock.Now();
  RunOnce(Routine::PhaseU);
  const ShowTime withoutDelay = Elapsed(before);

  const UDraws d = Start(1, want);
  shared.delayCount = k.delay;
  before = machine().clock.Now();
  RunOnce(Routine::PhaseU);
  const ShowTime extra = Elapsed(before) - withoutDelay;

  const ShowTime delay = k.delay;
  // Per step two pacing delays and r waits of 77; per burst 27 doubled waits and one
  // pacing delay; then the phase's last pacing delay.
  const ShowTime passes = d.n * (2 * delay + 77 * k.r) + 27 * 2 * delay + delay + delay;
  EXPECT_EQ(extra, passes * cost::kBusyPass);
}

const StepWaitCase kStepWaitCases[] = {
    {"HalfRoundsToZero", 5, 0},        {"OneAndAHalfRoundsUp", 15, 2},
    {"TwoAndAHalfRoundsDown", 25, 2},  {"ThreeAndAHalfRoundsUp", 35, 4},
    {"FourAndAHalfRoundsDown", 45, 4}, {"Default3000", 3000, 300},
};

INSTANTIATE_TEST_SUITE_P(Delays, PhaseUStepWaits, ::testing::ValuesIn(kStepWaitCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A burst that starts at x = 0: the test x < 1 (not x < 0) flips dx on every step, so
// the bar swings between columns 0 and -1, and every second step blacks out column 0.
struct SwingCase {
  const char* name;
  int steps;
  bool column0Lit;
};

class PhaseUSwing : public PhaseUTest, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(PhaseUSwing, BarAtColumnZeroAlternates) {
  const SwingCase& k = GetParam();
  // Stop just after the vertical lines of step `steps` (before its second StepCheck).
  const UDraws d = Start(
      1, [](const UDraws& u) { return u.x == 0 && u.n >= 4 && u.c % 256 != 0; },
      static_cast<std::uint64_t>(2 * k.steps - 1));
  ASSERT_EQ(RunOnce(Routine::PhaseU).how, Outcome::How::Stopped);
  // A row the horizontal bar of these first steps never reaches.
  const int row = d.y < 100 ? 199 : 0;
  const std::uint8_t c = screen().Reduce(d.c);
  EXPECT_EQ(screen().At(0, row), k.column0Lit ? c : 0);
  EXPECT_EQ(screen().At(1, row), c) << "lit by the first step and never blacked out";
  EXPECT_EQ(screen().At(2, row), 0) << "the bar never gets past column 1";
}

const SwingCase kSwingCases[] = {
    {"FirstStep", 1, true},
    {"SecondStepBlacksColumn0", 2, false},
    {"ThirdStep", 3, true},
    {"FourthStep", 4, false},
};

INSTANTIATE_TEST_SUITE_P(Steps, PhaseUSwing, ::testing::ValuesIn(kSwingCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The colour timer: the colour changes once, after the 23rd step of a burst, and 256
// wraps to 0 (not on to 257, which would show as colour 1).
struct TimerCase {
  const char* name;
  int16 c;
  int step;
  std::uint8_t expected;
};

class PhaseUColourTimer : public PhaseUTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(PhaseUColourTimer, ChangesAfterStep23) {
  const TimerCase& k = GetParam();
  const int16 wantC = k.c;
  // Stop after the horizontal lines of `step` (before its first StepCheck); the bar
  // moves straight down and stays clear of column 319.
  const UDraws d = Start(
      1, [&](const UDraws& u) { return u.c == wantC && u.n >= 24 && u.y <= 170 && u.x < 290; },
      static_cast<std::uint64_t>(2 * (k.step - 1)));
  ASSERT_EQ(RunOnce(Routine::PhaseU).how, Outcome::How::Stopped);
  const int row = d.y + k.step - 1;
  EXPECT_EQ(screen().At(319, row), k.expected);
  EXPECT_EQ(screen().At(319, row + 1), k.expected);
  EXPECT_EQ(screen().At(319, row - 1), 0) << "the row the bar left is blacked out";
}

const TimerCase kTimerCases[] = {
    {"Step23KeepsColour", 100, 23, 100}, {"Step24NextColour", 100, 24, 101},
    {"From256Step23", 256, 23, 0},       {"From256WrapsToZero", 256, 24, 0},
    {"From255GrowsTo256", 255, 24, 0},   {"From254", 254, 24, 255},
};

INSTANTIATE_TEST_SUITE_P(Colours, PhaseUColourTimer, ::testing::ValuesIn(kTimerCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- Phase V ----------------------------------------------------------------------------

// A start state under which V runs one double sweep from start colour `c`.
std::uint32_t FindVStart(int16 c) {
  return FindSeed([c](RandomSource& r) {
    return RoundToInt(r.Next() * 77) == 1 && RoundToInt(r.Next() * 256) == c;
  });
}

// The two columns of V's picture (left half, right half), worked out from plain lists:
// which rows each sweep paints, in what order, and on which steps the colour climbs.
// Built from those lists, not by stepping through the phase's loop.
struct VColumns {
  std::vector<std::uint8_t> left = std::vector<std::uint8_t>(200, 0);
  std::vector<std::uint8_t> right = std::vector<std::uint8_t>(200, 0);
};

VColumns ExpectedV(int c, bool bothSweeps) {
  const auto skippedFirst = [](int row) { return row % 8 == 0 && row >= 8 && row <= 192; };
  const auto skippedSecond = [](int row) { return row % 8 == 7 && row <= 191; };
  std::vector<int> left1, right1, left2, right2;
  for (int row = 0; row <= 199; ++row)
    if (!skippedFirst(row)) left1.push_back(row);
  for (int row = 200; row >= 1; --row)
    if (!skippedFirst(row)) right1.push_back(row);
  for (int row = 198; row >= 1; --row)
    if (!skippedSecond(row)) left2.push_back(row);
  for (int row = 0; row <= 197; ++row)
    if (!skippedSecond(row)) right2.push_back(row);
  EXPECT_EQ(left1.size(), 176u);
  EXPECT_EQ(right1.size(), 176u);
  EXPECT_EQ(left2.size(), 174u);
  EXPECT_EQ(right2.size(), 174u);

  VColumns out;
  const auto paint = [&out](int leftRow, int rightRow, int colour) {
    out.left[static_cast<std::size_t>(leftRow)] = static_cast<std::uint8_t>(colour & 0xFF);
    if (rightRow < 200)
      out.right[static_cast<std::size_t>(rightRow)] =
          static_cast<std::uint8_t>((colour + 2) & 0xFF);
  };
  int colour = c;
  // First sweep: the colour climbs on steps 8, 15, 22, ...; 256 continues at 17.
  for (int step = 1; step <= 176; ++step) {
    paint(left1[step - 1], right1[step - 1], colour);
    if (step >= 8 && (step - 8) % 7 == 0) ++colour;
    if (colour == 256) colour = 17;
  }
  if (!bothSweeps) return out;
  // Second sweep: on steps 7, 14, 21, ...; 256 continues at 0.
  for (int step = 1; step <= 174; ++step) {
    paint(left2[step - 1], right2[step - 1], colour);
    if (step % 7 == 0) ++colour;
    if (colour == 256) colour = 0;
  }
  return out;
}

struct SweepCase {
  const char* name;
  int16 c;
  bool bothSweeps;
};

class PhaseVSweeps : public ShowFixture, public ::testing::WithParamInterface<SweepCase> {};

TEST_P(PhaseVSweeps, RowsAndColoursOfEachSweep) {
  const SweepCase& k = GetParam();
  // The first sweep is 176 steps of two StepChecks: stop right after its last line.
  Boot({}, k.bothSweeps ? std::nullopt : std::optional<std::uint64_t>(351));
  machine().random.SetState(FindVStart(k.c));
  const auto out = RunOnce(Routine::PhaseV);
  if (k.bothSweeps) {
    EXPECT_EQ(out.how, Outcome::How::Returned);
    EXPECT_EQ(machine().polls, 2u * (176 + 174));
  } else {
    EXPECT_EQ(out.how, Outcome::How::Stopped);
  }
  const VColumns want = ExpectedV(k.c, k.bothSweeps);
  for (int row = 0; row < 200; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(screen().At(0, row), 0) << "the left line starts at column 1";
    EXPECT_EQ(screen().At(1, row), want.left[static_cast<std::size_t>(row)]);
    EXPECT_EQ(screen().At(160, row), want.left[static_cast<std::size_t>(row)]);
    EXPECT_EQ(screen().At(161, row), want.right[static_cast<std::size_t>(row)]);
    EXPECT_EQ(screen().At(319, row), want.right[static_cast<std::size_t>(row)]);
  }
}

const SweepCase kSweepCases[] = {
    {"FirstSweep", 5, false},
    {"BothSweeps", 5, true},
    // 256 is drawn on the first step only (left 256, right 258), then 17.
    {"From256FirstSweep", 256, false},
    {"From256BothSweeps", 256, true},
    {"ReachesWrapInFirstSweep", 240, false},
    {"ReachesWrapInSecondSweep", 220, true},
};

INSTANTIATE_TEST_SUITE_P(Colours, PhaseVSweeps, ::testing::ValuesIn(kSweepCases),
                         [](const auto& p) { return std::string(p.param.name); });

class PhaseVTest : public ShowFixture {};

TEST_F(PhaseVTest, KeyInFirstStepCheckLeavesRightLineUndrawn) {
  // Poll 3 is the first StepCheck of step 2: its left line (row 1) is drawn, its right
  // line (row 199) never is.
  Boot({testing::Key("@3:w")});
  machine().random.SetState(FindVStart(40));
  const auto out = RunOnce(Routine::PhaseV);
  EXPECT_EQ(out.how, Outcome::How::Transferred);
  EXPECT_EQ(out.next, Routine::PhaseW);
  EXPECT_EQ(shared.holdPhase, 1);
  EXPECT_EQ(machine().polls, 3u);
  EXPECT_EQ(screen().At(80, 1), 40);
  EXPECT_EQ(screen().At(240, 199), 0);
}

}  // namespace
}  // namespace vurn
