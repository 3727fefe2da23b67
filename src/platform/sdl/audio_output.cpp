#include "platform/sdl/audio_output.h"

#include "platform/os/quiet_stderr.h"
#include "platform/sdl/wall_clock.h"

#include <algorithm>

namespace vurn::sdl {
namespace {

constexpr int kWantedRate = 48000;
// The buffer trades latency against wake-ups: the audio thread wakes once a buffer, and
// a tone waits up to a buffer (plus the lead below) before it sounds. Measured with
// bench/vurn_xvfb.py at 48 kHz: 256 frames wake the thread 190 times a second for a key
// to tone of 10 ms (median); 512 frames, 98 times for 16 ms (at most 21); 1024 frames,
// 47 times for 26 ms, and up to 31 ms, past the 30 ms a key's tone may take. 512 is the
// largest that keeps every key's tone within 30 ms.
constexpr Uint16 kWantedFrames = 512;
// Room for the show's wake-ups to come a little late.
constexpr std::int64_t kLeadMarginNanos = 2'000'000;

}  // namespace

AudioOutput::AudioOutput(int volume) {
  const os::QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SDL_GetError();
    return;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kWantedRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kWantedFrames;
  want.callback = &AudioOutput::Callback;
  want.userdata = this;
  // Whatever rate the device runs at, the synthesiser renders at it; SDL converts the
  // rest (channels, sample format).
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    error_ = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  rate_ = have.freq;
  frames_ = have.samples;
  leadNanos_ = static_cast<std::int64_t>(frames_) * 1'000'000'000LL / rate_ + kLeadMarginNanos;
  synth_ = std::make_unique<Synth>(rate_, volume);
  pending_.reserve(kMostWaiting);
  taken_.reserve(kMostWaiting);
  SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioOutput::Queue(const Tone& tone, WallTime due) {
  if (device_ == 0) return;
  // The show may lay a tone a little before its time (it runs a step ahead of the wall
  // clock); it sounds at its time all the same.
  const Queued q{tone, std::max(WallNow(), due)};
  const std::lock_guard<std::mutex> lock(mutex_);
  if (pending_.size() >= kMostWaiting) pending_.erase(pending_.begin());
  pending_.push_back(q);
}

void SDLCALL AudioOutput::Callback(void* self, Uint8* stream, int bytes) {
  static_cast<AudioOutput*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(bytes) / sizeof(std::int16_t));
}

void AudioOutput::Fill(std::int16_t* out, std::size_t frames) {
  const WallTime now = WallNow();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    taken_.swap(pending_);
  }
  for (const Queued& q : taken_) {
    // The first sample of this buffer sounds about now: a run starts `leadNanos_` after its
    // first tone was queued, whichever buffer that falls in.
    const std::int64_t waitNanos = std::max<std::int64_t>(0, q.at + leadNanos_ - now);
    synth_->Add(q.tone, synth_->Position() + synth_->SamplesIn(waitNanos));
  }
  taken_.clear();
  synth_->Render(out, frames);
}

}  // namespace vurn::sdl
