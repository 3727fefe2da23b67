// The browser build in headless Chromium: the start screen, the show against the
// simulator, the picture in the window, the keyboard, the sound and the Kid-Secure lock.
//   node browser_test.js WEB_FOLDER VURN_SIM
// puppeteer-core comes from `npm ci` (NODE_PATH may point at its node_modules).
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {PNG} = require('pngjs');
const puppeteer = require('puppeteer-core');
const {chromium, startHeadless, stopHeadless, waitInPage} = require('./browser_session.js');

const [webFolder, vurnSim] = process.argv.slice(2).map((p) => path.resolve(p));
const kSecond = 1000;

let browser, server;
before(async () => { ({server, browser} = await startHeadless(webFolder)); });
after(() => stopHeadless({server, browser}));

async function openPage(query, {file = 'index.html', local = false, plainCanvas = false} = {}) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  // A browser without OffscreenCanvas: the page draws on the canvas element itself.
  if (plainCanvas) await page.evaluateOnNewDocument(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
  await page.setViewport({width: 800, height: 600});
  const base = local ? 'file://' + path.join(webFolder, file) : server.url + file;
  await page.goto(base + '?' + query);
  return page;
}

// Waits for fn(arg) to hold in the page; on a time-out the error shows the trace's end.
const until = (page, fn, arg, timeout = 30 * kSecond) => waitInPage(page, fn, arg, {timeout, lines: 30});

