/*
 * Pins down the random source's sequence, its reseeding and the rounding that turns draws into
 * whole numbers. The state carries over from draw to draw, so expected values depend on the order
 * of calls.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/model/random_source.h"
#include "platform/model/rounding.h"

namespace vurn {
namespace {

TEST(RandomSource, FirstDrawsFromTheStartState) {
  RandomSource r;
  const double expected[] = {0.7055475, 0.5334240, 0.5795186, 0.2895625, 0.3019480};
  for (const double e : expected) EXPECT_NEAR(r.Next(), e, 5e-8);
}

TEST(RandomSource, FromZeroState) {
  RandomSource r;
  r.SetState(0);
  // The draw is the new state divided by 2 to the 24th. A 24-bit state fits a float exactly, so
  // plain equality holds.
  EXPECT_EQ(r.Next(), 12820163.0f / 16777216.0f);
  EXPECT_EQ(r.State(), 12820163u);
}

TEST(RandomSource, ReseedPutsTheXorOfTheHighWordsIntoBits8To23) {
  struct Case {
    double x;
    std::uint32_t before, after;
  };
  // 1.0 is 0x3FF00000'00000000: bits 48-63 0x3FF0, bits 32-47 0x0000.
  // 12345.67 is 0x40C81CD5'C28F5C29: 0x40C8 ^ 0x1CD5 = 0x5C1D.
  // 0.0 clears bits 8-23 and keeps the low byte.
  const Case cases[] = {
      {1.0, 0x000000, 0x3FF000},
      {1.0, 0xABCDEF, 0x3FF0EF},
      {12345.67, 0x000012, 0x5C1D12},
      {0.0, 0xFFFFFF, 0x0000FF},
  };
  for (const auto& c : cases) {
    RandomSource r;
    r.SetState(c.before);
    r.Reseed(c.x);
    EXPECT_EQ(r.State(), c.after) << c.x;
  }
}

TEST(RoundToInt, TiesGoToEven) {
  const struct {
    float in;
    int out;
  } cases[] = {{0.5f, 0},   {1.5f, 2},    {2.5f, 2},    {3.5f, 4},       {-0.5f, 0},
               {-1.5f, -2}, {2.4999f, 2}, {2.5001f, 3}, {7400.0f, 7400}, {-10.5f, -10}};
  for (const auto& c : cases) EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
  EXPECT_EQ(RoundToWide(std::nan("")), 0);
  // Values beyond the int range are clamped to its end.
  EXPECT_EQ(RoundToWide(1e12), 2147483647);
}

TEST(RoundToInt, RandomTimesNSpansZeroToNWithHalfWeightEnds) {
  RandomSource r;
  int counts[17] = {};
  const int draws = 170000;
  // The product rounds to 0 through 16, hence 17 counters. A middle value collects an interval of
  // width 1, about 10625 draws; 0 and 16 get only half an interval each, about 5312.
  for (int i = 0; i < draws; ++i) ++counts[RoundToInt(r.Next() * 16)];
  const double middle = draws / 16.0;
  for (int v = 1; v <= 15; ++v) EXPECT_NEAR(counts[v], middle, middle * 0.05) << v;
  EXPECT_NEAR(counts[0], middle / 2, middle * 0.05);
  EXPECT_NEAR(counts[16], middle / 2, middle * 0.05);
}

}  // namespace
}  // namespace vurn
