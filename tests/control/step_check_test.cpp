#include <gtest/gtest.h>

#include "control/kid_secure.h"
#include "control/step_check.h"
#include "platform/model/key_text.h"
#include "platform/services.h"
#include "show_fixture.h"

namespace vurn {
namespace {

using testing::ShowFixture;

constexpr std::int16_t kDelay = 30000;  // 30 ms: longer than three tones, so it shows

struct StepCase {
  const char* name;
  std::string key;  // "" for no key waiting
  std::int16_t delayBefore, holdBefore;
  // Expected:
  std::optional<Routine> transferTo;  // nothing: StepCheck returned
  int tones;
  std::optional<bool> pacingRan;  // nothing: not measurable (the Kid-Secure banner)
  std::int16_t delayAfter, holdAfter;
};

class StepCheckOutcome : public ShowFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepCheckOutcome, Table) {
  const StepCase& c = GetParam();
  SetScreenMode(kMode12h);
  shared.delayCount = c.delayBefore;
  shared.holdPhase = c.holdBefore;
  if (!c.key.empty()) machine().keys.Push(c.key);
  tones.clear();
  const std::uint64_t pollsBefore = machine().polls;
  const ShowTime before = machine().clock.Now();

  std::optional<Routine> transfer;
  try {
    StepCheck();
  } catch (const Transfer& t) { transfer = t.next; }

