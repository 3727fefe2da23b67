/*
 * Runs DelayFromTail on one text per test instance and compares the optional 16-bit delay it
 * returns. A blank text must give no value, while a text that holds no number gives 0. Reading
 * stops at the first character that does not fit, and the result is rounded with ties to even and
 * clamped to 16 bits.
 */
#include <gtest/gtest.h>

#include "platform/model/number_reader.h"

namespace vurn {
namespace {

struct TailCase {
  const char* tail;
  std::optional<std::int16_t> delay;
};

class DelayFromTailTest : public ::testing::TestWithParam<TailCase> {};

TEST_P(DelayFromTailTest, ReadsTheStartingDelay) {
  EXPECT_EQ(DelayFromTail(GetParam().tail), GetParam().delay) << "tail '" << GetParam().tail << "'";
}

// "25E-1" is 2.5 and rounds to 2; "&18" is octal and stops at the 8, leaving 1. Tabs and line
// feeds are skipped, but a carriage return ends the number. Instances are named by index because
// test names cannot hold the tails' punctuation.
INSTANTIATE_TEST_SUITE_P(
    Tails, DelayFromTailTest,
    ::testing::Values(
        TailCase{"", std::nullopt}, TailCase{"   ", std::nullopt},  // no tail: default stays
        TailCase{"500", 500}, TailCase{"5 0 0", 500}, TailCase{"  500", 500}, TailCase{"-7", -7},
        TailCase{"- 7", -7}, TailCase{"+12", 12}, TailCase{"2E2", 200}, TailCase{"2e2", 200},
        TailCase{"1D2", 100}, TailCase{"1d2", 100}, TailCase{"2E+2", 200}, TailCase{"25E-1", 2},
        TailCase{"1E", 1}, TailCase{"&H10", 16}, TailCase{"&h1f", 31}, TailCase{"&O17", 15},
        TailCase{"&17", 15}, TailCase{"&H", 0}, TailCase{"&18", 1},
        TailCase{"& 17", 0},  // no blanks skipped after &
        TailCase{"hello", 0}, TailCase{".", 0}, TailCase{"-", 0}, TailCase{"E5", 0},
        TailCase{"2.5", 2}, TailCase{"3.5", 4}, TailCase{"-2.5", -2}, TailCase{"0.5", 0},
        TailCase{"12abc", 12}, TailCase{"1.2.3", 1}, TailCase{"7\r99", 7}, TailCase{"1\t2\n3", 123},
        // Beyond the 16-bit range: clamped to it.
        TailCase{"1E9", 32767}, TailCase{"-1E9", -32768}, TailCase{"32767", 32767},
        TailCase{"32768", 32767}, TailCase{"-32768", -32768}, TailCase{"-32769", -32768},
        TailCase{"&HFFFFF", 32767}, TailCase{"1E999999999999", 32767},
        TailCase{"1E0000000000002", 100}, TailCase{"99999999999999999999999", 32767}),
    [](const auto& p) { return "Case" + std::to_string(p.index); });

}  // namespace
}  // namespace vurn
