#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "control/scheduler.h"
#include "control/shared_state.h"
#include "control/step_check.h"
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

// W and X draw the colour first, then their count.
std::uint32_t FindColourAndCount(int16 c, float countScale,
                                 const std::function<bool(int16)>& wantCount) {
  return FindSeed([&](RandomSource& r) {
    if (RoundToInt(r.Next() * 256) != c) return false;
    return wantCount(RoundToInt(r.Next() * countScale));
  });
}

// ---- The letter keys and the scheduler --------------------------------------------------

class LettersUToY : public ShowFixture {};

TEST_F(LettersUToY, SchedulerDrawsUToXButNeverY) {
  std::map<Routine, int> seen;
  for (int i = 0; i < 5000; ++i) ++seen[PickRandomPhase()];
  for (const Routine r : {Routine::PhaseU, Routine::PhaseV, Routine::PhaseW, Routine::PhaseX})
    EXPECT_GT(seen[r], 100) << PhaseLetter(r);
  EXPECT_EQ(seen.count(Routine::PhaseY), 0u);
}

// ---- Phase W ----------------------------------------------------------------------------

struct Probe {
  int x, y;
  std::uint8_t colour;
};

// W over a picture of colour 9, stopped after `polls` StepChecks (522 per pass: a fill of
// 201 lines and a wipe of 321).
struct WCase {
  const char* name;
  int16 c;
  std::uint64_t polls;
  std::vector<Probe> probes;
};

class PhaseWPicture : public ShowFixture, public ::testing::WithParamInterface<WCase> {};

TEST_P(PhaseWPicture, FillWipeAndColours) {
  const WCase& k = GetParam();
  Boot({}, k.polls);
  SetScreenMode(kMode13h);
  FillBox(0, 0, 319, 199, 9);
  machine().random.SetState(FindColourAndCount(k.c, 222, [](int16 n) { return n >= 3; }));
  EXPECT_EQ(RunOnce(Routine::PhaseW).how, Outcome::How::Stopped);
  for (const Probe& p : k.probes) {
    EXPECT_EQ(screen().At(p.x, p.y), p.colour) << "at (" << p.x << ", " << p.y << ")";
  }
}