  EXPECT_EQ(transfer, c.transferTo);
  EXPECT_EQ(static_cast<int>(tones.size()), c.tones);
  EXPECT_EQ(machine().polls - pollsBefore, 1u);
  if (c.pacingRan) {
    // Three tones hold the caller at least 16 units; the pacing delay comes on top.
    const ShowTime tonesTake = c.tones ? cost::ToneUnits(16) : 0;
    const ShowTime elapsed = machine().clock.Now() - before;
    EXPECT_EQ(elapsed >= tonesTake + kDelay * cost::kBusyPass, *c.pacingRan) << elapsed;
  }
  EXPECT_EQ(shared.delayCount, c.delayAfter);
  EXPECT_EQ(shared.holdPhase, c.holdAfter);
  EXPECT_EQ(shared.lastKey, c.key);
}

const StepCase kStepCases[] = {
    {"NoKey", "", kDelay, 1, std::nullopt, 0, true, kDelay, 1},
    {"UpperCaseK", "K", kDelay, 0, std::nullopt, 3, true, kDelay, 0},
    {"Arrow", ExtendedKey(72), kDelay, 1, std::nullopt, 3, true, kDelay, 1},
    {"PointerPress", PointerPressKey(), kDelay, 1, std::nullopt, 3, true, kDelay, 1},
    {"Digit", "7", kDelay, 0, std::nullopt, 3, true, kDelay, 0},
    {"Plus", "+", kDelay, 0, std::nullopt, 3, false, kDelay + 100, 0},
    {"PlusWraps", "+", 32700, 0, std::nullopt, 3, false, -32736, 0},
    {"MinusAt50", "-", 50, 1, std::nullopt, 3, false, 0, 1},
    {"Minus", "-", kDelay, 0, std::nullopt, 3, false, kDelay - 100, 0},
    {"Esc", std::string(1, kEsc), kDelay, 0, Routine::Farewell, 0, false, kDelay, 0},
    {"LetterC", "c", kDelay, 0, Routine::PhaseC, 3, false, kDelay, 1},
    {"LetterA", "a", kDelay, 1, Routine::PhaseA, 3, false, kDelay, 1},
    {"Z", "z", kDelay, 1, Routine::Scheduler, 3, false, kDelay, 0},
    {"Space", " ", kDelay, 1, Routine::Scheduler, 3, std::nullopt, kDelay, 1},
    {"DelayOneBecomesZero", "", 1, 0, std::nullopt, 0, false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Keys, StepCheckOutcome, ::testing::ValuesIn(kStepCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The row-14 message of + and -: " Delay Value incremented to" or " ... decremented to"
// (27 characters), then the number with a blank on each side, from column 2.
struct MessageCase {
  const char* name;
  std::string key;
  std::int16_t delayBefore;
  int numberChars;  // the number and its two blanks
  const char* traced;
};

class StepCheckScreen : public ShowFixture, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(StepCheckScreen, PrintsAtRow14Column2) {
  const MessageCase& c = GetParam();
  SetScreenMode(kMode12h);
  FillBox(0, 0, 639, 479, 4);
  shared.delayCount = c.delayBefore;
  machine().keys.Push(c.key);
  StepCheck();
  // Row 14 is pixel rows 208..223; column 2 starts at x = 8, column 1 at x = 0.
  const int cells = 27 + c.numberChars;
  for (int y : {208, 215, 223}) {
    EXPECT_EQ(screen().At(0, y), 4) << "column 1 untouched, y " << y;
    EXPECT_EQ(screen().At(7, y), 4) << "column 1 untouched, y " << y;
    EXPECT_NE(screen().At(8, y), 4) << "its first cell (a blank) written, y " << y;
    EXPECT_NE(screen().At(8 + cells * 8 - 1, y), 4) << "its last cell (a blank) written, y " << y;
    EXPECT_EQ(screen().At(8 + cells * 8, y), 4) << "nothing beyond the message, y " << y;
  }
  EXPECT_EQ(screen().At(100, 207), 4);  // row 13 untouched
  EXPECT_EQ(screen().At(100, 224), 4);  // row 15 untouched
  EXPECT_EQ(EventsStartingWith("delay"), std::vector<std::string>{c.traced});
}

const MessageCase kMessageCases[] = {
    {"MinusToZero", "-", 50, 3, "delay 0"},
    {"MinusFrom3000", "-", 3000, 6, "delay 2900"},
    {"PlusTo150", "+", 50, 5, "delay 150"},
    {"PlusFrom3000", "+", 3000, 6, "delay 3100"},
};
INSTANTIATE_TEST_SUITE_P(PlusAndMinus, StepCheckScreen, ::testing::ValuesIn(kMessageCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Kid-Secure: what each key press does while kidSecure is 1.
struct KidCase {
  const char* name;
  std::vector<std::string> keys;
  std::int16_t kidSecureAfter;
  std::int16_t escPressesAfter;
  bool returnedToNormal;  // the "Returning to Normal mode" screen was shown
  int tonesOfLastKey;
};

class KidSecureKeys : public ShowFixture, public ::testing::WithParamInterface<KidCase> {};

TEST_P(KidSecureKeys, Table) {
  const KidCase& c = GetParam();
  SetScreenMode(kMode13h);
  shared.kidSecure = 1;
  shared.holdPhase = 1;
  shared.delayCount = 1234;
  for (const auto& k : c.keys) {
    tones.clear();
    machine().keys.Push(k);
    std::optional<Routine> transfer;
    try {
      StepCheck();
    } catch (const Transfer& t) { transfer = t.next; }
    ASSERT_EQ(transfer, Routine::Scheduler) << "every key moves on to a random phase";
  }
  EXPECT_EQ(shared.kidSecure, c.kidSecureAfter);
  EXPECT_EQ(shared.escPresses, c.escPressesAfter);
  EXPECT_EQ(static_cast<int>(tones.size()), c.tonesOfLastKey);
  EXPECT_EQ(shared.holdPhase, 1) << "Kid-Secure mode never changes holdPhase";
  EXPECT_EQ(shared.delayCount, 1234) << "+ and - do not change the delay here";
  EXPECT_EQ(!EventsStartingWith("kidsecure off").empty(), c.returnedToNormal);
  if (c.returnedToNormal) { EXPECT_EQ(screen().Mode(), ScreenMode::Vga12h); }
}

const std::string kEscKey(1, kEsc);
const KidCase kKidCases[] = {
    {"LetterSweeps", {"k"}, 1, 0, false, 66},
    {"PlusSweeps", {"+"}, 1, 0, false, 66},
    {"OneEscIsSilent", {kEscKey}, 1, 1, false, 0},
    {"TwoEsc", {kEscKey, kEscKey}, 1, 2, false, 0},
    {"ThreeEscReturn", {kEscKey, kEscKey, kEscKey}, 0, 0, true, 0},
    {"OtherKeyRestartsCount", {kEscKey, kEscKey, "q", kEscKey}, 1, 1, false, 0},
    {"ArrowBetween", {kEscKey, ExtendedKey(72), kEscKey, kEscKey}, 1, 2, false, 0},
    {"PointerPressSweeps", {PointerPressKey()}, 1, 0, false, 66},
    {"PointerPressRestartsCount", {kEscKey, kEscKey, PointerPressKey(), kEscKey}, 1, 1, false, 0},
};

INSTANTIATE_TEST_SUITE_P(Sequences, KidSecureKeys, ::testing::ValuesIn(kKidCases),
                         [](const auto& p) { return std::string(p.param.name); });

class PointerPresses : public ShowFixture {};

// Twenty presses at once (a palm on the glass) during the title: the key buffer takes
// fifteen, as it would of keys, and each of those sounds its three tones and lets the
// title go on.
TEST_F(PointerPresses, QueueAsKeysAndAFullBufferDropsTheRest) {
  std::vector<sim::ScriptedKey> presses;
  for (int i = 0; i < 20; ++i) presses.push_back(testing::KeyAtPoll(5, "click"));
  Boot(presses, 200);
  EXPECT_EQ(RunWholeShow("30000"), std::nullopt);  // stopped before poll 201
  std::vector<std::string> expected;
  for (int i = 0; i < 15; ++i) {
    expected.push_back("key #0#255");
    for (int t = 0; t < 3; ++t) expected.push_back("tone");
  }
  std::vector<std::string> got;
  for (const std::string& e : Events()) {
    if (e.rfind("key", 0) == 0) got.push_back(e);
    if (e.rfind("tone", 0) == 0) got.push_back("tone");
  }
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(EventsStartingWith("phase").empty()) << "a press chooses no phase";
  EXPECT_TRUE(EventsStartingWith("scheduler").empty());
}

class KidSecureSweep : public ShowFixture {};

TEST_F(KidSecureSweep, RisesAndFallsFromARandomBase) {
  SetScreenMode(kMode12h);
  shared.kidSecure = 1;
  machine().keys.Push("x");
  machine().keys.Push("y");  // waiting behind it: the first discarding read eats it
  machine().keys.Push("w");  // and this one the second
  machine().keys.Push("v");  // this one survives
  RandomSource probe = machine().random;
  const int base = RoundToInt(probe.Next() * 2000);
  EXPECT_THROW(StepCheck(), Transfer);
  ASSERT_EQ(tones.size(), 66u);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(tones[i].hz, base + 200 + 22 * i) << i;
  EXPECT_EQ(tones[33].hz, base + 926);  // the falling half starts one step higher
  EXPECT_EQ(tones[65].hz, base + 222);
  for (const auto& t : tones) EXPECT_EQ(t.units, 4);
  EXPECT_EQ(shared.lastKey, "");
  EXPECT_EQ(PollKey(), "v");
}

TEST_F(KidSecureSweep, EntryShowsTheBannerAndLocks) {
  SetScreenMode(kMode13h);
  machine().keys.Push(" ");
  const ShowTime before = machine().clock.Now();
  EXPECT_THROW(StepCheck(), Transfer);
  // The banner holds the show for about 0.4 s: 3333 lines of 193 pixels, plus the tones.
  const ShowTime banner = machine().clock.Now() - before;
  EXPECT_GT(banner, 3333 * (cost::kDrawCall + 193 * cost::kPixelWrite));
  EXPECT_LT(banner, 3333 * (cost::kDrawCall + 193 * cost::kPixelWrite) + cost::ToneUnits(40));
  EXPECT_EQ(shared.kidSecure, 1);
  EXPECT_TRUE(machine().kidSecureLock);
  EXPECT_EQ(screen().Mode(), ScreenMode::Vga12h);
  // The flickering line at y = 22 from x 0 to 192, and the message in row 1.
  int inkInRow1 = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24 * 8; ++x) inkInRow1 += screen().At(x, y) == 15;
  EXPECT_GT(inkInRow1, 100);
  EXPECT_EQ(screen().At(193, 22), 0);
  EXPECT_EQ(EventsStartingWith("kidsecure"), std::vector<std::string>{"kidsecure on"});
}

}  // namespace
}  // namespace vurn
