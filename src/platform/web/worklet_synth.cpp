// The model's synthesiser for the page's AudioWorklet: a small module of its own, which
// the audio thread instantiates from its bytes and calls without any JavaScript glue.
// The page hands it each tone as the show queues it; the worklet renders 128 frames at
// a time, the render quantum of Web Audio.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/model/synth.h"

namespace {

std::unique_ptr<vurn::Synth> synth;
std::vector<float> out;
std::vector<std::int16_t> samples;

}  // namespace

extern "C" {

// A new synthesiser at the audio context's rate, volume 0 to 100.
__attribute__((export_name("synth_start"))) void SynthStart(int rate, int volume) {
  synth = std::make_unique<vurn::Synth>(rate, volume);
}

// Samples in `nanos` nanoseconds of show time.
__attribute__((export_name("synth_samples_in"))) double SynthSamplesIn(double nanos) {
  return static_cast<double>(synth->SamplesIn(static_cast<vurn::ShowTime>(nanos)));
}

// Samples rendered so far.
__attribute__((export_name("synth_position"))) double SynthPosition() {
  return static_cast<double>(synth->Position());
}

// Lays a tone (start in show nanoseconds); a tone that starts a run sounds from sample
// position `runStart`.
__attribute__((export_name("synth_add"))) void SynthAdd(double start, int units, int hz,
                                                        double runStart) {
  synth->Add({static_cast<vurn::ShowTime>(start), units, hz}, static_cast<std::int64_t>(runStart));
}

// Renders the next `frames` samples and returns them as floats in [-1, 1].
__attribute__((export_name("synth_render"))) const float* SynthRender(int frames) {
  samples.resize(static_cast<std::size_t>(frames));
  out.resize(static_cast<std::size_t>(frames));
  synth->Render(samples.data(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
    out[i] = static_cast<float>(samples[i]) / 32768.0f;
  return out.data();
}

}  // extern "C"