// Stopped after N polls, the lines of N + 1 steps are drawn.
const WCase kWCases[] = {
    // No clearing in W: the rows below the fill still show the old picture.
    {"FillsOverThePicture", 5, 100, {{0, 0, 5}, {319, 100, 5}, {0, 101, 9}, {319, 199, 9}}},
    {"WipeGoesColumnByColumn", 5, 201 + 160, {{160, 50, 0}, {161, 50, 5}, {319, 199, 5}}},
    // A whole pass ends black; the next pass draws in the next colour.
    {"NextPassNextColour", 5, 522, {{0, 0, 6}, {1, 1, 0}, {160, 100, 0}, {319, 199, 0}}},
    // 256 lasts a whole fill (shown black over the old picture), 257 only the first row
    // of the next, which then goes on in 0; the pass after that uses 1.
    {"From256FirstPassBlack", 256, 200, {{0, 0, 0}, {160, 100, 0}, {319, 199, 0}}},
    {"From256SecondPassRow0Is257",
     256,
     522 + 200,
     {{0, 0, 1}, {319, 0, 1}, {0, 1, 0}, {319, 199, 0}}},
    {"From256ThirdPassColour1", 256, 2 * 522 + 200, {{0, 0, 1}, {0, 1, 1}, {319, 199, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Passes, PhaseWPicture, ::testing::ValuesIn(kWCases),
                         [](const auto& p) { return std::string(p.param.name); });

class PhaseWTest : public ShowFixture {};

// A key during the pause after a pass ends it at once; the next StepCheck acts on it.
TEST_F(PhaseWTest, KeyEndsThePauseAndCountsAtTheNextStep) {
  const std::uint32_t state = FindColourAndCount(5, 222, [](int16 n) { return n >= 2; });
  // Where the pause begins: right after the 522nd StepCheck (no delay, so it costs none).
  Boot({}, 521);
  machine().random.SetState(state);
  RunOnce(Routine::PhaseW);
  const ShowTime pauseStarts = machine().clock.Now();

  sim::ScriptedKey key;
  key.time = pauseStarts + cost::kNanosPerSecond / 4;
  key.text = sim::ScriptedText("x");
  Boot({key});
  machine().random.SetState(state);
  const auto out = RunOnce(Routine::PhaseW);
  EXPECT_EQ(out.how, Outcome::How::Transferred);
  EXPECT_EQ(out.next, Routine::PhaseX);
  EXPECT_EQ(machine().polls, 523u) << "read by the first StepCheck after the pause";
  // A quarter second, one line and the three key tones: far short of the 18 ticks.
  EXPECT_LT(machine().clock.Now() - pauseStarts, cost::Ticks(9));
  EXPECT_EQ(screen().At(0, 0), 6) << "the next pass drew its first row";
}

// ---- Phase X ----------------------------------------------------------------------------

// A point of each bar that no other bar crosses, and how far its colour is from c.
struct BarPoint {
  int x, y, offset;
};
const BarPoint kBarPoints[] = {
    {100, 20, 2}, {100, 60, 4},  {100, 100, 6}, {100, 140, 8}, {100, 180, 10},
    {80, 40, 12}, {120, 40, 13}, {160, 40, 15}, {200, 40, 17}, {240, 40, 19},
};

// The colour of sweep `sweep`: c grows by one per sweep and wraps at 246, not 256.
struct XCase {
  const char* name;
  int16 c;
  int sweep;
  int colourOfSweep;
};

class PhaseXColours : public ShowFixture, public ::testing::WithParamInterface<XCase> {};

TEST_P(PhaseXColours, TenBarsPerStep) {
  const XCase& k = GetParam();
  const int sweeps = k.sweep;
  // Stop just after the bars of the last step of that sweep (180 steps per sweep).
  Boot({}, static_cast<std::uint64_t>(180 * sweeps - 1));
  machine().random.SetState(FindColourAndCount(k.c, 77, [&](int16 n) { return n >= sweeps; }));
  EXPECT_EQ(RunOnce(Routine::PhaseX).how, Outcome::How::Stopped);
  for (const BarPoint& b : kBarPoints) {
    EXPECT_EQ(screen().At(b.x, b.y), (k.colourOfSweep + b.offset) & 0xFF)
        << "at (" << b.x << ", " << b.y << "), c + " << b.offset;
  }
}

const XCase kXCases[] = {
    {"FirstSweep", 10, 1, 10},       {"SecondSweepOneOn", 10, 2, 11},
    {"WrapsAt246", 246, 2, 0},       {"Reaches246ThenWraps", 245, 3, 0},
    {"256DoesNotWrap", 256, 2, 257}, {"247GrowsOn", 247, 3, 249},
};

INSTANTIATE_TEST_SUITE_P(Sweeps, PhaseXColours, ::testing::ValuesIn(kXCases),
                         [](const auto& p) { return std::string(p.param.name); });

class PhaseXTest : public ShowFixture {};

TEST_F(PhaseXTest, NeverPastColumn250OrRow190) {
  machine().random.SetState(FindColourAndCount(10, 77, [](int16 n) { return n == 3; }));
  const auto out = RunOnce(Routine::PhaseX);
  EXPECT_EQ(out.how, Outcome::How::Returned);
  EXPECT_EQ(machine().polls, 3u * 180);
  int outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (x < 70 || x > 250 || y < 10 || y > 190) outside += screen().At(x, y) != 0;
  EXPECT_EQ(outside, 0);
  // The far ends are reached (by the first step of the second sweep).
  EXPECT_NE(screen().At(250, 20), 0);
  EXPECT_NE(screen().At(80, 190), 0);
}

// x, y and d start afresh with every run: a held X begins again at x = 70 going right,
// not where the run before left them (x = 250, going left).
TEST_F(PhaseXTest, HeldRestartBeginsAtColumn70) {
  int16 c2 = 0;
  const std::uint32_t state = FindSeed([&](RandomSource& r) {
    r.Next();
    if (RoundToInt(r.Next() * 77) != 1) return false;
    c2 = RoundToInt(r.Next() * 256);
    return c2 <= 200 && RoundToInt(r.Next() * 77) >= 1;
  });
  // One sweep is 180 StepChecks; the restart's first is poll 181, and its second step
  // draws before poll 182.
  Boot({}, 181);
  SetScreenMode(kMode13h);
  shared.holdPhase = 1;
  machine().random.SetState(state);
  const auto first = RunOnce(Routine::PhaseX);
  ASSERT_EQ(first.how, Outcome::How::Returned);
  ASSERT_EQ(first.next, Routine::PhaseX);
  ClearScreen();
  EXPECT_EQ(RunOnce(first.next).how, Outcome::How::Stopped);
  EXPECT_EQ(screen().At(70, 20), c2 + 2);
  EXPECT_EQ(screen().At(71, 20), c2 + 2);
  EXPECT_EQ(screen().At(72, 20), 0);
  EXPECT_EQ(screen().At(80, 10), c2 + 12);
  EXPECT_EQ(screen().At(80, 11), c2 + 12);
  EXPECT_EQ(screen().At(249, 20), 0);
  EXPECT_EQ(screen().At(250, 20), 0);
}

// ---- Phase Y ----------------------------------------------------------------------------

struct Box {
  int16 x, y, s, colour;
};

struct YCase {
  const char* name;
  std::function<bool(const Box&)> want;
};

class PhaseYBoxes : public ShowFixture, public ::testing::WithParamInterface<YCase> {};

// The first box of a run, with the phase stopped right after it: s + 3 pixels wide and
// s + 1 high from (x, y), cut to the screen, in the box's colour, and nothing else.
TEST_P(PhaseYBoxes, FirstBoxCutToTheScreen) {
  const YCase& k = GetParam();
  Box b{};
  const std::uint32_t state = FindSeed([&](RandomSource& r) {
    if (RoundToInt(r.Next() * 22) < 1) return false;
    r.Next();  // the box count of the first pass
    b.x = RoundToInt(r.Next() * 650 - 10);
    b.y = RoundToInt(r.Next() * 490 - 10);
    b.s = RoundToInt(r.Next() * 77);
    b.colour = RoundToInt(r.Next() * 16);
    return b.colour != 0 && k.want(b);
  });
  Boot({}, 0);
  machine().random.SetState(state);
  EXPECT_EQ(RunOnce(Routine::PhaseY).how, Outcome::How::Stopped);
  EXPECT_EQ(screen().Mode(), ScreenMode::Vga12h);

  const int x0 = std::max<int>(b.x, 0), x1 = std::min(b.x + b.s + 2, 639);
  const int y0 = std::max<int>(b.y, 0), y1 = std::min(b.y + b.s, 479);
  const std::uint8_t shown = b.colour > 15 ? 15 : static_cast<std::uint8_t>(b.colour);
  int inside = 0, outside = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
      if (in) inside += screen().At(x, y) == shown;
      if (!in) outside += screen().At(x, y) != 0;
    }
  const int area = std::max(0, x1 - x0 + 1) * std::max(0, y1 - y0 + 1);
  EXPECT_EQ(inside, area) << "box at (" << b.x << ", " << b.y << ") size " << b.s;
  EXPECT_EQ(outside, 0);
}

const YCase kYCases[] = {
    {"Inside",
     [](const Box& b) {
       return b.x >= 0 && b.y >= 0 && b.x + b.s + 2 <= 639 && b.y + b.s <= 479 && b.s >= 5;
     }},
    {"WhollyLeftDrawsNothing", [](const Box& b) { return b.x + b.s + 2 < 0; }},
    {"WhollyAboveDrawsNothing", [](const Box& b) { return b.y + b.s < 0 && b.x >= 0; }},
    {"WhollyRightDrawsNothing", [](const Box& b) { return b.x >= 640; }},
    {"CutAtTheRight", [](const Box& b) { return b.x <= 639 && b.x + b.s + 2 > 639; }},
    {"CutAtTheBottom", [](const Box& b) { return b.y <= 479 && b.y + b.s > 479; }},
    {"CutAtTheTopLeft",
     [](const Box& b) { return b.x < 0 && b.y < 0 && b.x + b.s + 2 > 0 && b.y + b.s > 0; }},
    {"Colour16IsWhite", [](const Box& b) { return b.colour == 16 && b.x >= 0 && b.y >= 0; }},
};

INSTANTIATE_TEST_SUITE_P(Boxes, PhaseYBoxes, ::testing::ValuesIn(kYCases),
                         [](const auto& p) { return std::string(p.param.name); });

class PhaseYTest : public ShowFixture {};

// One pass of m boxes: m StepChecks, and every box draws its four values afresh.
TEST_F(PhaseYTest, OnePassIsMBoxes) {
  int16 m = 0;
  const std::uint32_t state = FindSeed([&](RandomSource& r) {
    if (RoundToInt(r.Next() * 22) != 1) return false;
    m = RoundToInt(r.Next() * 7777 + 200);
    return m < 1000;
  });
  machine().random.SetState(state);
  RandomSource probe = machine().random;
  for (int i = 0; i < 2 + 4 * m; ++i) probe.Next();
  const auto out = RunOnce(Routine::PhaseY);
  EXPECT_EQ(out.how, Outcome::How::Returned);
  EXPECT_EQ(machine().polls, static_cast<std::uint64_t>(m));
  EXPECT_EQ(machine().random.State(), probe.State());
}

}  // namespace
}  // namespace vurn
