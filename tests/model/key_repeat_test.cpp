#include "platform/model/key_repeat.h"

#include <gtest/gtest.h>

namespace vurn {
namespace {

TEST(KeyRepeat, OnlyARepeatedEscWhileLockedIsDropped) {
  struct Case {
    bool repeat, esc, locked, counts;
  } const cases[] = {
      {false, true, true, true},  // each separate Esc press counts while locked
      {true, true, true, false},  // a held Esc does not count again
      {true, false, true, true},  // other keys repeat while locked, as a held key did
      {true, true, false, true},  // normal mode: a held Esc repeats as before
      {false, false, false, true}, {true, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyDownCounts(c.repeat, c.esc, c.locked), c.counts)
        << "repeat " << c.repeat << " esc " << c.esc << " locked " << c.locked;
  }
}

}  // namespace
}  // namespace vurn
