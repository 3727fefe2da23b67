#include "platform/model/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace vurn {
namespace {

// One cycle of a band-limited square wave per harmonic limit: the table with limit H
// holds the odd harmonics 1, 3, ... H. A tone uses the richest table whose highest
// harmonic stays below the cut-off; octave steps lose at most the top half of the
// harmonics a tone could have had, all of them high above what matters to the ear.
constexpr int kTableSize = 2048;  // holds harmonics up to 1023 without folding
constexpr std::array<int, 9> kHarmonicLimits = {1, 3, 7, 15, 31, 63, 127, 255, 511};

// Harmonics must stay below this fraction of the sample rate (Nyquist is 0.5): the
// rest of the way leaves room for the table's interpolation and the output's filters.
constexpr double kCutoff = 0.45;

using Table = std::array<float, kTableSize + 1>;  // one extra entry: the wrap for interpolation

const std::vector<Table>& Tables() {
  static const std::vector<Table> tables = [] {
    std::array<double, kTableSize> sine{};
    for (int i = 0; i < kTableSize; ++i) sine[i] = std::sin(2 * std::numbers::pi * i / kTableSize);
    std::vector<Table> out;
    std::vector<double> sum(kTableSize, 0.0);
    int k = 1;  // the next odd harmonic to add
    for (const int limit : kHarmonicLimits) {
      for (; k <= limit; k += 2) {
        for (int i = 0; i < kTableSize; ++i)
          sum[i] += sine[(static_cast<long>(k) * i) % kTableSize] / k;
      }
      // Each table peaks at full scale, so loudness hardly changes from table to table
      // (the overshoot at the edges grows with the harmonics).
      double peak = 0;
      for (const double v : sum) peak = std::max(peak, std::abs(v));
      Table t{};
      for (int i = 0; i < kTableSize; ++i) t[i] = static_cast<float>(sum[i] / peak);
      t[kTableSize] = t[0];
      out.push_back(t);
    }
    return out;
  }();
  return tables;
}

// The richest table for `pitch` at `rate`, or nullptr when even the fundamental is
// above the cut-off (an ultrasonic tone: silence).
const Table* TableFor(double pitch, int rate) {
  if (pitch <= 0) return nullptr;
  const double highest = kCutoff * rate / pitch;
  const Table* best = nullptr;
  for (std::size_t i = 0; i < kHarmonicLimits.size(); ++i) {
    if (kHarmonicLimits[i] <= highest) best = &Tables()[i];
  }
  return best;
}

}  // namespace

double SpeakerPitch(int hz) {
  if (hz <= 0) return 0;
  const long long divisor =
      std::clamp(std::llround(static_cast<double>(kTimerClockHz) / hz), 1LL, 65536LL);
  return static_cast<double>(kTimerClockHz) / static_cast<double>(divisor);
}

Synth::Synth(int sampleRate, int volume)
    : rate_(sampleRate), gain_(32767.0f * static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f) {
  Tables();  // built here, not in the first audio callback
}

std::int64_t Synth::SamplesIn(ShowTime span) const {
  // Whole seconds apart from the rest, so a long show cannot overflow.
  const std::int64_t seconds = span / cost::kNanosPerSecond;
  const std::int64_t rest = span % cost::kNanosPerSecond;
  return seconds * rate_ + (rest * rate_ + cost::kNanosPerSecond / 2) / cost::kNanosPerSecond;
}

void Synth::Add(const Tone& tone, std::int64_t runStart) {
  Placed p;
  p.pitch = SpeakerPitch(tone.hz);
  const bool continues = haveRun_ && tone.start == lastShowEnd_;
  std::int64_t start = continues ? runSampleStart_ + SamplesIn(tone.start - runShowStart_) : 0;
  if (!continues || start < position_) {
    start = std::max({runStart, position_, lastEnd_});
    haveRun_ = true;
    runShowStart_ = tone.start;
    runSampleStart_ = start;
    p.newRun = true;
  }
  p.start = start;
  p.end = runSampleStart_ + SamplesIn(tone.End() - runShowStart_);
  lastShowEnd_ = tone.End();
  lastEnd_ = p.end;
  if (p.end > p.start) laid_.push_back(p);
}

void Synth::Render(std::int16_t* out, std::size_t frames) {
  const std::int64_t stop = position_ + static_cast<std::int64_t>(frames);
  while (position_ < stop) {
    while (!laid_.empty() && laid_.front().end <= position_) laid_.pop_front();
    if (laid_.empty() || laid_.front().start > position_) {
      const std::int64_t quietUntil = laid_.empty() ? stop : std::min(stop, laid_.front().start);
      std::fill(out, out + (quietUntil - position_), std::int16_t{0});
      out += quietUntil - position_;
      position_ = quietUntil;
      continue;
    }
    const Placed& tone = laid_.front();
    if (tone.newRun && position_ == tone.start) phase_ = 0;
    const std::int64_t until = std::min(stop, tone.end);
    const Table* table = TableFor(tone.pitch, rate_);
    const double step = tone.pitch / rate_;
    for (; position_ < until; ++position_) {
      float v = 0;
      if (table != nullptr) {
        const double at = phase_ * kTableSize;
        const int i = static_cast<int>(at);
        const float frac = static_cast<float>(at - i);
        v = (*table)[i] + ((*table)[i + 1] - (*table)[i]) * frac;
      }
      *out++ = static_cast<std::int16_t>(std::lrint(v * gain_));
      phase_ += step;
      phase_ -= std::floor(phase_);
    }
  }
}

}  // namespace vurn
