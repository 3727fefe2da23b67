// The sound of a simulator run as a WAV file: the tones rendered by the same synthesiser
// the real program plays through, 16-bit mono PCM.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/model/tone_timeline.h"

namespace vurn::sim {

inline constexpr int kWavSampleRate = 44100;

// A WAV file counts its bytes in 32 bits, the RIFF header's 36 bytes included: this many
// 16-bit samples fit, 48695 seconds (13.5 hours) at 44.1 kHz.
inline constexpr std::int64_t kWavMostSamples = (0xFFFFFFFFLL - 36) / 2;

// The longest show time a WAV at `sampleRate` holds, in whole seconds.
inline constexpr std::int64_t WavMostSeconds(int sampleRate = kWavSampleRate) {
  return kWavMostSamples / sampleRate;
}

// Writes `tones` (in timeline order), each at its place in show time, from show time 0
// to `length` or to the end of the last tone, whichever is later. Returns false (with
// errno set) when the file cannot be written: EFBIG when that is longer than a WAV
// holds, EINTR when `stop` became non-zero while it was being rendered.
bool WriteWav(const std::string& path, const std::vector<Tone>& tones, ShowTime length,
              int sampleRate = kWavSampleRate, const volatile std::sig_atomic_t* stop = nullptr);

}  // namespace vurn::sim
