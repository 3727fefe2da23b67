// What one round of focus and key events says about GNOME's question on the lock's
// shortcuts, case by case: each row is a sequence the shell was seen to give.
#include "platform/sdl/wayland/gnome_question.h"

#include <gtest/gtest.h>

namespace vurn::sdl {
namespace {

struct QuestionCase {
  const char* what;
  QuestionRound round;
  QuestionAnswer answer;
};

QuestionRound Round(std::uint64_t waitedMs) {
  QuestionRound r;
  r.underGnome = true;
  r.waitedMs = waitedMs;
  return r;
}
QuestionRound FocusBack(QuestionRound r, bool ours = true) {
  r.focusCame = true;
  r.focusOurs = ours;
  return r;
}
QuestionRound AfterQuestion(QuestionRound r) {
  r.focusWentToQuestion = true;
  return r;
}
QuestionRound WithKey(QuestionRound r) {
  r.keyReached = true;
  return r;
}
QuestionRound StoreReadAgo(QuestionRound r, std::uint64_t ms) {
  r.sinceStoreReadMs = ms;
  return r;
}
QuestionRound NotGnome(QuestionRound r) {
  r.underGnome = false;
  return r;
}

const QuestionCase kCases[] = {
    {"the focus back from the question it went to: Deny", FocusBack(AfterQuestion(Round(300))),
     QuestionAnswer::Denied},
    {"the same on a compositor that is not GNOME", NotGnome(FocusBack(AfterQuestion(Round(300)))),
     QuestionAnswer::Denied},
    {"a first focus soon after the request: the question is still to come",
     FocusBack(Round(10)), QuestionAnswer::ReadTheStore},
    {"a first focus just under the wait", FocusBack(Round(kAnsweredAfterMs - 1)),
     QuestionAnswer::ReadTheStore},
    {"a first focus long after the request came with the answer",
     FocusBack(Round(kAnsweredAfterMs)), QuestionAnswer::Denied},
    {"a first focus elsewhere than GNOME says nothing", NotGnome(FocusBack(Round(5000))),
     QuestionAnswer::NotKnown},
    // The shell gave the focus and took it for its question in the one batch read.
    {"a focus that came and went again in one batch is no answer",
     StoreReadAgo(FocusBack(AfterQuestion(Round(300)), false), 0), QuestionAnswer::NotKnown},
    // The question held the keyboard without taking the focus: only keys say it went.
    {"a key long after the request: the question is gone", WithKey(Round(kAnsweredAfterMs)),
     QuestionAnswer::Denied},
    {"a key before the question could have come", WithKey(Round(kAnsweredAfterMs - 1)),
     QuestionAnswer::NotKnown},
    {"a key elsewhere than GNOME says nothing", NotGnome(WithKey(Round(5000))),
     QuestionAnswer::NotKnown},
    {"the focus rules come first: a key with a first focus soon after",
     WithKey(FocusBack(Round(10))), QuestionAnswer::ReadTheStore},
    {"the store read again after its interval", StoreReadAgo(Round(kQuestionWithinMs),
                                                               kReadStoreEveryMs),
     QuestionAnswer::ReadTheStore},
    {"the store not read again within its interval",
     StoreReadAgo(Round(kQuestionWithinMs), kReadStoreEveryMs - 1), QuestionAnswer::NotKnown},
    {"the store not read before the question could have come",
     StoreReadAgo(Round(kQuestionWithinMs - 1), kReadStoreEveryMs), QuestionAnswer::NotKnown},
};

TEST(GnomeQuestionTest, EachRoundOfEventsGivesItsAnswer) {
  for (const QuestionCase& c : kCases)
    EXPECT_EQ(JudgeQuestion(c.round), c.answer) << c.what;
}

}  // namespace
}  // namespace vurn::sdl
