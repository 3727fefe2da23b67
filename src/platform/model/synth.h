// The PC speaker as a synthesiser: turns the tones of the timeline into samples. Both
// the real host's audio output and the simulator's WAV file use it, so they sound alike.
//
// A tone sounds the square wave the PC's timer made of it: 1193182 Hz divided by a whole
// divisor. The wave is built from its odd harmonics, only those below the output's
// Nyquist frequency, so high tones stay clean instead of aliasing into noise.
//
// Tones that follow each other on the timeline play gapless, each exactly as long as its
// units say: a run of such tones is laid out in samples from the run's start, so the
// fractions of a sample carry from one tone to the next instead of being lost per tone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/model/tone_timeline.h"

namespace vurn {

// The frequency of the timer's input clock.
inline constexpr int kTimerClockHz = 1193182;

// The pitch the speaker sounds when asked for `hz`: the timer clock over the rounded
// divisor (a 16-bit counter: at most 65536). 0 for no pitch at all (hz of 0 or less).
double SpeakerPitch(int hz);

class Synth {
 public:
  static constexpr int kDefaultVolume = 30;  // percent of full scale

  // volume: 0 (silent) to 100 (a full-scale square wave).
  Synth(int sampleRate, int volume = kDefaultVolume);

  int SampleRate() const { return rate_; }

  // Samples in `span` of show time, rounded to the nearest.
  std::int64_t SamplesIn(ShowTime span) const;

  // Lays a tone after those already laid, in timeline order. A tone that starts where
  // the one before it ended continues that run without a gap; any other starts a new run
  // at sample position `runStart`. A tone whose place has already been rendered (it came
  // too late) starts a new run at once.
  void Add(const Tone& tone, std::int64_t runStart);

  // Renders the next `frames` samples; silence where no tone sounds.
  void Render(std::int16_t* out, std::size_t frames);

  // Samples rendered so far.
  std::int64_t Position() const { return position_; }

  // Where a laid tone sounds: samples [start, end) at `pitch` Hz.
  struct Placed {
    std::int64_t start = 0, end = 0;
    double pitch = 0;
    bool newRun = false;  // the wave starts from phase 0 here
  };
  // The tones laid and not yet wholly rendered, in order.
  const std::deque<Placed>& Laid() const { return laid_; }

  // The end of the last tone laid, in samples (0 before any).
  std::int64_t End() const { return lastEnd_; }

 private:
  int rate_;
  float gain_;
  std::int64_t position_ = 0;
  std::deque<Placed> laid_;
  // The run the last tone belongs to: its first tone's show time and sample position.
  bool haveRun_ = false;
  ShowTime runShowStart_ = 0;
  std::int64_t runSampleStart_ = 0;
  ShowTime lastShowEnd_ = 0;
  std::int64_t lastEnd_ = 0;
  // Phase of the wave in cycles, [0, 1); kept across the tones of a run.
  double phase_ = 0;
};

}  // namespace vurn
