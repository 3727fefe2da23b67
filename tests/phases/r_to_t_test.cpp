#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/model/cost_model.h"
#include "platform/services.h"
#include "seed_search.h"
#include "show_fixture.h"

namespace vurn {
namespace {

using testing::Draw;
using testing::FindSeed;
using testing::Key;
using testing::KeyAtPoll;
using testing::ShowFixture;

// Where one of these phases starts: a random state and a time of day. The colours come
// from the state; after the reseed from the clock only the state's low byte survives, so
// the place and the length come from the clock and that byte.
struct Start {
  std::uint32_t seed;
  double clock;   // the machine's time of day at start, half a hundredth past `seconds`
  float seconds;  // what ClockSeconds gives at the reseed
  std::string reseedEvent;
};

// `colours` reads the draws before the reseed, `placed` those after it.
Start FindStart(const std::function<bool(RandomSource&)>& colours,
                const std::function<bool(RandomSource&)>& placed) {
  const testing::SeedAndClock found = testing::FindSeedAndClock(colours, placed);
  char event[32];
  std::snprintf(event, sizeof event, "reseed %.2f", found.decimal);
  return {found.seed, found.clock, found.seconds, event};
}

// The draws of a start, read the way the phases take them.
struct StartDraws {
  int m = 0;  // T only
  int c = 0, c2 = 0, y = 0, x = 0, n = 0;
};
StartDraws ReadStart(Routine phase, const Start& s) {
  RandomSource r;
  r.SetState(s.seed);
  StartDraws d;
  if (phase == Routine::PhaseT) d.m = Draw(r, 777);
  d.c = Draw(r, 256);
  if (phase != Routine::PhaseR) d.c2 = Draw(r, 256);
  r.Reseed(s.seconds);
  d.y = Draw(r, 200);
  d.x = Draw(r, 320);
  d.n = Draw(r, phase == Routine::PhaseT ? 27 : 7777);
  return d;
}
// The same, as a seed predicate.
std::function<bool(RandomSource&)> Colours(Routine phase, std::function<bool(int, int)> wanted) {
  return [phase, wanted](RandomSource& r) {
    if (phase == Routine::PhaseT && Draw(r, 777) < 1) return false;
    const int c = Draw(r, 256);
    const int c2 = phase == Routine::PhaseR ? 0 : Draw(r, 256);
    return wanted(c, c2);
  };
}
std::function<bool(RandomSource&)> Placed(Routine phase,
                                          std::function<bool(int, int, int)> wanted) {
  return [phase, wanted](RandomSource& r) {
    const int y = Draw(r, 200);
    const int x = Draw(r, 320);
    return wanted(y, x, Draw(r, phase == Routine::PhaseT ? 27 : 7777));
  };
}
const auto kAnyColours = [](int, int) { return true; };

// One charge to the show clock: a drawing call, a busy wait, a sleep or a tone's wait.
struct Charge {
  enum class Kind { Drawing, Sleep, Other } kind;
  ShowTime delta;
  Point end;   // the current point after it
  int colour;  // left at the end (pulled back onto the screen: see below), or -1
};

class PhasesRToT : public ShowFixture {
 protected:
  void BootAt(const Start& s, std::vector<sim::ScriptedKey> keys = {},
              std::optional<std::uint64_t> stopBeforePoll = std::nullopt) {
    Boot(std::move(keys), stopBeforePoll, std::nullopt, s.clock);
    SetScreenMode(kMode13h);  // so the phase's own switch changes nothing
    machine().random.SetState(s.seed);
    RecordCharges();
  }

