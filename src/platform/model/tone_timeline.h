// The speaker's tones laid out on the show clock: each has a start, a length in units
// of 1/32 clock tick and a frequency. Tones follow each other back to back.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/model/cost_model.h"

namespace vurn {

struct Tone {
  ShowTime start = 0;
  int units = 0;
  int hz = 0;
  ShowTime End() const { return start + cost::ToneUnits(units); }
  bool operator==(const Tone&) const = default;
};

// Units of a tone lasting `ticks` clock ticks: n + floor(n / 2) with n = round(22 * ticks).
int ToneUnitsFor(float ticks);

class ToneTimeline {
 public:
  // PlayTone may queue its tone once less than 2 units of earlier tones remain:
  // the earliest show time at or after `now` when that holds.
  ShowTime ReadyAt(ShowTime now) const;

  // Queues a tone right after the last one, or at `now` if the speaker has gone quiet.
  const Tone& Queue(ShowTime now, int hz, int units);

  // End of the last tone queued; 0 when none ever was.
  ShowTime End() const { return end_; }

  const std::deque<Tone>& Tones() const { return tones_; }
  // Forgets tones that ended before `when`, so a long show does not keep them all.
  void DropEndedBefore(ShowTime when);

 private:
  std::deque<Tone> tones_;
  ShowTime end_ = 0;
};

}  // namespace vurn
