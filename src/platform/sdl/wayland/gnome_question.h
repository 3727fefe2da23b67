// GNOME Shell grants the lock's request for its shortcuts with an event of the protocol,
// but says nothing when its question is answered Deny: the window only sees where the
// keyboard goes. While the question is up it holds the keyboard, usually by taking the
// focus from the window (and giving it back with the answer), sometimes without (the
// window then sees the focus neither go nor come back, only keys stop reaching it). A
// window GNOME knows no desktop file of may also first get the focus only with the
// answer. What one round of those events says about the answer is judged here, with no
// window system in sight, so that each rule can be pinned case by case.
#pragma once

#include <cstdint>

namespace vurn::sdl {

// GNOME puts its question up this soon after a request, once the window has the focus:
// a request that waits longer with the focus on the show is not being asked about.
inline constexpr std::uint64_t kQuestionWithinMs = 250;
// A first focus (or a key) this long after the request came with the question's answer.
inline constexpr std::uint64_t kAnsweredAfterMs = 2000;
// How often the permission store is read while a request waits.
inline constexpr std::uint64_t kReadStoreEveryMs = 500;

// One round of events while a request waits for its answer.
struct QuestionRound {
  bool underGnome = false;  // GNOME Shell is on the session bus
  std::uint64_t waitedMs = 0;  // how long the oldest unanswered request has waited
  bool focusCame = false;  // the show's window got the focus since the last round...
  bool focusOurs = false;  // ... and has it now (it may have come and gone in one batch)
  // The focus went to something else while the request waited, and that was not
  // GNOME's overview (which the look-out closes): the question took it.
  bool focusWentToQuestion = false;
  bool keyReached = false;  // a key reached the show since the last round
  std::uint64_t sinceStoreReadMs = 0;  // since the store was last read
};

enum class QuestionAnswer {
  NotKnown,     // nothing to do yet
  Denied,       // the question was answered Deny: the lock asks anew
  ReadTheStore  // GNOME may keep the answer: read it (a Deny kept comes back as news)
};

inline QuestionAnswer JudgeQuestion(const QuestionRound& r) {
  if (r.focusCame && r.focusOurs) {
    if (r.focusWentToQuestion || (r.underGnome && r.waitedMs >= kAnsweredAfterMs))
      return QuestionAnswer::Denied;
    return r.underGnome ? QuestionAnswer::ReadTheStore : QuestionAnswer::NotKnown;
  }
  if (!r.underGnome) return QuestionAnswer::NotKnown;
  // Keys do not reach the show while the question is up.
  if (r.keyReached && r.waitedMs >= kAnsweredAfterMs) return QuestionAnswer::Denied;
  if (r.sinceStoreReadMs >= kReadStoreEveryMs && r.waitedMs >= kQuestionWithinMs)
    return QuestionAnswer::ReadTheStore;
  return QuestionAnswer::NotKnown;
}

}  // namespace vurn::sdl