const trace = (page) => page.evaluate(() => vurnTest.trace());
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The simulator's trace and final screen for the same command line.
function simulate(args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vurn-web-'));
  try {
    execFileSync(vurnSim, ['--trace', path.join(dir, 't'), '--dump', path.join(dir, 'd'), ...args]);
    return {trace: fs.readFileSync(path.join(dir, 't'), 'utf8'), screen: fs.readFileSync(path.join(dir, 'd'))};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}

// The page's final screen, read in the same evaluation as its size.
async function finalScreen(page) {
  const s = await page.evaluate(() => {
    const pixels = vurnTest.screen();
    let text = '';
    for (let i = 0; i < pixels.length; i += 8192) text += String.fromCharCode(...pixels.subarray(i, i + 8192));
    return {width: vurnTest.width(), height: vurnTest.height(), base64: btoa(text)};
  });
  const bytes = Buffer.from(s.base64, 'base64');
  assert.equal(bytes.length, s.width * s.height);
  return bytes;
}

test('the start screen, then the title within 300 ms of the start key', async (t) => {
  const page = await openPage('test=1&startscreen=1&delay=700&kid-secure=1');
  await until(page, () => document.body.dataset.ready === '1');
  const start = await page.evaluate(() => ({
    text: document.getElementById('start').innerText,
    visible: document.body.classList.contains('start'),
    delay: document.getElementById('delay').value,
    kidSecure: document.getElementById('kid-secure').checked,
  }));
  assert.ok(start.visible);
  assert.match(start.text, /Press a key or click Start/);
  assert.match(start.text, /Holding Esc for 1.5 seconds leaves full screen/);
  assert.match(start.text, /Firefox and Safari have no keyboard lock/);
  assert.equal(start.delay, '700');  // from the URL, as the command line gives it
  assert.equal(start.kidSecure, true);
  assert.equal(await page.evaluate(() => vurnTest.polls()), 0, 'the show waits for the start key');

  await page.keyboard.press('x');
  await until(page, () => vurnTest.times().firstFrame !== null);
  const times = await page.evaluate(() => vurnTest.times());
  const lines = await trace(page);
  assert.match(lines, /^0 \d+\.\d{6} title 700$/m);
  assert.match(lines, /kidsecure on/);
  t.diagnostic(`the title ${(times.firstFrame - times.startKey).toFixed(1)} ms after the start key`);
  assert.ok(times.firstFrame - times.startKey <= 300, `title after ${times.firstFrame - times.startKey} ms`);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Sessions scripted as the simulator's --key @POLL:KEY; the show in the page must give
// the simulator's trace and final screen, byte for byte.
const kSessions = [
  {name: 'letters hold phases', tail: '500', keys: ['@30:c', '@1500:k', '@4000:r'], polls: 6000},
  {name: 'z goes back to random', tail: '500', keys: ['@30:k', '@800:z'], polls: 3000},
  {name: '+ and - change the delay', tail: '500', keys: ['@30:+', '@60:+', '@90:-', '@200:h'], polls: 2500},
  {name: 'Space, a sweep, three Esc', tail: '500',
    keys: ['@30:space', '@400:x', '@900:esc', '@1400:esc', '@1900:esc', '@2500:q'], polls: 3000},
  {name: 'Esc to the farewell and exit', tail: '500', keys: ['@40:esc']},
  {name: 'the title at delay 0', tail: '0', keys: [], polls: 9500},
  {name: 'from a local file', tail: '500', keys: ['@30:f'], polls: 1200, local: true},
  {name: 'taps and clicks', tail: '500', keys: ['@30:click', '@31:click', '1.5:click', '@900:k', '@1200:click'],
    polls: 2000},
  {name: 'taps in Kid-Secure mode', tail: '500', keys: ['@30:space', '@400:click', '@401:click', '@900:esc', '@1300:click'],
    polls: 2500},
];

test('scripted sessions give the simulator\'s traces and screens', async (t) => {
  const clock = '43200.5';
  await Promise.all(kSessions.map((s) => t.test(s.name, async () => {
    let query = `test=1&clock=${clock}&delay=${encodeURIComponent(s.tail)}&keys=${encodeURIComponent(s.keys.join(","))}`;
    if (s.polls) query += `&polls=${s.polls}`;
    const page = await openPage(query, {file: s.local ? 'vurn-offline.html' : 'index.html', local: s.local});
    await until(page, () => vurnTest.status() !== null, null, 60 * kSecond);
    const args = ['--clock', clock, ...s.keys.flatMap((k) => ['--key', k])];
    if (s.polls) args.push('--polls', String(s.polls));
    const expected = simulate([...args, '--', s.tail]);
    assert.equal(await trace(page), expected.trace);
    assert.ok((await finalScreen(page)).equals(expected.screen), 'the final screen differs');
    assert.equal(await page.evaluate(() => vurnTest.canvasMismatches()), 0, 'the canvas shows another picture');
    assert.equal(await page.evaluate(() => vurnTest.status()), 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  })));
});

// What the window should show of a screen: the 4:3 box the page lays out, black bars
// around it, and in it each axis blown up by the smallest whole factor that reaches the
// box, then scaled down smoothly with the weights rounded to 1/256 ("sharp bilinear", as
// the desktop window's scaler does it), all in whole numbers.
function sharpBilinear(screen, palette, sw, sh, W, H) {
  const pw = Math.min(W, Math.floor(H * 4 / 3)), ph = Math.min(H, Math.floor(W * 3 / 4));
  const left = (W - pw) >> 1, top = (H - ph) >> 1;
  // Output pixel u of n reads source pixel i of m, blended with i + 1 by w/256.
  const taps = (m, n) => Array.from({length: n}, (_, u) => {
    const factor = Math.max(1, Math.ceil(n / m)), big = m * factor;
    const num = (2 * u + 1) * big - n;  // the pixel's centre in the blown-up axis: num / 2n
    if (num <= 0) return {i: 0, w: 0};
    const j = Math.floor(num / (2 * n)), rest = num - j * 2 * n;
    const s0 = Math.floor(j / factor), s1 = Math.floor(Math.min(j + 1, big - 1) / factor);
    if (s0 === s1) return {i: s0, w: 0};
    const w = Math.floor((rest * 256 + n) / (2 * n));
    return w >= 256 ? {i: s1, w: 0} : {i: s0, w};
  });
  const columns = taps(sw, pw), rows = taps(sh, ph);
  const blend = (a, b, w) => Math.floor((a * (256 - w) + b * w) / 256);
  const channel = (x, y, k) => palette[screen[y * sw + x] * 3 + k];
  const across = (t, y, k) => (t.w ? blend(channel(t.i, y, k), channel(t.i + 1, y, k), t.w) : channel(t.i, y, k));
  const out = new Uint8Array(W * H * 4);
  for (let v = 0; v < ph; v++) {
    const r = rows[v];
    for (let u = 0; u < pw; u++) {
      const at = ((top + v) * W + left + u) * 4;
      for (let k = 0; k < 3; k++) {
        const a = across(columns[u], r.i, k);
        out[at + k] = r.w ? blend(a, across(columns[u], r.i + 1, k), r.w) : a;
      }
    }
  }
  return out;
}

// Final screens and window sizes for the picture (on an OffscreenCanvas where the
// browser has one, on the canvas itself where not): 1400x960 holds the 640x480 screen
// blown up exactly twice beside black bars, 1000x700 a 933x700 box, 1.46 times 640x480
// and 2.92 by 3.5 times 320x200, where edges blend. The canvas is the box, pixel for
// pixel, so the window shows exactly what the sharp-bilinear arithmetic gives.
const kPictureScreens = [
  {name: 'the title, 640x480', query: 'delay=3000&polls=400', width: 640, height: 480},
  {name: 'pattern x, 320x200', query: 'delay=500&keys=@30:x&polls=1500', width: 320, height: 200},
  {name: 'pattern x, 320x200, in a browser without OffscreenCanvas', query: 'delay=500&keys=@30:x&polls=1500',
    width: 320, height: 200, plainCanvas: true},
];
const kWindowSizes = [{width: 1400, height: 960}, {width: 1000, height: 700}];

// The window's pixels as RGBA rows, once the picture has been laid out at its size.
// Only the page in front gets animation frames.
async function windowPixels(page, size) {
  await page.bringToFront();
  await page.setViewport({width: size.width, height: size.height});
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const png = PNG.sync.read(Buffer.from(await page.screenshot({type: 'png'})));
  assert.equal(png.width, size.width);
  assert.equal(png.height, size.height);
  return png.data;
}

test('the window shows the screen sharp and even in a 4:3 box, whole factor or not', async (t) => {
  // One after the other: each brings its page to the front.
  for (const screen of kPictureScreens) await t.test(screen.name, async () => {
    const page = await openPage(`test=1&clock=100&${screen.query}`, {plainCanvas: screen.plainCanvas});
    await until(page, () => vurnTest.status() !== null, null, 60 * kSecond);
    // The show has ended: the end screen goes, the picture as it ended comes back.
    await page.evaluate(() => { document.body.className = 'show'; });
    assert.equal(await page.evaluate(() => !!HTMLCanvasElement.prototype.transferControlToOffscreen), !screen.plainCanvas);
    const pixels = await finalScreen(page);
    assert.equal(pixels.length, screen.width * screen.height);
    const palette = await page.evaluate(() => Array.from(vurnTest.palette()));
    assert.equal(palette.length, 768);
    for (const size of kWindowSizes) {
      const shown = await windowPixels(page, size);
      assertPicture(shown, sharpBilinear(pixels, palette, screen.width, screen.height, size.width, size.height), size);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

function assertPicture(shown, expected, size) {
  let worst = {by: 0};
  for (let at = 0; at < shown.length; at += 4) {
    for (let k = 0; k < 3; k++) {
      const by = Math.abs(shown[at + k] - expected[at + k]);
      if (by > worst.by) worst = {by, x: (at / 4) % size.width, y: Math.floor(at / 4 / size.width)};
    }
  }
  assert.equal(worst.by, 0, `${size.width}x${size.height}: ${worst.by} levels off at ${worst.x},${worst.y}`);
}

test('while the show sleeps a second, the window shows what it drew before', async () => {
  // Pattern w draws its columns, then sleeps a second (its clock stands still). The
  // window keeps its size, so nothing lays the picture out anew meanwhile.
  const size = kWindowSizes[1];
  const page = await openPage('test=1&clock=100&delay=100&keys=@30:w');
  await page.bringToFront();
  await page.setViewport(size);
  const palette = await page.evaluate(() => Array.from(vurnTest.palette()));
  let seen = null;
  for (let attempt = 0; attempt < 10 && !seen; attempt++) {
    await until(page, async () => {
      const before = vurnTest.clocks().show;
      await new Promise((r) => setTimeout(r, 150));
      return vurnTest.polls() > 30 && vurnTest.clocks().show === before;
    });
    const asleep = await page.evaluate(() => vurnTest.clocks().show);
    const pixels = await finalScreen(page);
    const shown = await windowPixels(page, size);
    // Taken within the same sleep, or tried again at the next.
    if (await page.evaluate(() => vurnTest.clocks().show) === asleep) seen = {pixels, shown};
  }
  assert.ok(seen, 'no screenshot within one of the show\'s sleeps');
  assert.equal(seen.pixels.length, 320 * 200);
  assertPicture(seen.shown, sharpBilinear(seen.pixels, palette, 320, 200, size.width, size.height), size);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Keys typed in the browser and the key texts the desktop program gives for them, as
// the trace shows them.
const kTypedKeys = [
  {keys: ['KeyQ'], trace: 'q'},
  {keys: ['Shift', 'KeyQ'], trace: 'Q'},
  {keys: ['Digit7'], trace: '7'},
  {keys: ['Shift', 'Equal'], trace: '+'},
  {keys: ['NumpadAdd'], trace: '+'},
  {keys: ['Enter'], trace: '#13'},
  {keys: ['Tab'], trace: '#9'},
  {keys: ['Shift', 'Tab'], trace: '#0#15'},
  {keys: ['Backspace'], trace: '#8'},
  {keys: ['ArrowUp'], trace: '#0H'},
  {keys: ['ArrowLeft'], trace: '#0K'},
  {keys: ['Home'], trace: '#0G'},
  {keys: ['PageDown'], trace: '#0Q'},
  {keys: ['Insert'], trace: '#0R'},
  {keys: ['Delete'], trace: '#0S'},
  {keys: ['F1'], trace: '#0;'},
  {keys: ['F10'], trace: '#0D'},
  {keys: ['F12'], trace: '#0#134'},
  {keys: ['Shift', 'F1'], trace: '#0T'},
  {keys: ['Control', 'F2'], trace: '#0_'},
  {keys: ['Alt', 'F4'], trace: '#0k'},
  {keys: ['Control', 'KeyC'], trace: '#3'},
  {keys: ['Alt', 'KeyX'], trace: '#0-'},
  {keys: ['MetaLeft'], trace: '#0['},
];

test('the show keeps to the page\'s clock: it sleeps, and never runs ahead', async () => {
  const page = await openPage('test=1&delay=3000');
  await until(page, () => vurnTest.polls() > 0);
  const first = await page.evaluate(() => vurnTest.clocks());
  await sleep(2000);
  const last = await page.evaluate(() => vurnTest.clocks());
  const show = last.show - first.show, wall = last.page - first.page;
  // Ahead by at most one charge's worth (a tone's wait is the longest, about 15 ms: the
  // host sleeps once 4 ms ahead); behind only as far as a busy machine holds the page
  // back, and far from standing still.
  assert.ok(show <= wall + 0.05, `${show.toFixed(3)} s of show in ${wall.toFixed(3)} s`);
  assert.ok(show >= wall / 2, `${show.toFixed(3)} s of show in ${wall.toFixed(3)} s`);
  await page.close();
});

test('keys typed in the browser reach the show as the desktop\'s key texts', async () => {
  // The title at delay 30000 draws its frame slowly: no key here leaves it but letters,
  // and those only hold a phase.
  const page = await openPage('test=1&delay=30000');
  await until(page, () => vurnTest.polls() > 0);
  for (const k of kTypedKeys) {
    const before = await trace(page);
    for (const key of k.keys.slice(0, -1)) await page.keyboard.down(key);
    await page.keyboard.press(k.keys[k.keys.length - 1]);
    for (const key of k.keys.slice(0, -1).reverse()) await page.keyboard.up(key);
    await until(page, (n) => vurnTest.trace().length > n && / key /.test(vurnTest.trace().slice(n)), before.length);
    await sleep(30);
    const added = (await trace(page)).slice(before.length).split('\n').filter((l) => / key /.test(l));
    assert.deepEqual(added.map((l) => l.replace(/^.* key /, '')), [k.trace], k.keys.join('+'));
  }
  // A held key repeats: each repeat is one more key text.
  const before = await trace(page);
  await page.keyboard.down('KeyW');
  await page.keyboard.down('KeyW');
  await page.keyboard.down('KeyW');
  await page.keyboard.up('KeyW');
  await until(page, (n) => (vurnTest.trace().slice(n).match(/ key w$/mg) || []).length === 3, before.length);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// Presses a key and listens to the page for a while: the loudest sample heard and the
// pitches (the analyser's strongest frequency) heard, read every 10 ms.
async function listenAfterKey(page, ms = 400) {
  await until(page, () => vurnTest.polls() > 0);
  await page.keyboard.press('KeyX');
  const heard = {loudest: 0, pitches: []};
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const now = await page.evaluate(() => ({level: vurnTest.soundLevel(), pitch: vurnTest.soundPitch()}));
    heard.loudest = Math.max(heard.loudest, now.level);
    if (now.pitch) heard.pitches.push(now.pitch);
    await sleep(10);
  }
  return heard;
}

// The page served and the one-file page opened from the disk (where a browser lets an
// audio worklet load from fewer kinds of address) both sound; muted, the show still
// plays its tones, silently.
const kSoundPages = [
  {name: 'served', query: 'test=1&delay=30000', sounds: true},
  {name: 'the one-file page from the disk', query: 'test=1&delay=30000', file: 'vurn-offline.html', local: true,
    sounds: true},
  {name: 'muted', query: 'test=1&delay=30000&mute=1', sounds: false},
];

test('a key sounds: the audio thread plays the traced tones, and nothing with mute', async (t) => {
  await Promise.all(kSoundPages.map((p) => t.test(p.name, async () => {
    const page = await openPage(p.query, p);
    // The key's three tones last about half a second each.
    const {loudest, pitches} = await listenAfterKey(page, p.sounds ? 1800 : 400);
    await until(page, () => (vurnTest.trace().match(/ tone /g) || []).length >= 3);
    const traced = (await trace(page)).split('\n').filter((l) => / tone /.test(l))
      .map((l) => l.split(' ').slice(3).map(Number)).map(([hz, units]) => ({hz, units}));
    // The audio thread's account, once it has taken as many tones as the trace has.
    let worklet = null;
    for (let i = 0; i < 100; i++) {
      worklet = await page.evaluate(() => vurnTest.worklet());
      if (!worklet || !p.sounds || worklet.played.length >= traced.length) break;
      await sleep(50);
    }
    assert.ok(worklet, 'no audio worklet');
    if (p.sounds) {
      assert.ok(loudest > 0.05, `no sound after a key (loudest ${loudest})`);
      assert.deepEqual(worklet.played, traced, 'the audio thread was given other tones');
      assert.ok(worklet.soundingQuanta > 0, 'the audio thread rendered only silence');
      // The tones heard are the traced ones at their own pitch (within the analyser's two
      // bins). A busy machine looks at the analyser too seldom to catch every one of
      // tones this short, so one caught is enough; a pitch off by a few per cent matches
      // none of them.
      const caught = traced.filter((tone) => pitches.some((x) => Math.abs(x.hz - tone.hz) <= 2 * x.width));
      assert.ok(caught.length > 0, `none of ${traced.map((tone) => tone.hz).join(' ')} Hz heard: ` +
        [...new Set(pitches.map((x) => Math.round(x.hz)))].join(' '));
    } else {
      assert.equal(loudest, 0, 'sound with mute');
      assert.deepEqual(worklet.played, []);
      assert.ok(traced.length >= 3 && traced.every((x) => x.units === 9), 'the muted show plays no tones');
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  })));
});

// ---- Taps, pens and mouse buttons ------------------------------------------------------
// A tablet's page: a mobile viewport with touch, and the DevTools protocol for its fingers.
async function openTouchPage(query) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({width: 800, height: 600, isMobile: true, hasTouch: true});
  page.cdp = await page.createCDPSession();
  await page.cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 16});
  await page.goto(server.url + 'index.html?' + query);
  return page;
}

// Puts `fingers` fingers on the glass at once, then lifts them all.
async function tap(page, fingers = 1) {
  const touchPoints = Array.from({length: fingers}, (_, i) => ({x: 100 + 40 * i, y: 300, id: i}));
  await page.cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints});
  await page.cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}

const kPress = 'key #0#255';
const presses = (lines) => lines.split('\n').filter((l) => l.endsWith(' ' + kPress)).length;
// The events (trace lines without poll and seconds) after the first `from` characters.
const eventsAfter = (lines, from) => lines.slice(from).split('\n').filter(Boolean).map((l) => l.split(' ').slice(2).join(' '));

// Waits until the page has read a key typed after everything before it: the presses
// given before it have all been read by then. A digit: it chooses nothing.
async function typeMarker(page, code, text) {
  const before = (await trace(page)).length;
  await page.keyboard.press(code);
  await until(page, ([n, t]) => vurnTest.trace().slice(n).includes(' key ' + t + '\n'), [before, text]);
}

test('a tap is one key: the press in the trace, three tones, a sound', async () => {
  const page = await openTouchPage('test=1&delay=30000');
  await until(page, () => vurnTest.polls() > 0);
  const before = (await trace(page)).length;
  await tap(page);
  let loudest = 0;
  for (let i = 0; i < 40; i++) {
    loudest = Math.max(loudest, await page.evaluate(() => vurnTest.soundLevel()));
    await sleep(10);
  }
  await typeMarker(page, 'Digit7', '7');
  const events = eventsAfter(await trace(page), before);
  const tones = (e) => e.filter((x) => x.startsWith('tone ')).length;
  const q = events.indexOf('key 7');
  assert.deepEqual(events.slice(0, 4).map((e) => e.split(' ')[0]), ['key', 'tone', 'tone', 'tone'], events.join('|'));
  assert.equal(events[0], kPress);
  assert.equal(presses(await trace(page)), 1, 'one tap, one key');
  assert.equal(tones(events.slice(0, q)), 3);
  assert.ok(loudest > 0.05, 'no sound after a tap');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('fingers at once are a key each, and no more than the key buffer takes', async () => {
  const page = await openTouchPage('test=1&delay=30000');
  await until(page, () => vurnTest.polls() > 0);
  await tap(page, 5);
  await typeMarker(page, 'Digit7', '7');
  assert.equal(presses(await trace(page)), 5, 'five fingers, five keys');
  // Sixteen at once (a palm): the buffer holds fifteen keys and drops the rest. The
  // marker comes once those have been read, or the full buffer would drop it too.
  await tap(page, 16);
  await until(page, (n) => vurnTest.trace().split('\n').filter((l) => l.endsWith(' key #0#255')).length >= n, 5 + 15);
  await typeMarker(page, 'Digit8', '8');
  assert.equal(presses(await trace(page)), 5 + 15, 'sixteen fingers, the fifteen keys the buffer takes');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a tap in Kid-Secure mode sweeps and moves on to the next phase', async () => {
  const page = await openTouchPage('test=1&kid-secure=1&delay=500');
  await until(page, () => vurnTest.locked() && / phase [A-Y]$/m.test(vurnTest.trace()));
  const before = (await trace(page)).length;
  await tap(page);
  await until(page, (n) => / scheduler\n[^]* phase [A-Y]\n/.test(vurnTest.trace().slice(n)), before);
  const events = eventsAfter(await trace(page), before);
  const at = events.indexOf(kPress);
  assert.ok(at >= 0, events.join('|'));
  const next = events.indexOf('scheduler', at);
  const between = events.slice(at + 1, next);
  assert.equal(between.length, 66, between.join('|'));
  assert.ok(between.every((e) => / 4$/.test(e) && e.startsWith('tone ')), 'the sweep: 66 tones of 4 units');
  assert.match(events[next + 1], /^phase [A-Y]$/);
  assert.ok(await page.evaluate(() => vurnTest.locked()));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a mouse button is one key, and each button pressed with it one more', async () => {
  const page = await openPage('test=1&delay=30000');
  await until(page, () => vurnTest.polls() > 0);
  await page.mouse.click(400, 300);
  await typeMarker(page, 'Digit7', '7');
  assert.equal(presses(await trace(page)), 1);
  await page.mouse.down({button: 'left'});
  await page.mouse.down({button: 'right'});
  await page.mouse.up({button: 'right'});
  await page.mouse.up({button: 'left'});
  await typeMarker(page, 'Digit8', '8');
  assert.equal(presses(await trace(page)), 3, 'left, then right held with it');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('with ?pointer=0, or the start screen\'s box off, taps and clicks do nothing', async (t) => {
  await t.test('?pointer=0', async () => {
    const page = await openTouchPage('test=1&delay=30000&pointer=0');
    await until(page, () => vurnTest.polls() > 0);
    await tap(page);
    await tap(page, 5);
    await page.mouse.click(400, 300);
    await typeMarker(page, 'Digit7', '7');
    assert.equal(presses(await trace(page)), 0);
    await page.close();
  });
  await t.test('the box', async () => {
    const page = await openTouchPage('test=1&startscreen=1&delay=30000');
    await until(page, () => document.body.dataset.ready === '1');
    assert.equal(await page.evaluate(() => document.getElementById('pointer').checked), true, 'on by default');
    assert.match(await page.evaluate(() => document.getElementById('start').innerText), /Taps and clicks play/);
    await page.click('#pointer');
    assert.equal(await page.evaluate(() => document.getElementById('pointer').checked), false);
    await page.keyboard.press('Enter');
    await until(page, () => vurnTest.polls() > 0);
    await tap(page);
    await typeMarker(page, 'Digit7', '7');
    assert.equal(presses(await trace(page)), 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

test('real taps give the trace and screen vurn-sim gives for the same presses', async () => {
  const clock = '43200.5', tail = '10000', polls = 700;
  const page = await openTouchPage(`test=1&clock=${clock}&delay=${tail}&polls=${polls}`);
  await until(page, () => vurnTest.polls() > 0);
  await tap(page);
  await sleep(300);
  await tap(page, 5);
  await sleep(300);
  await page.mouse.click(400, 300);
  await until(page, () => vurnTest.status() !== null, null, 60 * kSecond);
  const lines = await trace(page);
  // Each press as the simulator scripts it: waiting at the poll that read it.
  const keys = lines.split('\n').filter((l) => l.endsWith(' ' + kPress)).map((l) => '@' + l.split(' ')[0] + ':click');
  assert.equal(keys.length, 7, 'a tap, five fingers and a click, all read before the stop');
  const expected = simulate(['--clock', clock, ...keys.flatMap((k) => ['--key', k]), '--polls', String(polls), '--', tail]);
  assert.equal(lines, expected.trace);
  assert.ok((await finalScreen(page)).equals(expected.screen), 'the final screen differs');
  assert.deepEqual(page.errors, []);
  await page.close();
});

// ---- Keys beyond ASCII ------------------------------------------------------------------
// Presses as a German, a Russian and a French keyboard and an input method send them,
// through the DevTools protocol: each is one key (NUL and its place's scan code when what
// it typed is not ASCII), and the trace is the one vurn-sim gives for those keys.
const kWorldPresses = [
  {code: 'Quote', key: '\u00e4', trace: '#0('},           // a umlaut, German
  {code: 'BracketLeft', key: '\u00fc', trace: '#0#26'},   // u umlaut
  {code: 'KeyE', key: '\u20ac', modifiers: 1 | 2, trace: '#0#18'},  // AltGr+e (Ctrl+Alt), euro
  {code: 'KeyQ', key: '\u0439', trace: '#0#16'},          // Cyrillic short i
  {code: 'Backquote', key: 'Dead', trace: '#0)'},         // a dead key alone
  {code: 'KeyA', key: '\u00e2', trace: '#0#30'},          // then a: a circumflex
  {code: 'Backquote', key: 'Dead', trace: '#0)'},
  {code: 'Space', key: '^', trace: '^'},                  // then Space: the accent
  {code: 'Digit2', key: '\u00e9', trace: '#0#3'},         // e acute, French
  {code: 'KeyQ', key: 'a', trace: 'a'},                   // the French key labelled A
];

async function pressKey(page, {code, key, modifiers = 0}) {
  await page.cdp.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', code, key, modifiers});
  await page.cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', code, key, modifiers});
}

test('keys beyond ASCII, dead keys and a composition: one key a press, as vurn-sim; the wheel none', async () => {
  const clock = '40000', tail = '10000', polls = 700;
  const page = await openPage(`test=1&clock=${clock}&delay=${tail}&polls=${polls}`);
  page.cdp = await page.createCDPSession();
  await until(page, () => vurnTest.polls() > 0);
  const keyLines = async () => (await trace(page)).split('\n').filter((l) => / key /.test(l));
  const want = [];
  for (const press of kWorldPresses) {
    await pressKey(page, press);
    want.push(press.trace);
    await until(page, (n) => vurnTest.trace().split('\n').filter((l) => / key /.test(l)).length >= n, want.length);
  }
  // An input method composing: each press comes as "Process" while the composition
  // lasts, and the text it commits comes with no press of its own.
  for (const code of ['KeyN', 'KeyI']) {
    await page.evaluate((c) => window.dispatchEvent(new KeyboardEvent('keydown', {code: c, key: 'Process', isComposing: true, cancelable: true})), code);
    want.push(code === 'KeyN' ? '#01' : '#0#23');  // scan codes 49 ('1') and 23
    await until(page, (n) => vurnTest.trace().split('\n').filter((l) => / key /.test(l)).length >= n, want.length);
  }
  await page.cdp.send('Input.insertText', {text: '\u4f60'});
  // A mouse wheel's ticks are no presses: no key.
  for (let i = 0; i < 6; i++) await page.mouse.wheel({deltaY: i % 2 ? -120 : 120});
  await until(page, () => vurnTest.status() !== null, null, 60 * kSecond);
  const lines = await trace(page);
  const keys = (await keyLines()).map((l) => l.split(' '));
  assert.deepEqual(keys.map((k) => k.slice(3).join(' ')), want, 'one key a press, and none for the committed text or the wheel');
  // Each key as the simulator scripts it: in its trace form, waiting at the poll that read it.
  const script = keys.flatMap((k) => ['--key', '@' + k[0] + ':' + k.slice(3).join(' ')]);
  const expected = simulate(['--clock', clock, ...script, '--polls', String(polls), '--', tail]);
  assert.equal(lines, expected.trace);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Kid-Secure keeps the show after Ctrl+W and leaves after three Esc', async () => {
  const page = await openPage('test=1&kid-secure=1&delay=500');
  await until(page, () => vurnTest.locked());
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyW');
  await page.keyboard.up('Control');
  // Ctrl+W is a key like any other: a sweep, then the next phase.
  await until(page, () => {
    const t = vurnTest.trace(), key = t.indexOf(' key #23\n');
    return key > 0 && t.indexOf(' scheduler\n', key) > 0;
  });
  // Closing the page asks first; saying no keeps the show.
  let asked = false;
  page.once('dialog', async (d) => {
    asked = d.type() === 'beforeunload';
    await d.dismiss();
  });
  await page.close({runBeforeUnload: true});
  await sleep(300);
  assert.ok(asked, 'no question before leaving');
  assert.equal(page.isClosed(), false);
  assert.equal(await page.evaluate(() => vurnTest.running()), true);

  for (let i = 1; i <= 3; i++) {
    await page.keyboard.press('Escape');
    await until(page, (n) => (vurnTest.trace().match(/ key #27$/mg) || []).length === n, i);
  }
  await until(page, () => /kidsecure off/.test(vurnTest.trace()) && !vurnTest.locked());
  await page.keyboard.press('Escape');
  await until(page, () => vurnTest.status() === 0);
  const lines = await trace(page);
  assert.match(lines, / farewell$/m);
  assert.match(lines, / exit 0\n$/);
  // Unlocked, leaving the page asks nothing.
  const asks = () => page.evaluate(() => {
    const e = new Event('beforeunload', {cancelable: true});
    window.dispatchEvent(e);
    return e.defaultPrevented;
  });
  assert.equal(await asks(), false);
  // The end screen, whose button starts the show again from its title, in Kid-Secure
  // mode again as the start screen's box says.
  assert.equal(await page.evaluate(() => document.body.className), 'end');
  await page.click('#again');
  await until(page, () => vurnTest.running() && vurnTest.locked() && / title 500$/m.test(vurnTest.trace()));
  assert.equal(await asks(), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the end screen starts again, or goes back to the settings first', async (t) => {
  await t.test('Start again: the same settings at once', async () => {
    const page = await openPage('test=1&startscreen=1&delay=600&keys=@40:esc');
    await until(page, () => document.body.dataset.ready === '1');
    await page.click('#go');
    await until(page, () => document.body.className === 'end');
    // This show ends soon too (Esc at poll 40): it is told apart by its start.
    const first = await page.evaluate(() => vurnTest.times().startKey);
    await page.click('#again');
    await until(page, (t0) => vurnTest.times().startKey !== t0 && / title 600$/m.test(vurnTest.trace()), first);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
  await t.test('Change the settings: the start screen, then the new ones', async () => {
    const page = await openPage('test=1&startscreen=1&delay=600&keys=@40:esc');
    await until(page, () => document.body.dataset.ready === '1');
    await page.keyboard.press('KeyA');
    await until(page, () => document.body.className === 'end');
    await page.click('#settings');
    await until(page, () => document.body.className === 'start');
    await sleep(200);
    assert.equal(await page.evaluate(() => vurnTest.running()), false, 'the show started again');
    assert.equal(await page.evaluate(() => document.getElementById('delay').value), '600', 'the settings were lost');
    await page.click('#delay', {clickCount: 3});
    await page.keyboard.type('900');
    await page.keyboard.press('Enter');
    await until(page, () => / title 900$/m.test(vurnTest.trace()));
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// Full screen needs a window: a Chromium with one, on the X server the test script
// started (VURN_TEST_DISPLAY), when there is one.
test('Kid-Secure takes the full screen, and the next key takes it back after leaving it', {
  skip: process.env.VURN_TEST_DISPLAY ? false : 'no X server for a Chromium with a window',
}, async () => {
  const windowed = await puppeteer.launch({
    executablePath: chromium,
    headless: false,
    defaultViewport: null,
    args: ['--no-sandbox', '--mute-audio', '--window-size=800,600'],
    env: {...process.env, DISPLAY: process.env.VURN_TEST_DISPLAY},
  });
  try {
    const page = await windowed.newPage();
    await page.goto(server.url + 'index.html?test=1&startscreen=1&kid-secure=1');
    await until(page, () => document.body.dataset.ready === '1');
    await page.keyboard.press('Enter');
    await until(page, () => vurnTest.locked() && !!document.fullscreenElement);
    // What holding Esc does in the browser: out of full screen, the show going on.
    await page.evaluate(() => document.exitFullscreen());
    await until(page, () => !document.fullscreenElement);
    const polls = await page.evaluate(() => vurnTest.polls());
    await page.keyboard.press('KeyX');
    await until(page, () => !!document.fullscreenElement);
    // The show goes on (a poll may be a while off: the title sleeps between its steps).
    await until(page, (n) => vurnTest.polls() > n, polls, 5 * kSecond);
    assert.ok(await page.evaluate(() => vurnTest.running() && vurnTest.locked()));
  } finally {
    await windowed.close();
  }
});
