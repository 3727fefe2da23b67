#include "platform/model/tone_timeline.h"

#include "platform/model/rounding.h"

namespace vurn {

int ToneUnitsFor(float ticks) {
  const int n = RoundToWide(22.0f * ticks);
  return n + n / 2;
}

ShowTime ToneTimeline::ReadyAt(ShowTime now) const {
  const ShowTime twoUnits = cost::ToneUnits(2);
  // "Less than 2 units remain": one nanosecond past the moment exactly two remain.
  const ShowTime ready = end_ - twoUnits + 1;
  return ready > now ? ready : now;
}

Tone ToneTimeline::Queue(ShowTime now, int hz, int units) {
  const Tone tone{end_ > now ? end_ : now, units, hz};
  end_ = tone.End();
  return tone;
}

}  // namespace vurn
