// The speaker synthesiser: pitch as the PC timer made it, band limiting, volume, and
// tones laid back to back without gaps, each exactly as long as its units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/model/cost_model.h"
#include "platform/model/synth.h"

namespace vurn {
namespace {

constexpr int kRate = 44100;

// A tone of `units` starting at show time `start`.
Tone MakeTone(ShowTime start, int units, int hz) { return Tone{start, units, hz}; }

std::vector<std::int16_t> Render(Synth& s, std::size_t n) {
  std::vector<std::int16_t> out(n, 12345);  // anything but silence, to see it overwritten
  s.Render(out.data(), n);
  return out;
}

// Upward zero crossings per second over [from, to).
double CrossingRate(const std::vector<std::int16_t>& v, std::size_t from, std::size_t to,
                    int rate) {
  int crossings = 0;
  std::size_t first = 0, last = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (v[i - 1] < 0 && v[i] >= 0) {
      if (crossings == 0) first = i;
      last = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first);
}

// The strength of frequency `hz` in v[from, to) (a single DFT bin).
double Magnitude(const std::vector<std::int16_t>& v, std::size_t from, std::size_t to, double hz,
                 int rate) {
  double re = 0, im = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double a = 2 * std::numbers::pi * hz * static_cast<double>(i - from) / rate;
    re += v[i] * std::cos(a);
    im += v[i] * std::sin(a);
  }
  return std::hypot(re, im) / static_cast<double>(to - from);
}

// About one second of tone: 18.2 ticks of 32 units.
constexpr int kSecondOfUnits = 582;

TEST(SpeakerPitch, IsTheTimerClockOverTheRoundedDivisor) {
  const struct Case {
    int hz;
    double pitch;
  } cases[] = {
      {1000, 1193182.0 / 1193},  // 1193.182 rounds down
      {7000, 1193182.0 / 170},   // 170.45: the speaker sounds 7018.7 Hz, not 7000
      {400, 1193182.0 / 2983},   // 2982.955 rounds up
      {37, 1193182.0 / 32248},
      {19, 1193182.0 / 62799},
      {1, 1193182.0 / 65536},  // the 16-bit counter's longest period
      {0, 0},
      {-5, 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(SpeakerPitch(c.hz), c.pitch) << c.hz;
}

TEST(Synth, ToneSoundsAtTheSpeakersPitch) {
  for (const int hz : {220, 1000, 3000, 7000}) {
    Synth s(kRate);
    s.Add(MakeTone(0, kSecondOfUnits, hz), 0);
    const auto out = Render(s, kRate);
    EXPECT_NEAR(CrossingRate(out, 0, out.size() * 99 / 100, kRate), SpeakerPitch(hz), 0.5) << hz;
  }
}

TEST(Synth, HighTonesDoNotAlias) {
  // 5000 Hz as a naive square wave would fold its 5th and 7th harmonics (25 and 35 kHz)
  // back to 19.1 and 9.1 kHz. Band-limited, only the harmonics below Nyquist are there.
  Synth s(kRate);
  s.Add(MakeTone(0, kSecondOfUnits, 5000), 0);
  const auto out = Render(s, kRate / 2);
  const double pitch = SpeakerPitch(5000);
  const double fundamental = Magnitude(out, 0, out.size(), pitch, kRate);
  EXPECT_GT(fundamental, 1000);
  EXPECT_GT(Magnitude(out, 0, out.size(), 3 * pitch, kRate), fundamental / 5);  // the 3rd is kept
  EXPECT_LT(Magnitude(out, 0, out.size(), kRate - 5 * pitch, kRate), fundamental / 1000);
  EXPECT_LT(Magnitude(out, 0, out.size(), 7 * pitch - kRate, kRate), fundamental / 1000);
}

TEST(Synth, LowTonesAreSquare) {
  // A 200 Hz tone keeps its harmonics: most samples sit near the peak, as a square
  // wave's do, not spread out as a sine's.
  Synth s(kRate, 100);
  s.Add(MakeTone(0, kSecondOfUnits, 200), 0);
  const auto out = Render(s, kRate / 2);
  int nearPeak = 0;
  for (const auto v : out) nearPeak += std::abs(v) > 26000;
  EXPECT_GT(nearPeak, static_cast<int>(out.size()) * 8 / 10);
}

TEST(Synth, VolumeScalesTheAmplitude) {
  auto peak = [](int volume) {
    Synth s(kRate, volume);
    s.Add(MakeTone(0, 100, 440), 0);
    int p = 0;
    for (const auto v : Render(s, kRate / 10)) p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
  };
  const int full = peak(100);
  EXPECT_GT(full, 32767 * 99 / 100);
  EXPECT_NEAR(peak(50), full / 2, 2);
  EXPECT_NEAR(peak(Synth::kDefaultVolume), full * Synth::kDefaultVolume / 100, 2);
  EXPECT_EQ(peak(0), 0);
  EXPECT_EQ(peak(250), peak(100));  // clamped to full scale
}

TEST(Synth, SilentBeforeTheFirstAndAfterTheLastTone) {
  Synth s(kRate);
  const ShowTime start = cost::kNanosPerSecond / 10;
  s.Add(MakeTone(start, 9, 440), s.SamplesIn(start));
  const auto out = Render(s, kRate / 2);
  const std::int64_t first = s.SamplesIn(start);
  const std::int64_t last = s.SamplesIn(start + cost::ToneUnits(9));
  for (std::int64_t i = 0; i < first; ++i) ASSERT_EQ(out[i], 0) << i;
  int sounding = 0;
  for (std::int64_t i = first; i < last; ++i) sounding += out[i] != 0;
  EXPECT_GE(sounding, (last - first) * 9 / 10);
  for (std::size_t i = last; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  // And silence goes on once everything laid is played.
  for (const auto v : Render(s, 1000)) ASSERT_EQ(v, 0);
}

TEST(Synth, BackToBackTonesAreGaplessAndCarryTheRemainder) {
  // Four units are 302.88 samples at 44.1 kHz. Twenty such tones back to back last
  // 6057.6 samples: laid one by one with the remainder carried, they end at sample
  // 6058, and each is 302 or 303 samples long, never a rounded-per-tone 303 each.
  Synth s(kRate);
  const ShowTime unitsLength = cost::ToneUnits(4);
  ShowTime t = 0;
  for (int i = 0; i < 20; ++i) {
    s.Add(MakeTone(t, 4, 500 + 100 * i), 777);  // runStart only counts for the first
    t += unitsLength;
  }
  const auto& laid = s.Laid();
  ASSERT_EQ(laid.size(), 20u);
  EXPECT_EQ(laid.front().start, 777);
  for (std::size_t i = 0; i < laid.size(); ++i) {
    const double exactEnd = 777 + (i + 1) * (4.0 * kRate / (32 * 18.2));
    EXPECT_NEAR(static_cast<double>(laid[i].end), exactEnd, 0.5) << i;
    if (i > 0) { EXPECT_EQ(laid[i].start, laid[i - 1].end) << i; }
    EXPECT_TRUE(laid[i].end - laid[i].start == 302 || laid[i].end - laid[i].start == 303) << i;
    EXPECT_EQ(laid[i].newRun, i == 0) << i;
  }
  EXPECT_EQ(s.End(), 777 + 6058);
  // No silent stretch anywhere in the run: sound from its first sample to its last.
  const auto out = Render(s, 777 + 6058 + 100);
  int longestQuiet = 0, quiet = 0;
  for (int i = 777; i < 777 + 6058; ++i) {
    quiet = out[i] == 0 ? quiet + 1 : 0;
    longestQuiet = std::max(longestQuiet, quiet);
  }
  EXPECT_LE(longestQuiet, 1);
  EXPECT_EQ(out[777 + 6058], 0);
}

TEST(Synth, ATonesAfterAGapStartsANewRunWhereTheCallerSays) {
  Synth s(kRate);
  s.Add(MakeTone(0, 4, 500), 0);
  const ShowTime later = cost::ToneUnits(4) + cost::kNanosPerSecond / 100;  // 10 ms of silence
  s.Add(MakeTone(later, 4, 600), 5000);
  ASSERT_EQ(s.Laid().size(), 2u);
  EXPECT_TRUE(s.Laid()[1].newRun);
  EXPECT_EQ(s.Laid()[1].start, 5000);
  EXPECT_EQ(s.Laid()[1].end, 5000 + 303);
}

TEST(Synth, ALateToneStartsAtOnceInsteadOfInThePast) {
  // The live output renders ahead; a tone that arrives after its place has been played
  // sounds as soon as it can, whole.
  Synth s(kRate);
  s.Add(MakeTone(0, 4, 500), 0);
  Render(s, 2000);
  s.Add(MakeTone(cost::ToneUnits(4), 9, 700), 0);
  ASSERT_EQ(s.Laid().size(), 1u);
  EXPECT_EQ(s.Laid()[0].start, 2000);
  EXPECT_EQ(s.Laid()[0].end - s.Laid()[0].start, s.SamplesIn(cost::ToneUnits(9)));
}

TEST(Synth, UltrasonicTonesAreSilentButKeepTheirTime) {
  Synth s(kRate);
  s.Add(MakeTone(0, 9, 30000), 0);
  s.Add(MakeTone(cost::ToneUnits(9), 9, 440), 0);
  const auto out = Render(s, 2 * 682);
  for (int i = 0; i < 681; ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_NE(out[700], 0);
}

}  // namespace
}  // namespace vurn