  void RecordCharges() {
    charges.clear();
    last_ = machine().clock.Now();
    host().SetTimeSink([this](Machine& m) {
      const ShowTime delta = m.clock.Now() - last_;
      last_ = m.clock.Now();
      const Point p = m.screen.CurrentPoint();
      // A full-width line ends at column 320 and a full-height one at row 200, one beyond
      // the screen: read the colour one pixel back.
      const int x = p.x == 320 && p.y < 200 ? 319 : p.x;
      const int y = p.y == 200 && p.x < 320 ? 199 : p.y;
      const bool on = x >= 0 && x < 320 && y >= 0 && y < 200;
      const bool drawing = delta >= cost::kDrawCall &&
                           delta <= cost::kDrawCall + 64000 * cost::kPixelWrite &&
                           (delta - cost::kDrawCall) % cost::kPixelWrite == 0;
      const auto kind = drawing                    ? Charge::Kind::Drawing
                        : delta == cost::Ticks(18) ? Charge::Kind::Sleep
                                                   : Charge::Kind::Other;
      charges.push_back({kind, delta, p, on ? m.screen.At(x, y) : -1});
    });
  }

  std::vector<Charge> Drawings() const {
    std::vector<Charge> out;
    for (const auto& c : charges)
      if (c.kind == Charge::Kind::Drawing) out.push_back(c);
    return out;
  }
  // The drawings of each burst of T: the sleeps separate them.
  std::vector<std::vector<Charge>> Bursts() const {
    std::vector<std::vector<Charge>> out(1);
    for (const auto& c : charges) {
      if (c.kind == Charge::Kind::Sleep) out.emplace_back();
      if (c.kind == Charge::Kind::Drawing) out.back().push_back(c);
    }
    return out;
  }

  // Where the lines of each step stood: R draws five lines (lead, tail, column, lead
  // column, tail column) and two pixels a step, S and T one row and one column.
  struct Position {
    int y, x;
  };
  static std::vector<Position> Positions(Routine phase, const std::vector<Charge>& d) {
    std::vector<Position> out;
    const std::size_t per = phase == Routine::PhaseR ? 7 : 2;
    for (std::size_t i = 0; i + 1 < d.size() && (phase != Routine::PhaseR || i + 2 < d.size());
         i += per) {
      if (phase == Routine::PhaseR) {
        out.push_back({(d[i].end.y + d[i + 1].end.y) / 2, d[i + 2].end.x});
      } else {
        out.push_back({d[i].end.y, d[i + 1].end.x});
      }
    }
    return out;
  }

  int ReseedCount() const { return static_cast<int>(EventsStartingWith("reseed").size()); }

  std::vector<Charge> charges;

