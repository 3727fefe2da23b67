// The phase contract, over all 25 phases from one table: its letter starts a phase and
// holds it; a run with nothing to do (a count of 0) draws nothing, makes only its own
// draws and its fixed waits, and ends at once, back to itself while held and to the
// scheduler otherwise; and a run makes one keyboard poll per step, so many per repetition.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "control/routine.h"
#include "control/shared_state.h"
#include "control/step_check.h"
#include "platform/model/cost_model.h"
#include "platform/model/random_source.h"
#include "platform/services.h"
#include "seed_search.h"
#include "show_fixture.h"

namespace vurn {
namespace {

using testing::Draw;
using testing::FindSeed;
using testing::FindSeedAndClock;
using testing::Key;
using testing::SeedAndClock;
using testing::ShowFixture;

using Draws = std::function<bool(RandomSource&)>;

// A run of n repetitions and the keyboard polls it makes: one per StepCheck.
struct Repetitions {
  int n;
  std::uint64_t polls;
};

struct Contract {
  char letter;
  ScreenMode mode;  // the mode it draws in
  // The opening draws that give it nothing to do, ending in a count of 0 (none for B:
  // no state draws both of its counts as 0). R, S and T make part of them after their
  // reseed from the clock: `afterReseed`.
  Draws empty;
  Draws afterReseed = nullptr;
  // How that empty run ends: from which mode it starts, whether the screen is cleared
  // (F and V clear; A and D switch the mode from 12h), the closing StepCheck of T and U
  // and their one-second sleep.
  std::optional<ScreenMode> emptyFrom = std::nullopt;
  bool emptyClears = false;
  std::uint64_t emptyPolls = 0;
  int emptySleeps = 0;
  // `count` makes the opening draws give n repetitions.
  std::function<bool(RandomSource&, int n)> count = nullptr;
  std::vector<Repetitions> repetitions = {};
};

bool ColourThen(RandomSource& r, float colours, float counts, int n) {
  Draw(r, colours);
  return Draw(r, counts) == n;
}

// Each phase keeps to a few lines of the table; clang-format would spread a row over ten.
// clang-format off
const Contract kContracts[] = {
    {'a', ScreenMode::Vga13h, [](RandomSource& r) { return ColourThen(r, 256, 222, 0); }, nullptr,
     ScreenMode::Vga12h, true},
    {'b', ScreenMode::Vga12h, nullptr},
    // C draws its count first and does not even switch the mode.
    {'c', ScreenMode::Vga12h, [](RandomSource& r) { return Draw(r, 11) == 0; }, nullptr,
     ScreenMode::Vga13h},
    {'d', ScreenMode::Vga13h, [](RandomSource& r) { return ColourThen(r, 256, 22, 0); }, nullptr,
     ScreenMode::Vga12h, true},
    // E: 555 steps per sweep (not 320): 235 of them for columns beyond the screen.
    {'e', ScreenMode::Vga13h, [](RandomSource& r) { return ColourThen(r, 256, 77, 0); }, nullptr,
     std::nullopt, false, 0, 0, [](RandomSource& r, int n) { return ColourThen(r, 256, 77, n); },
     {{1, 555}, {3, 3 * 555}}},
    // F clears the screen even when it draws nothing; two calls for each of 176
    // downward and 175 upward lines.
    {'f', ScreenMode::Vga13h, [](RandomSource& r) { return ColourThen(r, 256, 77, 0); }, nullptr,
     std::nullopt, true, 0, 0, [](RandomSource& r, int n) { return ColourThen(r, 256, 77, n); },
     {{1, 702}, {2, 2 * 702}}},
    // G: 200 lines down and 200 up, one call each; it draws n first.
    {'g', ScreenMode::Vga13h, [](RandomSource& r) { return Draw(r, 77) == 0; }, nullptr,
     std::nullopt, false, 0, 0, [](RandomSource& r, int n) { return Draw(r, 77) == n; },
     {{1, 400}, {2, 800}}},
    {'h', ScreenMode::Vga13h, [](RandomSource& r) { return ColourThen(r, 17, 77, 0); }},
    // I: 222 steps, then a pause of 377 calls with nothing drawn.
    {'i', ScreenMode::Vga13h, [](RandomSource& r) { return ColourThen(r, 256, 77, 0); }, nullptr,
     std::nullopt, false, 0, 0, [](RandomSource& r, int n) { return ColourThen(r, 256, 77, n); },
     {{1, 222 + 377}, {2, 2 * (222 + 377)}}},
    // J: 220 steps per cycle, not 222 as in K.
    {'j', ScreenMode::Vga13h, [](RandomSource& r) { return Draw(r, 77) == 0; }, nullptr,
     std::nullopt, false, 0, 0, [](RandomSource& r, int n) { return Draw(r, 77) == n; },
     {{1, 220}, {3, 3 * 220}}},
    {'k', ScreenMode::Vga13h, [](RandomSource& r) { return Draw(r, 77) == 0; }, nullptr,
     std::nullopt, false, 0, 0, [](RandomSource& r, int n) { return Draw(r, 77) == n; },
     {{1, 222}, {2, 2 * 222}}},
    {'l', ScreenMode::Vga12h, [](RandomSource& r) { return Draw(r, 7777) == 0; }, nullptr,
     std::nullopt, false, 0, 0, [](RandomSource& r, int n) { return Draw(r, 7777) == n; },
     {{3, 3}}},
    {'m', ScreenMode::Vga12h, [](RandomSource& r) { return Draw(r, 77) == 0; }},
    {'n', ScreenMode::Vga12h, [](RandomSource& r) { return Draw(r, 77) == 0; }},
    {'o', ScreenMode::Vga12h, [](RandomSource& r) { return Draw(r, 77) == 0; }},
    // P and Q draw their start colour before the count.
    {'p', ScreenMode::Vga12h, [](RandomSource& r) { return ColourThen(r, 16, 7, 0); }},
    {'q', ScreenMode::Vga13h, [](RandomSource& r) { return ColourThen(r, 256, 77, 0); }},
    // R and S: the colours, then the place and the count after the reseed.
    {'r', ScreenMode::Vga13h, [](RandomSource& r) { return Draw(r, 256) >= 0; },
     [](RandomSource& r) { return Draw(r, 200) >= 0 && Draw(r, 320) >= 0 && Draw(r, 7777) == 0; }},
    {'s', ScreenMode::Vga13h, [](RandomSource& r) { return Draw(r, 256) >= 0 && Draw(r, 256) >= 0; },
     [](RandomSource& r) { return Draw(r, 200) >= 0 && Draw(r, 320) >= 0 && Draw(r, 7777) == 0; }},
    // T and U with no bursts: their colours are never drawn, there is no reseed, and
    // they still sleep a second and make their closing StepCheck.
    {'t', ScreenMode::Vga13h, [](RandomSource& r) { return Draw(r, 777) == 0; }, nullptr,
     std::nullopt, false, 1, 1},
    {'u', ScreenMode::Vga13h, [](RandomSource& r) { return Draw(r, 777) == 0; }, nullptr,
     std::nullopt, false, 1, 1},
    {'v', ScreenMode::Vga13h, [](RandomSource& r) { return Draw(r, 77) == 0; }, nullptr,
     std::nullopt, true},
    {'w', ScreenMode::Vga13h, [](RandomSource& r) { return ColourThen(r, 256, 222, 0); }},
    {'x', ScreenMode::Vga13h, [](RandomSource& r) { return ColourThen(r, 256, 77, 0); }},
    {'y', ScreenMode::Vga12h, [](RandomSource& r) { return Draw(r, 22) == 0; }},
};
// clang-format on

std::string Name(const Contract& c) {
  return std::string(1, static_cast<char>(c.letter - 'a' + 'A'));
}
Routine RoutineOf(const Contract& c) { return PhaseRoutine(c.letter); }
void PrintTo(const Contract& c, std::ostream* os) { *os << Name(c); }
int ModeNumber(ScreenMode m) { return m == ScreenMode::Vga13h ? kMode13h : kMode12h; }

std::vector<Contract> Where(bool (*keep)(const Contract&)) {
  std::vector<Contract> out;
  for (const Contract& c : kContracts) {
    if (keep(c)) out.push_back(c);
  }
  return out;
}

class PhaseContract : public ShowFixture, public ::testing::WithParamInterface<Contract> {
 protected:
  int Lit() {
    int lit = 0;
    for (const auto p : screen().Pixels()) lit += p != 0;
    return lit;
  }
};
class PhaseKey : public PhaseContract {};
class PhaseWithNothingToDo : public PhaseContract {};
class PhaseSteps : public PhaseContract {};

TEST_P(PhaseKey, ItsLetterStartsAndHoldsIt) {
  const Contract& c = GetParam();
  // The step routine hands over to the phase and holds it...
  machine().keys.Push(std::string(1, c.letter));
  try {
    StepCheck();
    ADD_FAILURE() << "the key did not start its phase";
  } catch (const Transfer& t) { EXPECT_EQ(t.next, RoutineOf(c)); }
  EXPECT_EQ(shared.holdPhase, 1);
  // ... and in the whole show, from the title on, only that phase runs, in its mode.
  Boot({Key(std::string("@5:") + c.letter)}, 3000);
  EXPECT_FALSE(RunWholeShow().has_value());
  const auto phases = EventsStartingWith("phase");
  ASSERT_FALSE(phases.empty());
  for (const auto& p : phases) EXPECT_EQ(p, "phase " + Name(c));
  EXPECT_TRUE(EventsStartingWith("scheduler").empty());
  EXPECT_EQ(screen().Mode(), c.mode);
}

TEST_P(PhaseWithNothingToDo, DrawsNothingAndEndsAtOnce) {
  const Contract& c = GetParam();
  SeedAndClock start{FindSeed(c.empty), 0, 0, 0};
  if (c.afterReseed) start = FindSeedAndClock(c.empty, c.afterReseed);
  // Only the phase's own opening draws, and after the reseed those from the clock's seed.
  RandomSource expected;
  expected.SetState(start.seed);
  c.empty(expected);
  if (c.afterReseed) {
    expected.Reseed(start.seconds);
    c.afterReseed(expected);
  }
  const ScreenMode from = c.emptyFrom.value_or(c.mode);
  constexpr std::int16_t kDelay = 500;
  for (const std::int16_t hold : {std::int16_t{0}, std::int16_t{1}}) {
    SCOPED_TRACE(hold ? "held" : "random mode");
    Boot({}, std::nullopt, std::nullopt, start.clock);
    SetScreenMode(ModeNumber(from));
    SetPixel(5, 5, 9);  // a mark: whatever the phase clears or draws shows
    const Point point = screen().CurrentPoint();
    shared.holdPhase = hold;
    shared.delayCount = kDelay;
    machine().random.SetState(start.seed);
    trace.clear();
    const ShowTime before = machine().clock.Now();

    const auto out = RunOnce(RoutineOf(c));
    EXPECT_EQ(out.how, Outcome::How::Returned);
    EXPECT_EQ(out.next, hold == 1 ? RoutineOf(c) : Routine::Scheduler);
    EXPECT_EQ(machine().polls, c.emptyPolls);
    EXPECT_EQ(machine().random.State(), expected.State()) << "only the phase's own draws";
    EXPECT_EQ(EventsStartingWith("phase"), std::vector<std::string>{"phase " + Name(c)});
    EXPECT_EQ(EventsStartingWith("reseed").size(), c.afterReseed ? 1u : 0u);
    EXPECT_TRUE(EventsStartingWith("tone").empty());
    EXPECT_EQ(screen().Mode(), c.letter == 'c' ? from : c.mode);
    if (c.emptyClears) {
      EXPECT_EQ(Lit(), 0) << "the screen is cleared";
    } else {
      EXPECT_EQ(screen().At(5, 5), 9) << "nothing cleared";
      EXPECT_EQ(Lit(), 1) << "nothing drawn";
      EXPECT_EQ(screen().CurrentPoint(), point);
      // No drawing call at all: only the sleeps and the pacing delay of each StepCheck.
      EXPECT_EQ(machine().clock.Now() - before,
                c.emptySleeps * cost::Ticks(18) +
                    static_cast<ShowTime>(c.emptyPolls) * kDelay * cost::kBusyPass);
    }
  }
}

// The other phases' steps are counted in their own tests, with what each step draws.
TEST_P(PhaseSteps, OnePollPerStep) {
  const Contract& c = GetParam();
  for (const Repetitions& k : c.repetitions) {
    SCOPED_TRACE(k.n);
    Boot();
    SetScreenMode(ModeNumber(c.mode));
    machine().random.SetState(FindSeed([&](RandomSource& r) { return c.count(r, k.n); }));
    const auto out = RunOnce(RoutineOf(c));
    EXPECT_EQ(out.how, Outcome::How::Returned);
    EXPECT_EQ(machine().polls, k.polls);
  }
}

const auto kByLetter = [](const auto& p) { return Name(p.param); };
INSTANTIATE_TEST_SUITE_P(AllPhases, PhaseKey, ::testing::ValuesIn(kContracts), kByLetter);
INSTANTIATE_TEST_SUITE_P(
    AllPhases, PhaseWithNothingToDo,
    ::testing::ValuesIn(Where([](const Contract& c) { return c.empty != nullptr; })), kByLetter);
INSTANTIATE_TEST_SUITE_P(AllPhases, PhaseSteps, ::testing::ValuesIn(Where([](const Contract& c) {
                           return !c.repetitions.empty();
                         })),
                         kByLetter);

}  // namespace
}  // namespace vurn
