// The speaker on an SDL audio device. The show lays tones on its timeline in show time;
// this hands each one, as it is queued, to SDL's audio thread through a small locked
// queue, and the audio callback renders them with the model's synthesiser.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/model/synth.h"
#include "platform/model/tone_timeline.h"
#include "platform/model/wall_time.h"

namespace vurn::sdl {

class AudioOutput {
 public:
  // Opens the default output device; on failure Ok() is false and Error() says why.
  explicit AudioOutput(int volume);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool Ok() const { return device_ != 0; }
  const std::string& Error() const { return error_; }
  int SampleRate() const { return rate_; }
  int BufferFrames() const { return frames_; }

  // A tone was laid on the timeline just now; `due` is the wall time its start is due
  // at. Called on the show's thread.
  void Queue(const Tone& tone, WallTime due);

  // At most this many tones wait for the audio thread. It takes them all every buffer,
  // so only a device that has stopped asking for samples lets them pile up, and then
  // the oldest, whose time has long passed, make room.
  static constexpr std::size_t kMostWaiting = 256;

 private:
  struct Queued {
    Tone tone;
    WallTime at;  // when it should sound: when it was queued, or its due time if later
  };
  static void SDLCALL Callback(void* self, Uint8* stream, int bytes);
  void Fill(std::int16_t* out, std::size_t frames);

  SDL_AudioDeviceID device_ = 0;
  std::string error_;
  int rate_ = 0, frames_ = 0;
  // A tone that starts a run sounds this long after it was queued: the callback renders
  // a buffer ahead, and each next tone of the run is queued only shortly before its
  // start, so without this margin it would come after its place had been rendered.
  std::int64_t leadNanos_ = 0;
  std::mutex mutex_;
  std::vector<Queued> pending_;   // guarded by mutex_
  std::vector<Queued> taken_;     // the audio thread's own
  std::unique_ptr<Synth> synth_;  // the audio thread's own once the device runs
};

}  // namespace vurn::sdl
