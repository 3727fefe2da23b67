// The sound of a simulator run as a WAV file: the tones rendered by the same synthesiser
// the real program plays through, 16-bit mono PCM.
#pragma once

#include <string>
#include <vector>

#include "platform/model/tone_timeline.h"

namespace vurn::sim {

inline constexpr int kWavSampleRate = 44100;

// Writes `tones` (in timeline order), each at its place in show time, from show time 0
// to `length` or to the end of the last tone, whichever is later. Returns false (with
// errno set) when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<Tone>& tones, ShowTime length,
              int sampleRate = kWavSampleRate);

}  // namespace vurn::sim
