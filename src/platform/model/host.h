// What the model needs of the world around it. A host is thin: it moves keys in, frames
// and samples out, and lines the show clock up with its own idea of time.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/model/cost_model.h"
#include "platform/model/tone_timeline.h"

namespace vurn {

class Machine;

// Thrown by a host to end the show from inside a service call (the simulator's stop
// rules, a close request or a signal). Program control never catches it.
struct HostStop {
  int status = 0;
};

// Where the trace goes: one finished line at a time, without its newline.
using TraceSink = std::function<void(std::string_view line)>;

class Host {
 public:
  virtual ~Host() = default;

  // The show clock has moved on to m.clock.Now(). The real host sleeps here until the
  // wall clock catches up; the simulator delivers keys scripted for this time.
  virtual void TimePassed(Machine& m) = 0;

  // Keyboard poll number `poll` (counted from 1) is about to read the queue.
  virtual void BeforePoll(Machine& m, std::uint64_t poll) = 0;

  // Waits until show time `until` or until a key goes down, whichever comes first, and
  // returns the show time the wait ended at. A key that ends it stays queued.
  virtual ShowTime WaitForKeyDown(Machine& m, ShowTime until) = 0;

  // A tone has been laid on the timeline.
  virtual void ToneQueued(const Tone&) {}

  // Where the trace goes: every host the same way, and nowhere until a sink is set.
  void SetTraceSink(TraceSink sink) { traceSink_ = std::move(sink); }
  bool Tracing() const { return static_cast<bool>(traceSink_); }
  // One finished trace line, without its newline; only called when Tracing().
  void TraceLine(std::string_view line) const { traceSink_(line); }

 private:
  TraceSink traceSink_;
};

}  // namespace vurn
