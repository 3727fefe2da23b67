#include "platform/sim/wav_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/model/synth.h"

namespace vurn::sim {
namespace {

void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<Tone>& tones, ShowTime length,
              int sampleRate, const volatile std::sig_atomic_t* stop) {
  Synth synth(sampleRate);
  // Every tone at its own show time: the timeline is all there is in the simulator.
  for (const Tone& t : tones) synth.Add(t, synth.SamplesIn(t.start));
  const std::int64_t total = std::max(synth.SamplesIn(std::max<ShowTime>(length, 0)), synth.End());
  // A longer run is refused rather than cut: a file that ends early would look whole.
  if (total > kWavMostSamples) {
    errno = EFBIG;
    return false;
  }
  const std::int64_t samples = total;
  const auto dataBytes = static_cast<std::uint32_t>(samples * 2);

  std::string header = "RIFF";
  Put32(header, 36 + dataBytes);
  header += "WAVEfmt ";
  Put32(header, 16);  // size of the format chunk
  Put16(header, 1);   // PCM
  Put16(header, 1);   // mono
  Put32(header, static_cast<std::uint32_t>(sampleRate));
  Put32(header, static_cast<std::uint32_t>(sampleRate) * 2);  // bytes per second
  Put16(header, 2);                                           // bytes per frame
  Put16(header, 16);                                          // bits per sample
  header += "data";
  Put32(header, dataBytes);

  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"),
                                                             std::fclose);
  if (!file) return false;
  if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size()) return false;

  constexpr std::size_t kChunk = 4096;
  std::int16_t block[kChunk];
  unsigned char bytes[kChunk * 2];
  for (std::int64_t done = 0; done < samples;) {
    if (stop != nullptr && *stop != 0) {
      errno = EINTR;
      return false;
    }
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(kChunk, samples - done));
    synth.Render(block, n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto v = static_cast<std::uint16_t>(block[i]);
      bytes[2 * i] = static_cast<unsigned char>(v & 0xFF);
      bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
    }
    if (std::fwrite(bytes, 2, n, file.get()) != n) return false;
    done += static_cast<std::int64_t>(n);
  }
  return std::fflush(file.get()) == 0;
}

}  // namespace vurn::sim
