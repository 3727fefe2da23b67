// The simulator's WAV output: a valid 16-bit mono file holding the whole run.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/model/cost_model.h"
#include "platform/sim/wav_file.h"

namespace vurn::sim {
namespace {

// Each byte goes through unsigned char first: where plain char is signed, a byte from 0x80 up
// would sign-extend and fill the higher bits. The 16000 read below is stored as 80 3E 00 00, and
// gives 0x80 | 0x3E << 8.
std::uint32_t Le32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Samples follow a 44-byte header, two bytes each, low byte first, so sample 4000 starts at byte
// 8044. The caller must keep i inside the file.
std::int16_t Sample(const std::string& b, std::size_t i) {
  const std::size_t at = 44 + 2 * i;
  return static_cast<std::int16_t>(static_cast<unsigned char>(b[at]) |
                                   static_cast<unsigned char>(b[at + 1]) << 8);
}

TEST(WavFile, HoldsTheWholeRunWithEachToneAtItsShowTime) {
  const std::string path = ::testing::TempDir() + "/vurn_wav_test.wav";
  const ShowTime second = cost::kNanosPerSecond;
  // The second tone starts exactly where the first ends, so the sounding stretch has no gap.
  const std::vector<Tone> tones = {{second / 2, 9, 440}, {second / 2 + cost::ToneUnits(9), 9, 880}};
  ASSERT_TRUE(WriteWav(path, tones, 2 * second, 8000));
  std::ifstream in(path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());

  // Two seconds at 8000 Hz make 16000 samples. This has to be an ASSERT, since the reads below
  // index up to the last of them.
  ASSERT_EQ(b.size(), 44u + 2 * 16000);
  EXPECT_EQ(b.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 24), 8000u);        // sample rate
  EXPECT_EQ(Le32(b, 28), 16000u);       // bytes per second: mono, 16 bits
  // Two 16-bit fields are read as one word, the first in the low half: 0x00100002.
  EXPECT_EQ(Le32(b, 32) & 0xFFFF, 2u);  // bytes per frame
  EXPECT_EQ(Le32(b, 32) >> 16, 16u);    // bits per sample
  EXPECT_EQ(b.substr(36, 4), "data");
  EXPECT_EQ(Le32(b, 40), 32000u);

  // Silence until half a second, then the two tones (18 units, 247 samples), then silence.
  for (std::size_t i = 0; i < 4000; ++i) ASSERT_EQ(Sample(b, i), 0) << i;
  int sounding = 0;
  // A sample within a tone may itself be 0, so the count only has to pass 200 of 247.
  for (std::size_t i = 4000; i < 4247; ++i) sounding += Sample(b, i) != 0;
  EXPECT_GT(sounding, 200);
  // Sample 4247 is left unchecked, because 18 units last slightly more than 247 samples.
  for (std::size_t i = 4248; i < 16000; ++i) ASSERT_EQ(Sample(b, i), 0) << i;
}

TEST(WavFile, RunsOnUntilTheLastToneEnds) {
  const std::string path = ::testing::TempDir() + "/vurn_wav_tail.wav";
  // The run's end is given as 0, so the length comes from the tone alone.
  ASSERT_TRUE(WriteWav(path, {{0, 33, 440}}, 0, 8000));  // 33 units: 0.0567 s, 453 samples
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(static_cast<std::size_t>(in.tellg()), 44u + 2 * 453);
  std::remove(path.c_str());
}

TEST(WavFile, ARunLongerThanTheFormatHoldsIsRefusedNotCut) {
  const std::string path = ::testing::TempDir() + "/vurn_wav_long.wav";
  // A file left by an earlier run would defeat the check that nothing is written.
  std::remove(path.c_str());
  // At 8000 Hz the 32-bit byte count ends after 268435 s; one second more does not fit.
  constexpr ShowTime kTooLong = (kWavMostSamples / 8000 + 1) * cost::kNanosPerSecond;
  errno = 0;
  EXPECT_FALSE(WriteWav(path, {}, kTooLong, 8000));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_FALSE(std::ifstream(path).good()) << "nothing is written";
  // At two bytes a sample, 48695 s take 4294899000 bytes; another 88200 would pass 2^32.
  EXPECT_EQ(WavMostSeconds(), 48695);  // 13.5 hours at 44.1 kHz
}

// The limit is the format's own, to the sample: the longest run it holds is written
// (here into a device that is always full, so that the test writes nothing), one sample
// more is refused before anything is written.
TEST(WavFile, TheLongestRunTheFormatHoldsIsWrittenOneSampleMoreIsNot) {
  constexpr ShowTime kSample = cost::kNanosPerSecond / 8000;
  struct Case {
    ShowTime length;
    int error;
  };
  for (const Case& c : {Case{kWavMostSamples * kSample, ENOSPC},
                        Case{(kWavMostSamples + 1) * kSample, EFBIG}}) {
    errno = 0;
    EXPECT_FALSE(WriteWav("/dev/full", {}, c.length, 8000));
    EXPECT_EQ(errno, c.error) << c.length / kSample << " samples: " << std::strerror(errno);
  }
}

TEST(WavFile, StopsRenderingWhenAskedTo) {
  const std::string path = ::testing::TempDir() + "/vurn_wav_stop.wav";
  // Set before the call, so the writer finds the request already waiting.
  volatile std::sig_atomic_t stop = 1;
  errno = 0;
  EXPECT_FALSE(WriteWav(path, {}, 60 * cost::kNanosPerSecond, 8000, &stop));
  EXPECT_EQ(errno, EINTR);
  std::remove(path.c_str());
}

TEST(WavFile, UnwritablePathFails) {
  EXPECT_FALSE(WriteWav("/nonexistent-dir/x.wav", {}, cost::kNanosPerSecond));
}

}  // namespace
}  // namespace vurn::sim
