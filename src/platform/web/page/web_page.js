// The page around the show: the start screen, the canvas, the sound, the keyboard and
// the lock, and the test interface. The C++ host (web_host.cpp) calls the `vurnPage`
// object below through web_page_library.js; the page calls the program's exports.
//
// Built into vurn-page.js by make_folder.py, after two constants it defines:
// VURN_WORKLET_SOURCE (audio_worklet.js) and VURN_SYNTH_WASM (the synthesiser, base64).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const testMode = params.get('test') === '1';
  const body = document.body;
  const screenCanvas = document.getElementById('screen');

  // ---- The program ------------------------------------------------------------------
  let program = null;          // the module, once loaded
  let running = false;
  let locked = false;          // the show wants the keyboard (Kid-Secure mode)
  let pendingWake = null;      // ends the show's current sleep early, when a key may
  let frameRequested = false;  // the show drew a frame the canvas does not have yet
  let frameDue = 0;            // the page's clock (ms) when that frame is due
  const traceLines = [];
  const times = {ready: null, startKey: null, firstFrame: null};
  // For the test interface: from each key that went down to when its first tone goes to
  // the audio thread or is due, whichever is later (ms).
  const keyToTone = {keyAt: null, due: null, times: []};
  let exitStatus = null;

  const vurnPage = {
    sleep(ms, wakeOnKey, wakeUp) {
      speaker.send();
      const due = performance.now() + ms;
      let done = false;
      let presentTimer = null;
      const finish = () => {
        if (done) return;
        done = true;
        clearTimeout(timer);
        clearTimeout(presentTimer);
        if (pendingWake === finish) pendingWake = null;
        // The frame drawn before this sleep is due as the sleep ends. A key that ends it
        // early goes to the show first: its frame waits for the show's next sleep.
        if (frameRequested && frameDue <= performance.now() + 1) present();
        wakeUp();
      };
      // A frame due before the sleep ends is put when it is due, on a timer of its own.
      if (frameRequested && frameDue < due - 1) {
        presentTimer = setTimeout(present, Math.max(0, frameDue - performance.now()));
      }
      const timer = setTimeout(finish, ms);
      if (wakeOnKey) pendingWake = finish;
    },
    tone(start, units, hz, dueMs) { speaker.tone(start, units, hz, dueMs); },
    lock(on) { setLock(on); },
    frame(dueMs) {
      frameRequested = true;
      frameDue = dueMs;
    },
    trace(line) { traceLines.push(line); },
  };

  function loadProgram() {
    return createVurn({
      vurnPage,
      print: (t) => console.log(t),
      printErr: (t) => console.error(t),
    }).then((m) => { program = m; return m; });
  }

  // The simulator's command line, one word a line: what vurn_run takes.
  function showOptions(delay, kidSecure) {
    const words = ['--clock', String(clockSeconds())];
    if (kidSecure) words.push('--kid-secure');
    if (testMode) {
      for (const k of (params.get('keys') || '').split(',').filter(Boolean)) words.push('--key', k);
      if (params.has('polls')) words.push('--polls', params.get('polls'));
      if (params.has('seconds')) words.push('--seconds', params.get('seconds'));
    }
    words.push('--', delay);
    return words.join('\n');
  }

  // The local time of day, as the desktop program takes it; the test interface's
  // &clock=S gives it as the simulator's --clock does.
  function clockSeconds() {
    if (testMode && params.has('clock')) return Number(params.get('clock')) || 0;
    const now = new Date();
    return now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() + now.getMilliseconds() / 1000;
  }

  async function runShow(settings) {
    traceLines.length = 0;
    exitStatus = null;
    times.firstFrame = null;
    showScreen('show');
    layout();
    speaker.start(settings.volume, settings.mute);
    running = true;
    tablet.showBegins();
    const status = await program.ccall('vurn_run', 'number', ['string', 'number'],
      [showOptions(settings.delay, settings.kidSecure), testMode ? 1 : 0], {async: true});
    running = false;
    tablet.showEnds();
    speaker.send();
    present();  // what the show drew after its last sleep
    exitStatus = status;
    setLock(false);
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    showScreen('end');
    document.getElementById('again').focus();
  }

  // ---- The screens: start, show, end --------------------------------------------------
  // Zoom is the reader's on the start and end screens; in the show a pinch or a double
  // tap would move the picture, so the viewport refuses it there and gives it back after.
  const viewport = document.querySelector('meta[name=viewport]');
  const freeViewport = viewport.content;
  const fixedViewport = freeViewport + ', minimum-scale=1, maximum-scale=1, user-scalable=no';

  function showScreen(name) {
    body.className = name;
    const show = name === 'show';
    document.documentElement.classList.toggle('in-show', show);
    viewport.content = show ? fixedViewport : freeViewport;
    if (show) window.scrollTo(0, 0);
    moreBelow();
  }

  // The sign at the window's foot while the start screen goes on below it.
  const more = document.getElementById('more');
  const startPanel = document.getElementById('start');
  function moreBelow() {
    const words = startPanel.getBoundingClientRect().bottom - parseFloat(getComputedStyle(startPanel).paddingBottom);
    more.classList.toggle('gone', !body.classList.contains('start') || words <= window.innerHeight + 1);
  }
  window.addEventListener('scroll', moreBelow, {passive: true});
  window.addEventListener('resize', moreBelow);

  // ---- The picture --------------------------------------------------------------------
  // The canvas is the 4:3 box in the middle of the window, one canvas pixel to each of
  // the screen's device pixels, and black bars (the page's background) around it. The
  // program scales the screen into it as the desktop window does (sharp bilinear: whole
  // factors first, then smoothly down), so the browser scales nothing and shows the
  // desktop's very pixels. Blowing the screen up on a larger canvas and leaving the
  // smooth step to the browser cost its compositing two to five times as much.
  // The canvas's pixels live in an OffscreenCanvas where the browser has one: what is
  // put on it goes to the compositor as a frame of its own, without the page's style,
  // layout and paint each time, which is most of what a frame of a plain canvas costs.
  const surface = screenCanvas.transferControlToOffscreen ? screenCanvas.transferControlToOffscreen() : screenCanvas;
  const shown = surface.getContext('2d', {alpha: false});
  let laidOut = false;  // the canvas has its size, and the program knows it

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const W = Math.round(window.innerWidth * ratio), H = Math.round(window.innerHeight * ratio);
    const pw = Math.max(1, Math.min(W, Math.floor(H * 4 / 3))), ph = Math.max(1, Math.min(H, Math.floor(W * 3 / 4)));
    Object.assign(screenCanvas.style, {
      width: pw / ratio + 'px', height: ph / ratio + 'px',
      // On whole device pixels: half a pixel off, the browser would blend every column
      // (or row) of the picture with its neighbour.
      left: Math.floor((W - pw) / 2) / ratio + 'px', top: Math.floor((H - ph) / 2) / ratio + 'px',
    });
    if (surface.width !== pw || surface.height !== ph) {
      surface.width = pw;
      surface.height = ph;
    }
    if (program) {
      laidOut = true;
      program._vurn_set_output(pw, ph);  // the whole picture again, at the new size
      present();
    }
  }

  function present() {
    frameRequested = false;
    if (!laidOut) return;
    const count = program._vurn_take_frame();
    if (count === 0) return;
    const areas = new Int32Array(program.HEAP32.buffer, program._vurn_frame_areas(), count * 4);
    // Each changed part goes from the program's memory to the canvas in a call of its
    // own, through an ImageData over just the rows it spans: a few boxes apart cost
    // their own pixels, not the box around them all, and nothing is copied on the way.
    const width = surface.width, buffer = program.HEAPU8.buffer, from = program._vurn_frame_pixels();
    for (let i = 0; i < areas.length; i += 4) {
      const x = areas[i], y = areas[i + 1], w = areas[i + 2], h = areas[i + 3];
      const rows = new Uint8ClampedArray(buffer, from + y * width * 4, width * h * 4);
      shown.putImageData(new ImageData(rows, width, h), 0, y, x, 0, w, h);
    }
    if (times.firstFrame === null) times.firstFrame = performance.now();
  }

  window.addEventListener('resize', () => { if (body.classList.contains('show')) layout(); });

  // ---- The sound ----------------------------------------------------------------------
  // The model's synthesiser in an AudioWorklet, through a gain (mute) and an analyser.
  // The context and the worklet are made when the page loads, so the start key has
  // nothing to wait for; the context runs from that key on (browsers start sound only
  // after a gesture).
  const speaker = {
    context: null, node: null, gain: null, analyser: null, muted: false, live: false, ready: null,
    prepare() {
      this.ready = this.open().catch((e) => {
        // As on the desktop: no sound, and the show goes on silent with the same timing.
        console.warn('vurn: no sound (' + e + '); going on without it');
        this.node = null;
      });
    },
    async open() {
      this.context = new AudioContext({latencyHint: 'interactive'});
      // A data: URL: a page from a local file (file://) may load no blob: worklet.
      await this.context.audioWorklet.addModule('data:text/javascript;charset=utf-8,' +
        encodeURIComponent(VURN_WORKLET_SOURCE));
      const synth = Uint8Array.from(atob(VURN_SYNTH_WASM), (c) => c.charCodeAt(0));
      const node = new AudioWorkletNode(this.context, 'vurn-speaker', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1],
        processorOptions: {synth, volume: 30},
      });
      this.gain = this.context.createGain();
      this.analyser = this.context.createAnalyser();
      this.analyser.fftSize = 2048;
      this.analyser.smoothingTimeConstant = 0;  // each reading of the pitch is of now only
      node.connect(this.gain).connect(this.analyser).connect(this.context.destination);
      this.node = node;
    },
    // A new show: its clock starts at 0, so its tones go to a new synthesiser.
    start(volume, mute) {
      this.muted = mute;
      this.live = false;
      if (!this.context) return;
      this.context.resume().catch(() => {});
      const go = () => {
        if (!this.node) return;
        this.gain.gain.value = mute ? 0 : 1;
        this.batch = [];
        this.node.port.postMessage({type: 'restart', volume});
        this.live = true;
      };
      if (this.node) go();
      else this.ready.then(go);
    },
    // The tones the show queues between two of its sleeps go to the audio thread in one
    // message, each with the context time its start is due at.
    batch: [],
    tone(start, units, hz, dueMs) {
      if (keyToTone.keyAt !== null && keyToTone.due === null) keyToTone.due = dueMs;
      if (!this.live || this.muted) return;
      const at = this.context.currentTime + Math.max(0, dueMs - performance.now()) / 1000;
      this.batch.push({start, units, hz, at});
    },
    send() {
      if (keyToTone.due !== null) {
        // The key's first tone leaves for the audio thread now, to sound when it is due.
        keyToTone.times.push(Math.max(performance.now(), keyToTone.due) - keyToTone.keyAt);
        keyToTone.keyAt = keyToTone.due = null;
      }
      if (this.batch.length === 0) return;
      this.node.port.postMessage({type: 'tones', tones: this.batch});
      this.batch = [];
    },
    // Asks the audio thread what it has played (for the test interface).
    report() {
      if (!this.node) return Promise.resolve(null);
      return new Promise((resolve) => {
        const port = this.node.port;
        const listener = (e) => {
          if (e.data.type !== 'report') return;
          port.removeEventListener('message', listener);
          resolve({played: e.data.played, soundingQuanta: e.data.soundingQuanta});
        };
        port.addEventListener('message', listener);
        port.start();
        port.postMessage({type: 'report'});
      });
    },
    // The frequency of the strongest bin the analyser holds now, in Hz (a square wave's
    // strongest is its own), and the bin's width; null in silence.
    pitch() {
      if (!this.analyser || this.level() === 0) return null;
      const bins = new Float32Array(this.analyser.frequencyBinCount);
      this.analyser.getFloatFrequencyData(bins);
      let best = 1;
      for (let i = 1; i < bins.length; i++) if (bins[i] > bins[best]) best = i;
      const width = this.context.sampleRate / this.analyser.fftSize;
      return {hz: best * width, width};
    },
    // The loudest sample the analyser holds now (it holds about the last 43 ms).
    level() {
      if (!this.analyser) return 0;
      const samples = new Float32Array(this.analyser.fftSize);
      this.analyser.getFloatTimeDomainData(samples);
      let peak = 0;
      for (const v of samples) peak = Math.max(peak, Math.abs(v));
      return peak;
    },
  };

  // ---- Taps and clicks ------------------------------------------------------------------
  // Each press of a finger, a pen or a mouse button is a key of its own, as on the
  // desktop: every finger of a multi-touch is a pointer of its own with its own
  // pointerdown. A mouse has one pointer, which goes down with its first button; each
  // button pressed while another is held comes as a pointermove whose `button` is the
  // one that changed, pressed when `buttons` has it.
  // The start screen's box (?pointer=0 clears it) says whether they play; no one can
  // reach it while a show runs.
  const pointerPlays = () => fields.pointer.checked;
  const kButtonBits = [1, 4, 2, 8, 16, 32];  // `buttons` bit of each `button`

  function onShowPointer(e) {
    // No compatibility mouse events after a touch, no focus, no selection.
    e.preventDefault();
    if (locked && !document.fullscreenElement) enterFullscreen();
    // It went down: like a key, it ends a timed wait, once this handler is done.
    if (program._vurn_pointer_down() !== 0 && pendingWake) {
      const wake = pendingWake;
      pendingWake = null;
      Promise.resolve().then(wake);
    }
  }

  window.addEventListener('pointerdown', (e) => {
    if (running && pointerPlays()) onShowPointer(e);
  }, true);
  window.addEventListener('pointermove', (e) => {
    if (!running || !pointerPlays() || e.pointerType !== 'mouse' || e.button < 0) return;
    if (e.buttons & (kButtonBits[e.button] || 0)) onShowPointer(e);
  }, true);

  // ---- The keyboard ---------------------------------------------------------------------
  function modifiers(e) {
    const has = (name) => e.getModifierState && e.getModifierState(name);
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
      (has('AltGraph') ? 16 : 0) | (has('NumLock') ? 32 : 0);
  }

  // Hands a keydown to the show. A direct call, not ccall: ccall made while the show
  // sleeps takes the call for the show itself waking up.
  const encoder = new TextEncoder();
  function keyDown(code, key, mods, repeat) {
    const buffer = program._vurn_key_buffer();
    const bytes = encoder.encode(code + '\0' + key + '\0').subarray(0, 255);
    program.HEAPU8.set(bytes, buffer);
    program.HEAPU8[buffer + bytes.length] = 0;
    return program._vurn_key_down(mods, repeat ? 1 : 0) !== 0;
  }

  function onShowKey(e) {
    // Every press is one key, also while an input method composes (its key is
    // "Process") and for a dead key ("Dead"): what the press typed is the show's to judge.
    // Every key is the show's: Tab, F5, Backspace and the rest do nothing else.
    e.preventDefault();
    e.stopPropagation();
    const escape = isEscape(e);
    if (escape) {
      escapeDown = true;
      lastEscapeAt = performance.now();
    }
    // Full screen was left while locked (holding Esc does that): the next key asks back,
    // but not Esc nor a held key's repeat: holding Esc is the person's way out of full
    // screen, and asking again on its repeats, with the user activation of a key typed
    // just before, would take full screen back at once.
    if (locked && !document.fullscreenElement && !escape && !e.repeat) enterFullscreen();
    feedKey(e.code, e.key, modifiers(e), e.repeat);
  }

  function feedKey(code, key, mods, repeat) {
    const wentDown = keyDown(code, key, mods, repeat);
    if (wentDown && testMode) keyToTone.keyAt = performance.now();
    if (wentDown && pendingWake) {
      const wake = pendingWake;
      pendingWake = null;
      // After this handler returns, so the show does not run inside it.
      Promise.resolve().then(wake);
    }
  }

  const isEscape = (e) => e.key === 'Escape' || e.code === 'Escape';

  window.addEventListener('keydown', (e) => {
    if (running) onShowKey(e);
    else if (body.classList.contains('start')) onStartKey(e);
  }, true);
  // No menus, no dragging, no selecting in the show.
  for (const type of ['contextmenu', 'mousedown', 'dragstart']) {
    screenCanvas.addEventListener(type, (e) => e.preventDefault());
  }

  // ---- Kid-Secure: full screen, the Keyboard Lock, a question before leaving -------------
  let keyboardHeld = false;    // the Keyboard Lock was granted (Chromium-based browsers)
  let escapeDown = false;      // an Esc is down, as far as the page has seen
  let lastEscapeAt = -Infinity;
  let unlockOnEscapeUp = false;

  function enterFullscreen() {
    const root = document.documentElement;
    if (!root.requestFullscreen) return Promise.resolve();
    const request = document.fullscreenElement ? Promise.resolve() : root.requestFullscreen({navigationUI: 'hide'});
    return request.then(() => {
      // Esc, Alt+Tab, Ctrl+W and the system's keys reach the page only in full screen
      // and only with this lock (Chromium-based browsers have it).
      if (locked && navigator.keyboard && navigator.keyboard.lock) {
        return navigator.keyboard.lock().then(() => { keyboardHeld = locked; });
      }
    }).catch(() => {});
  }

  function onBeforeUnload(e) {
    e.preventDefault();
    e.returnValue = '';
  }

  function setLock(on) {
    if (on === locked) return;
    locked = on;
    if (on) {
      unlockOnEscapeUp = false;
      window.addEventListener('beforeunload', onBeforeUnload);
      enterFullscreen();
    } else {
      window.removeEventListener('beforeunload', onBeforeUnload);
      // The third Esc is still down as the show unlocks: let go of the keyboard now and
      // its coming up reaches the browser, which leaves full screen on it. Normal mode
      // goes on in full screen, as on the desktop: the lock goes once that Esc is up.
      if (escapeDown && running) unlockOnEscapeUp = true;
      else releaseKeyboard();
    }
  }

  function releaseKeyboard() {
    unlockOnEscapeUp = false;
    keyboardHeld = false;
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
  }

  window.addEventListener('keyup', (e) => {
    if (!isEscape(e)) return;
    escapeDown = false;
    if (unlockOnEscapeUp) setTimeout(releaseKeyboard, 0);
  }, true);
  // A key up the page never sees (the window lost the keyboard) must not keep the lock.
  window.addEventListener('blur', () => {
    escapeDown = false;
    if (unlockOnEscapeUp) releaseKeyboard();
  });

  // Without the Keyboard Lock (Firefox, Safari) the browser takes the first Esc in full
  // screen for itself: it leaves full screen and the page never sees the key. That Esc
  // counts for the show as the first of the three that unlock, as it does where the lock
  // is held, so that three presses unlock in every browser. (An Esc the page did see just
  // now is not counted twice.)
  document.addEventListener('fullscreenchange', () => {
    if (document.fullscreenElement || !running || !locked || keyboardHeld) return;
    if (performance.now() - lastEscapeAt < 150) return;
    feedKey('Escape', 'Escape', 0, false);
  });

  // ---- The start screen -----------------------------------------------------------------
  const fields = {
    delay: document.getElementById('delay'),
    kidSecure: document.getElementById('kid-secure'),
    volume: document.getElementById('volume'),
    mute: document.getElementById('mute'),
    pointer: document.getElementById('pointer'),
  };
  if (params.has('delay')) fields.delay.value = params.get('delay');
  if (params.get('kid-secure') === '1') fields.kidSecure.checked = true;
  if (params.has('volume')) fields.volume.value = params.get('volume');
  if (params.get('mute') === '1') fields.mute.checked = true;
  if (params.get('pointer') === '0') fields.pointer.checked = false;

  function settings() {
    return {
      delay: fields.delay.value,
      kidSecure: fields.kidSecure.checked,
      volume: Math.max(0, Math.min(100, Number(fields.volume.value) || 0)),
      mute: fields.mute.checked,
    };
  }

  let starting = false;
  function startFromGesture() {
    if (starting || running || !program) return;
    starting = true;
    times.startKey = performance.now();
    const s = settings();
    // Full screen needs this very gesture; the sound needs it too.
    if (!testMode || params.get('startscreen') === '1') enterFullscreen();
    runShow(s).finally(() => { starting = false; });
  }

  function onStartKey(e) {
    const inField = e.target instanceof HTMLInputElement;
    // Modifiers alone, and Tab between the fields, start nothing.
    if (['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock', 'Tab'].includes(e.key)) return;
    if (inField && e.key !== 'Enter') return;  // typing the delay, toggling a box
    // Enter and Space on a button press that button (Start starts, the others do theirs).
    if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
    e.preventDefault();
    startFromGesture();
  }

  // Only the Start button or a key starts the show: a tap on the words or beside the
  // settings does nothing.
  document.getElementById('go').addEventListener('click', startFromGesture);
  document.getElementById('again').addEventListener('click', () => {
    showScreen('start');
    startFromGesture();
  });
  document.getElementById('settings').addEventListener('click', () => {
    showScreen('start');
    window.scrollTo(0, 0);
    document.getElementById('go').focus();
  });
  // Without a mouse or touchpad the keys' part of the start screen opens on a tap.
  const keyboardHelp = document.getElementById('keyboard-help');
  const keyboardToggle = document.getElementById('keyboard-help-toggle');
  keyboardToggle.addEventListener('click', () => {
    const open = keyboardHelp.classList.toggle('open');
    keyboardToggle.setAttribute('aria-expanded', String(open));
    moreBelow();
  });

  // The name, in the show's own font.
  function drawLogo(m) {
    const logo = document.getElementById('logo');
    const c = logo.getContext('2d');
    const text = 'VURN', scale = 4;
    const colours = ['#ff5555', '#ffff55', '#55ff55', '#55ffff'];
    for (let i = 0; i < text.length; i++) {
      const glyph = m.HEAPU8.subarray(m._vurn_glyph(text.charCodeAt(i)));
      c.fillStyle = colours[i % colours.length];
      for (let row = 0; row < 16; row++) {
        for (let col = 0; col < 8; col++) {
          if (glyph[row] & (0x80 >> col)) c.fillRect((i * 9 + col) * scale, row * scale, scale, scale);
        }
      }
    }
  }

  // ---- The test interface (?test=1) -----------------------------------------------------
  if (testMode) {
    window.vurnTest = {
      trace: () => traceLines.map((l) => l + '\n').join(''),
      polls: () => (program ? program._vurn_polls() : 0),
      // The show clock and the page's clock, read together.
      clocks: () => ({show: program ? program._vurn_show_seconds() : 0, page: performance.now() / 1000}),
      width: () => (program ? program._vurn_width() : 0),
      height: () => (program ? program._vurn_height() : 0),
      screen: () => {
        if (!program) return new Uint8Array(0);
        const n = program._vurn_width() * program._vurn_height();
        return program.HEAPU8.slice(program._vurn_screen(), program._vurn_screen() + n);
      },
      status: () => exitStatus,
      // The palette: 256 colours of three bytes, R G B.
      palette: () => (program ? program.HEAPU8.slice(program._vurn_palette(), program._vurn_palette() + 768)
        : new Uint8Array(0)),
      // How many of the canvas's pixels differ from the whole picture scaled anew from
      // the screen as last taken.
      canvasMismatches: () => {
        const pixels = shown.getImageData(0, 0, surface.width, surface.height).data;
        program.HEAPU8.set(pixels, program._vurn_check_buffer(pixels.length));
        return program._vurn_picture_mismatches();
      },
      running: () => running,
      locked: () => locked,
      soundLevel: () => speaker.level(),
      soundPitch: () => speaker.pitch(),
      // The audio thread's own account: the tones its synthesiser was given this show,
      // and how many 128-frame quanta it rendered with sound; null without a worklet.
      worklet: () => speaker.report(),
      times: () => Object.assign({}, times),
      keyToTone: () => keyToTone.times.slice(),
    };
  }

  // ---- On a tablet: the glass, the screen's sleep, the home gesture -------------------------
  // What a hand on the glass does to a web page besides pressing: a pinch or a double tap
  // zooms, a long press selects words or opens a menu, a pull from the top reloads, a
  // swipe from the edge goes back. The style (touch-action, overscroll-behavior,
  // user-select) stops what it can; Safari zooms on gestures of its own and ignores the
  // viewport's user-scalable, so in the show those are refused here too. On the start and
  // end screens a pinch zooms, for a parent who needs larger words.
  const inTextField = (e) => e.target instanceof HTMLInputElement && e.target.type === 'text';
  const refuse = (e) => { if (e.cancelable && !inTextField(e)) e.preventDefault(); };
  for (const type of ['selectstart', 'contextmenu']) document.addEventListener(type, refuse, {passive: false});
  const refuseInShow = (e) => { if (body.classList.contains('show')) refuse(e); };
  for (const type of ['gesturestart', 'gesturechange', 'gestureend', 'dblclick']) {
    document.addEventListener(type, refuseInShow, {passive: false});
  }
  // On the start and end screens one finger scrolls and two zoom; in the show nothing moves.
  document.addEventListener('touchmove', (e) => {
    if (body.classList.contains('show')) refuse(e);
  }, {passive: false});

  const tablet = {
    awake: null,          // the screen wake lock, while held
    wantAwake: false,
    asking: false,
    guarded: false,
    showBegins() {
      this.wantAwake = true;
      this.keepAwake();
      this.guardHistory();
    },
    showEnds() {
      this.wantAwake = false;
      const held = this.awake;
      this.awake = null;
      if (held) held.release().catch(() => {});
    },
    // The screen stays on while the show runs. The browser lets the lock go whenever the
    // page is hidden, so it is asked for again each time the page is seen again. Refused
    // (no such API, a battery saver, a policy), the show goes on and the screen may dim.
    keepAwake() {
      if (!this.wantAwake || this.awake || this.asking || document.visibilityState !== 'visible') return;
      if (!navigator.wakeLock || !navigator.wakeLock.request) return;
      this.asking = true;
      navigator.wakeLock.request('screen').then((lock) => {
        this.asking = false;
        if (!this.wantAwake) {
          lock.release().catch(() => {});
          return;
        }
        this.awake = lock;
        lock.addEventListener('release', () => { if (this.awake === lock) this.awake = null; });
      }, () => { this.asking = false; });
    },
    // A swipe from the edge (Android's back gesture, Safari's) goes back in the history:
    // one entry of the page's own takes it, and while the show runs it is put back.
    guardHistory() {
      if (this.guarded || !window.history || !history.pushState) return;
      this.guarded = true;
      history.pushState({vurn: 'show'}, '');
      window.addEventListener('popstate', () => {
        if (running) history.pushState({vurn: 'show'}, '');
      });
    },
  };
  document.addEventListener('visibilitychange', () => tablet.keepAwake());

  // In full screen, a tablet turned upright keeps the show landscape where the device lets
  // a page say so (Android's browsers do; desktops and Safari refuse, which changes nothing).
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement || !screen.orientation || !screen.orientation.lock) return;
    screen.orientation.lock('landscape').catch(() => {});
  });

  // ---- Offline: the whole folder kept by a service worker ----------------------------------
  // Only from a server (a page from a local file has no service worker, and needs none:
  // vurn-offline.html holds everything). Once a newer build has taken over, the start
  // screen reloads into it; a running show is left alone and gets it the next time.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    const hadWorker = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.register('vurn-sw.js').catch((e) => {
      console.warn('vurn: no offline copy (' + e + ')');
    });
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (hadWorker && body.classList.contains('start') && !starting && !running) location.reload();
    });
  }

  if (testMode) {
    Object.assign(window.vurnTest, {
      screenAwake: () => !!tablet.awake && !tablet.awake.released,
    });
  }

  speaker.prepare();
  loadProgram().then((m) => {
    drawLogo(m);
    times.ready = performance.now();
    body.dataset.ready = '1';
    moreBelow();
    if (testMode && params.get('startscreen') !== '1') startFromGesture();
  }).catch((e) => {
    document.getElementById('call').textContent = 'This browser cannot run Vurn: ' + e;
  });
})();