 private:
  ShowTime last_ = 0;
};

const Routine kAllThree[] = {Routine::PhaseR, Routine::PhaseS, Routine::PhaseT};

// The colours come from the sequence as the phase found it, the place and the length
// from the reseed, and R's step takes its five draws in the order px, py, pc, qx, qy.
TEST_F(PhasesRToT, FirstStepsDrawFromTheSequenceBeforeAndAfterTheReseed) {
  for (const Routine phase : kAllThree) {
    const Start s =
        FindStart(Colours(phase,
                          [phase](int c, int c2) {
                            return c % 256 && (phase == Routine::PhaseR || (c2 % 256 && c != c2));
                          }),
                  Placed(phase, [](int y, int x, int n) {
                    return y >= 2 && y <= 197 && x >= 2 && x <= 317 && n >= 2;
                  }));
    const StartDraws d = ReadStart(phase, s);
    // R stops at its second StepCheck, S and T at their third (step 2's first).
    BootAt(s, {}, phase == Routine::PhaseR ? 1 : 2);
    RunOnce(phase);
    EXPECT_EQ(EventsStartingWith("reseed"), std::vector<std::string>{s.reseedEvent})
        << PhaseLetter(phase);
    const std::vector<Charge> drawn = Drawings();
    if (phase == Routine::PhaseR) {
      ASSERT_EQ(drawn.size(), 14u);
      RandomSource r;
      r.SetState(s.seed);
      Draw(r, 256);
      r.Reseed(s.seconds);
      for (int i = 0; i < 3; ++i) r.Next();
      for (int step = 0; step < 2; ++step) {
        const int y = d.y + step, x = d.x + step;  // moving down and right
        const Charge* k = &drawn[7 * step];
        EXPECT_EQ(k[0].end, (Point{320, y + 1})) << step;
        EXPECT_EQ(k[0].colour, d.c);
        EXPECT_EQ(k[1].end, (Point{320, y - 1})) << step;
        EXPECT_EQ(k[1].colour, 0);
        EXPECT_EQ(k[2].end, (Point{x, 200})) << step;
        EXPECT_EQ(k[3].end, (Point{x + 1, 200})) << step;
        EXPECT_EQ(k[3].colour, d.c);
        EXPECT_EQ(k[4].end, (Point{x - 1, 200})) << step;
        EXPECT_EQ(k[4].colour, 0);
        const float px = r.Next() * 320;
        const float py = r.Next() * 200;
        const int pc = Draw(r, 256);
        const float qx = r.Next() * 320;
        const float qy = r.Next() * 200;
        EXPECT_EQ(k[5].end, (Point{RoundToWide(px), RoundToWide(py)})) << step;
        if (k[5].end.x < 320 && k[5].end.y < 200) { EXPECT_EQ(k[5].colour, pc & 0xFF) << step; }
        EXPECT_EQ(k[6].end, (Point{RoundToWide(qx), RoundToWide(qy)})) << step;
      }
    } else {
      ASSERT_EQ(drawn.size(), 3u) << PhaseLetter(phase);
      EXPECT_EQ(drawn[0].end, (Point{320, d.y})) << PhaseLetter(phase);
      EXPECT_EQ(drawn[0].colour, d.c) << PhaseLetter(phase);
      EXPECT_EQ(drawn[1].end, (Point{d.x, 200})) << PhaseLetter(phase);
      EXPECT_EQ(drawn[1].colour, d.c2) << PhaseLetter(phase);
      EXPECT_EQ(drawn[2].end, (Point{320, d.y + 1})) << PhaseLetter(phase);
    }
  }
}

// Each burst of T draws its colours from the sequence the burst before it reseeded (the
// steps themselves draw nothing), then reseeds from the clock for its place and length.
TEST_F(PhasesRToT, TReseedsAfterTheColoursOfEveryBurst) {
  const Start s = FindStart(
      [](RandomSource& r) {
        if (Draw(r, 777) != 4) return false;
        Draw(r, 256);
        Draw(r, 256);
        return true;
      },
      Placed(Routine::PhaseT, [](int, int, int n) { return n >= 1; }));
  BootAt(s);
  EXPECT_EQ(RunOnce(Routine::PhaseT).how, Outcome::How::Returned);
  const auto reseeds = EventsStartingWith("reseed");
  ASSERT_EQ(reseeds.size(), 4u);
  EXPECT_EQ(reseeds[0], s.reseedEvent);

  const auto bursts = Bursts();
  ASSERT_EQ(bursts.size(), 6u) << "four bursts, each with its sleep, then the last sleep";
  RandomSource r;
  r.SetState(s.seed);
  Draw(r, 777);
  int drawnBursts = 0;
  for (int b = 0; b < 4; ++b) {
    const int c = Draw(r, 256), c2 = Draw(r, 256);
    r.Reseed(std::stof(reseeds[b].substr(7)));
    const int y = Draw(r, 200), x = Draw(r, 320), n = Draw(r, 27);
    ASSERT_EQ(bursts[b].size(), 2u * n) << "burst " << b;
    if (n == 0) continue;
    ++drawnBursts;
    EXPECT_EQ(bursts[b][0].end, (Point{320, y})) << "burst " << b;
    if (y < 200) { EXPECT_EQ(bursts[b][0].colour, c & 0xFF) << "burst " << b; }
    EXPECT_EQ(bursts[b][1].end, (Point{x, 200})) << "burst " << b;
    if (x < 320) { EXPECT_EQ(bursts[b][1].colour, c2 & 0xFF) << "burst " << b; }
  }
  EXPECT_GE(drawnBursts, 1);
  EXPECT_TRUE(bursts[4].empty() && bursts[5].empty());
  EXPECT_EQ(machine().polls, static_cast<std::uint64_t>(bursts[0].size() + bursts[1].size() +
                                                        bursts[2].size() + bursts[3].size() + 1))
      << "two StepChecks a step and one at the end";
}

// Bounce and move tests the position before the move: a line at row 200 goes on to 201
// before it turns; with S's and T's lower column bound of 1 a start at column 0 turns at
// once and then turns back on every step, while R's bound of 0 lets it move right.
TEST_F(PhasesRToT, BounceTurnsAfterTheEdgeAndColumnZeroAlternatesInSAndT) {
  struct Case {
    const char* name;
    Routine phase;
    std::function<bool(int y, int x)> start;
    bool rows;                  // which positions to compare: rows or columns
    std::vector<int> expected;  // of steps 1, 2, 3, ...
  };
  const auto atY = [](int want) {
    return [want](int y, int x) { return y == want && x > 5 && x < 300; };
  };
  const auto atX = [](int want) {
    return [want](int y, int x) { return x == want && y > 5 && y < 190; };
  };
  const Case cases[] = {
      {"R from column 0", Routine::PhaseR, atX(0), false, {0, 1, 2, 3, 4}},
      {"S from column 0", Routine::PhaseS, atX(0), false, {0, -1, 0, -1, 0, -1}},
      {"T from column 0", Routine::PhaseT, atX(0), false, {0, -1, 0, -1, 0, -1}},
      {"R from row 200", Routine::PhaseR, atY(200), true, {200, 201, 200, 199, 198}},
      {"S from row 200", Routine::PhaseS, atY(200), true, {200, 201, 200, 199, 198}},
      {"T from row 200", Routine::PhaseT, atY(200), true, {200, 201, 200, 199, 198}},
      {"S from column 320", Routine::PhaseS, atX(320), false, {320, 321, 320, 319, 318}},
      {"R from column 320", Routine::PhaseR, atX(320), false, {320, 321, 320, 319, 318}},
  };
  for (const auto& k : cases) {
    const int steps = static_cast<int>(k.expected.size());
    const Start s =
        FindStart(Colours(k.phase, kAnyColours),
                  Placed(k.phase, [&](int y, int x, int n) { return k.start(y, x) && n > steps; }));
    BootAt(s, {}, k.phase == Routine::PhaseR ? steps : 2 * steps);
    RunOnce(k.phase);
    const auto positions = Positions(k.phase, Drawings());
    ASSERT_GE(positions.size(), k.expected.size()) << k.name;
    for (int i = 0; i < steps; ++i) {
      EXPECT_EQ(k.rows ? positions[i].y : positions[i].x, k.expected[i])
          << k.name << ", step " << i + 1;
    }
  }
}

// Over a long sweep the lines reach one or two pixels past every edge.
TEST_F(PhasesRToT, SweepsReachTheirRowsAndColumns) {
  struct Case {
    Routine phase;
    int top, bottom, left, right;
  };
  // R also draws a line ahead of and behind each bar.
  const Case cases[] = {{Routine::PhaseR, -2, 202, -2, 322}, {Routine::PhaseS, -1, 201, 0, 321}};
  for (const auto& k : cases) {
    const Start s =
        FindStart(Colours(k.phase, kAnyColours),
                  Placed(k.phase, [](int, int x, int n) { return x > 0 && n >= 1500; }));
    BootAt(s, {}, k.phase == Routine::PhaseR ? 1500 : 3000);
    RunOnce(k.phase);
    int top = 1000, bottom = -1000, left = 1000, right = -1000;
    const auto drawn = Drawings();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const std::size_t inStep = k.phase == Routine::PhaseR ? i % 7 : i % 2;
      const bool row = k.phase == Routine::PhaseR ? inStep < 2 : inStep == 0;
      const bool column = k.phase == Routine::PhaseR ? inStep >= 2 && inStep < 5 : inStep == 1;
      if (row) top = std::min(top, drawn[i].end.y), bottom = std::max(bottom, drawn[i].end.y);
      if (column) left = std::min(left, drawn[i].end.x), right = std::max(right, drawn[i].end.x);
    }
    EXPECT_EQ(top, k.top) << PhaseLetter(k.phase);
    EXPECT_EQ(bottom, k.bottom) << PhaseLetter(k.phase);
    EXPECT_EQ(left, k.left) << PhaseLetter(k.phase);
    EXPECT_EQ(right, k.right) << PhaseLetter(k.phase);
  }
}

// T's bursts always start moving down and right and last at most 27 steps, so they stay
// within rows 0..201 and columns 1..321, except a burst from column 0, which alternates
// between columns 0 and -1.
TEST_F(PhasesRToT, TBurstsStayWithinRows0To201AndColumns1To321) {
  const Start s = FindStart(
      [](RandomSource& r) {
        const int m = Draw(r, 777);
        return m >= 100 && m <= 200;
      },
      Placed(Routine::PhaseT, [](int, int, int) { return true; }));
  BootAt(s);
  EXPECT_EQ(RunOnce(Routine::PhaseT).how, Outcome::How::Returned);
  int steps = 0;
  for (const auto& burst : Bursts()) {
    const auto positions = Positions(Routine::PhaseT, burst);
    steps += static_cast<int>(positions.size());
    ASSERT_LE(positions.size(), 27u);
    const bool fromZero = !positions.empty() && positions[0].x == 0;
    for (const auto& p : positions) {
      EXPECT_GE(p.y, 0);
      EXPECT_LE(p.y, 201);
      EXPECT_LE(p.x, 321);
      EXPECT_GE(p.x, fromZero ? -1 : 1);
    }
  }
  EXPECT_GT(steps, 100);
}

// The colour timer: the colours advance every P + 1 steps; 256 is a colour of its own
// (black on the screen), after which R and T go on at 0 and S at 17.
TEST_F(PhasesRToT, ColoursAdvanceEveryFewStepsAndWrapAfter256) {
  struct Block {
    int firstStep, lastStep, shown;
  };
  struct Case {
    const char* name;
    Routine phase;
    bool second;  // the vertical line's colour c2 rather than c
    int start;
    std::vector<Block> blocks;
  };
  const Case cases[] = {
      {"R from 256", Routine::PhaseR, false, 256, {{1, 23, 0}, {24, 46, 0}, {47, 69, 1}}},
      {"R from 255",
       Routine::PhaseR,
       false,
       255,
       {{1, 23, 255}, {24, 46, 0}, {47, 69, 0}, {70, 80, 1}}},
      {"S from 256", Routine::PhaseS, false, 256, {{1, 4, 0}, {5, 8, 17}, {9, 12, 18}}},
      {"S c2 from 255",
       Routine::PhaseS,
       true,
       255,
       {{1, 4, 255}, {5, 8, 0}, {9, 12, 17}, {13, 16, 18}}},
      {"T from 256", Routine::PhaseT, false, 256, {{1, 4, 0}, {5, 8, 0}, {9, 12, 1}}},
      {"T c2 from 255",
       Routine::PhaseT,
       true,
       255,
       {{1, 4, 255}, {5, 8, 0}, {9, 12, 0}, {13, 16, 1}}},
  };
  for (const auto& k : cases) {
    const int steps = k.blocks.back().lastStep;
    const Start s = FindStart(
        Colours(k.phase, [&](int c, int c2) { return (k.second ? c2 : c) == k.start; }),
        Placed(k.phase, [&](int y, int x, int n) {
          // Far enough from the edges for every line to stay on the screen.
          return y >= steps && y + steps < 199 && x >= steps && x + steps < 319 && n >= steps;
        }));
    BootAt(s, {}, k.phase == Routine::PhaseR ? steps : 2 * steps);
    RunOnce(k.phase);
    const auto drawn = Drawings();
    for (const auto& b : k.blocks) {
      for (int step = b.firstStep; step <= b.lastStep; ++step) {
        // R's lead row, or S's and T's row or column.
        const std::size_t i =
            k.phase == Routine::PhaseR ? 7 * (step - 1) : 2 * (step - 1) + (k.second ? 1 : 0);
        ASSERT_LT(i, drawn.size()) << k.name;
        EXPECT_EQ(drawn[i].colour, b.shown) << k.name << ", step " << step;
      }
    }
  }
}

// A key choice made in a step's first StepCheck abandons the step before its vertical line.
TEST_F(PhasesRToT, KeyChoiceInTheFirstStepCheckLeavesTheVerticalLineUndrawn) {
  struct Case {
    Routine phase;
    std::uint64_t keyAtPoll;
    bool columnDrawn;
  };
  const Case cases[] = {
      {Routine::PhaseS, 1, false},
      {Routine::PhaseS, 2, true},
      {Routine::PhaseT, 1, false},
      {Routine::PhaseT, 2, true},
  };
  for (const auto& k : cases) {
    const Start s = FindStart(
        Colours(k.phase, [](int c, int c2) { return c % 256 && c2 % 256; }),
        Placed(k.phase, [](int y, int x, int n) { return y < 199 && x < 319 && n >= 1; }));
    const StartDraws d = ReadStart(k.phase, s);
    BootAt(s, {KeyAtPoll(k.keyAtPoll, "a")});
    const auto outcome = RunOnce(k.phase);
    EXPECT_EQ(outcome.how, Outcome::How::Transferred);
    EXPECT_EQ(outcome.next, Routine::PhaseA);
    EXPECT_EQ(screen().At(0, d.y), d.c) << "the row is drawn";
    int columnPixels = 0;
    for (int y = 0; y < 200; ++y) columnPixels += y != d.y && screen().At(d.x, y) != 0;
    EXPECT_EQ(columnPixels, k.columnDrawn ? 199 : 0)
        << PhaseLetter(k.phase) << ", key at poll " << k.keyAtPoll;
  }
}

// Each step waits delayCount passes on top of the pacing delay of each StepCheck: R and
// S once, T seven times.
TEST_F(PhasesRToT, StepsBusyWaitDelayCountPasses) {
  struct Case {
    Routine phase;
    int waitsPerStep;  // busy waits plus pacing delays
    int pollsPerStep;
  };
  const Case cases[] = {
      {Routine::PhaseR, 1 + 1, 1}, {Routine::PhaseS, 1 + 2, 2}, {Routine::PhaseT, 7 + 2, 2}};
  constexpr int kSteps = 5;
  constexpr std::int16_t kDelay = 7;  // a wait of 7 us is shorter than any drawing call
  for (const auto& k : cases) {
    const Start s = FindStart(Colours(k.phase, kAnyColours),
                              Placed(k.phase, [](int, int, int n) { return n > kSteps; }));
    BootAt(s, {}, static_cast<std::uint64_t>(kSteps * k.pollsPerStep));
    shared.delayCount = kDelay;
    RunOnce(k.phase);
    int waits = 0, others = 0;
    for (const auto& c : charges) {
      if (c.kind != Charge::Kind::Drawing) (c.delta == kDelay * cost::kBusyPass ? waits : others)++;
    }
    // R's next step has drawn and waited before its StepCheck stops the run.
    const int extra = k.phase == Routine::PhaseR ? 1 : 0;
    EXPECT_EQ(waits, kSteps * k.waitsPerStep + extra) << PhaseLetter(k.phase);
    EXPECT_EQ(others, 0) << PhaseLetter(k.phase);
  }
}

}  // namespace
}  // namespace vurn
