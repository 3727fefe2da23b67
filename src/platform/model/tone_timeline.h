// The speaker's tones laid out on the show clock: each has a start, a length in units
// of 1/32 clock tick and a frequency. Tones follow each other back to back.
//
// The timeline keeps no tones, only where the last one ends: that is all the waiting
// rule and the next tone's start need. Whoever plays the tones (the audio output, the
// WAV writer) is told of each as it is queued and keeps what it needs itself, so a show
// that runs all day on a child's keys holds no more than it did after the first one.
#pragma once

#include <cstdint>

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

  // Queues a tone right after the last one, or at `now` if the speaker has gone quiet,
  // and returns it.
  Tone Queue(ShowTime now, int hz, int units);

  // End of the last tone queued; 0 when none ever was.
  ShowTime End() const { return end_; }

 private:
  ShowTime end_ = 0;
};

}  // namespace vurn
