// The PC speaker on the audio thread: the model's synthesiser, instantiated from the
// bytes the page passes, renders the tones the show queues, 128 frames at a time.
'use strict';

// A tone that starts a run sounds this long after it is due: the page sends each next
// tone of a run only shortly before its start, and a message takes its time to arrive,
// so without this margin it would come after its place had been rendered.
const kLeadSeconds = 0.025;

class VurnSpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const {synth, volume} = options.processorOptions;
    const imports = {wasi_snapshot_preview1: {proc_exit() { throw new Error('the synthesiser stopped'); }}};
    this.synth = new WebAssembly.Instance(new WebAssembly.Module(synth), imports).exports;
    this.synth._initialize();
    this.volume = volume;
    this.synth.synth_start(sampleRate, volume);
    this.pending = [];
    // What this show's synthesiser was given and how many quanta it sounded, for the
    // page's test interface, which asks with a 'report' message.
    this.played = [];
    this.soundingQuanta = 0;
    this.port.onmessage = (e) => {
      // A new show starts its clock at 0: its tones go to a new synthesiser.
      if (e.data.type === 'restart') {
        this.pending.length = 0;
        this.played.length = 0;
        this.soundingQuanta = 0;
        this.volume = e.data.volume;
        this.synth.synth_start(sampleRate, this.volume);
      } else if (e.data.type === 'tones') {
        for (const t of e.data.tones) this.pending.push(t);
      } else if (e.data.type === 'report') {
        this.port.postMessage({type: 'report', played: this.played, soundingQuanta: this.soundingQuanta});
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const s = this.synth;
    for (const t of this.pending) {
      // currentTime is when the first sample of this quantum sounds.
      const wait = Math.max(0, t.at + kLeadSeconds - currentTime);
      s.synth_add(t.start, t.units, t.hz, s.synth_position() + s.synth_samples_in(wait * 1e9));
      this.played.push({hz: t.hz, units: t.units});
    }
    this.pending.length = 0;
    const p = s.synth_render(out.length);
    out.set(new Float32Array(s.memory.buffer, p, out.length));
    if (out[0] !== 0 || out[out.length - 1] !== 0) this.soundingQuanta++;
    return true;
  }
}

registerProcessor('vurn-speaker', VurnSpeaker);
