// The browser build's figures, in headless Chromium on this machine:
//   node bench/web_bench.js WEB_FOLDER [--starts N] [--cpu-seconds S] [--phases LETTERS] [--presses K]
// - the wasm's size gzipped (target: at most 250 KB);
// - page load to the start screen, and the start key to the title's first frame
//   (target: the title within 300 ms of the start key), over N fresh pages;
// - key to tone: K presses of + on the title, from each keydown to when its first tone
//   leaves for the audio thread or is due, whichever is later (before the audio
//   device's own latency);
// - the CPU the page takes while the show runs in random mode at the default delay
//   (z after the start key)
//   (target: at most 0.10 of a core), from Chromium's own per-process CPU times: in
//   headless Chromium at 1280x720, and (where Xvfb is installed) in a real Chromium with
//   a window, full screen on an Xvfb of 1280x800 with openbox, drawing and compositing
//   in software as a machine without a GPU does (renderer, GPU process and browser);
// - with --phases, the same for each of those patterns held (its letter after the start
//   key): random mode draws whatever patterns it picks, so two runs differ by more than
//   a change to the page does, while a held pattern repeats.
// puppeteer-core comes from `npm ci` (NODE_PATH may point at its node_modules).
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');
const {serve} = require('../tests/web/static_server.js');

function options() {
  const args = process.argv.slice(2);
  const o = {folder: null, starts: 5, cpuSeconds: 30, phases: '', presses: 15};
  for (let i = 0; i < args.length; i++) {
    if (args[i] === '--starts') o.starts = Number(args[++i]);
    else if (args[i] === '--cpu-seconds') o.cpuSeconds = Number(args[++i]);
    else if (args[i] === '--phases') o.phases = String(args[++i] || '');
    else if (args[i] === '--presses') o.presses = Number(args[++i]);
    else if (args[i] === '-h' || args[i] === '--help') {
      console.log('usage: node bench/web_bench.js WEB_FOLDER [--starts N] [--cpu-seconds S] [--phases LETTERS] [--presses K]');
      process.exit(0);
    } else if (!o.folder && !args[i].startsWith('-')) o.folder = path.resolve(args[i]);
    else {
      console.error(`web_bench: unknown argument ${args[i]} (try --help)`);
      process.exit(2);
    }
  }
  if (!o.folder || !(o.starts > 0) || !(o.presses > 0) || !(o.cpuSeconds > 0) || !/^[a-y]*$/.test(o.phases)) {
    console.error('usage: node bench/web_bench.js WEB_FOLDER [--starts N] [--cpu-seconds S] [--phases LETTERS] [--presses K]');
    process.exit(2);
  }
  return o;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const kb = (n) => (n / 1000).toFixed(1) + ' KB';

// CPU seconds of each of Chromium's processes, by kind.
async function cpuByKind(session) {
  const {processInfo} = await session.send('SystemInfo.getProcessInfo');
  const byKind = {};
  for (const p of processInfo) byKind[p.type] = (byKind[p.type] || 0) + p.cpuTime;
  return byKind;
}

// An X server of 1280x800 with a window manager, for a Chromium with a window; null
// without Xvfb. Resolves to {display, close()}.
async function virtualScreen() {
  const which = (name) => process.env.PATH.split(':').some((d) => fs.existsSync(path.join(d, name)));
  if (!which('Xvfb')) return null;
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'],
    {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const number = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(text.trim());
    });
    xvfb.on('exit', () => reject(new Error('Xvfb did not start')));
  });
  const display = ':' + number;
  const wm = which('openbox') ? spawn('openbox', [], {stdio: 'ignore', env: {...process.env, DISPLAY: display}}) : null;
  await sleep(500);
  return {display, close: () => { if (wm) wm.kill(); xvfb.kill(); }};
}

async function main() {
  const o = options();
  const wasm = fs.readFileSync(path.join(o.folder, 'vurn.wasm'));
  const script = fs.readFileSync(path.join(o.folder, 'vurn.js'));
  console.log(`wasm: ${kb(wasm.length)}, gzipped ${kb(zlib.gzipSync(wasm, {level: 9}).length)}` +
    ` (target at most 250 KB); its script gzipped ${kb(zlib.gzipSync(script, {level: 9}).length)}`);

  const server = await serve(o.folder);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  try {
    const loads = [], titles = [];
    for (let i = 0; i < o.starts; i++) {
      const page = await browser.newPage();
      await page.setViewport({width: 1280, height: 720});
      await page.goto(server.url + 'index.html?test=1&startscreen=1');
      await page.waitForFunction(() => document.body.dataset.ready === '1');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => vurnTest.times().firstFrame !== null);
      const t = await page.evaluate(() => vurnTest.times());
      loads.push(t.ready);
      titles.push(t.firstFrame - t.startKey);
      await page.close();
    }
    const ms = (v) => `median ${median(v).toFixed(1)} ms, max ${Math.max(...v).toFixed(1)} ms`;
    console.log(`page load to the start screen: ${ms(loads)} (${o.starts} loads)`);
    console.log(`start key to the title's first frame: ${ms(titles)} (target at most 300 ms)`);
    const toneTimes = await keyToTone(browser, server.url, o.presses);
    console.log(toneTimes.length ? `key to tone, from the keydown to when its first tone leaves for the audio thread or is due:` +
      ` ${ms(toneTimes)} (${toneTimes.length} of ${o.presses} presses of + on the title)` : 'key to tone: no tone after a key');

    // The page as a parent opens it: no test interface; the start key, then the show.
    const showCpu = async (key) => {
      const page = await browser.newPage();
      await page.setViewport({width: 1280, height: 720});
      await page.goto(server.url + 'index.html');
      await page.waitForFunction(() => document.body.dataset.ready === '1');
      await page.keyboard.press('Enter');
      await sleep(1000);
      await page.keyboard.press(key);
      await sleep(2000);
      const session = await browser.target().createCDPSession();
      const before = await cpuByKind(session);
      const began = Date.now();
      await sleep(o.cpuSeconds * 1000);
      const after = await cpuByKind(session);
      const wall = (Date.now() - began) / 1000;
      await page.close();
      const shares = Object.keys(after).map((k) => `${k} ${((after[k] - (before[k] || 0)) / wall).toFixed(3)}`);
      return {wall, renderer: (after.renderer - (before.renderer || 0)) / wall, shares};
    };
    const random = await showCpu('KeyZ');  // from the title to random mode
    console.log(`the page while the show runs (random mode, default delay), cores over ${random.wall.toFixed(0)} s:` +
      ` renderer ${random.renderer.toFixed(3)} (target at most 0.10); every process: ${random.shares.join(', ')}`);
    await windowedCpu(server.url, o.cpuSeconds);
    for (const letter of o.phases) {
      const held = await showCpu('Key' + letter.toUpperCase());
      console.log(`pattern ${letter} held, cores over ${held.wall.toFixed(0)} s: renderer ${held.renderer.toFixed(3)};` +
        ` every process: ${held.shares.join(', ')}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

// Presses of + on the title, each after the last one's tones have had their time;
// the page's test interface says how long each took to its first tone (ms).
async function keyToTone(browser, url, presses) {
  const page = await browser.newPage();
  try {
    await page.setViewport({width: 1280, height: 720});
    await page.goto(url + 'index.html?test=1&startscreen=1&delay=30000');
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => vurnTest.times().firstFrame !== null);
    await sleep(500);
    for (let i = 0; i < presses; i++) {
      await page.keyboard.press('NumpadAdd');
      await sleep(900);
    }
    return await page.evaluate(() => vurnTest.keyToTone());
  } finally {
    await page.close();
  }
}

// The same in a real Chromium with a window, full screen at 1280x800: what a parent's
// machine without a GPU runs.
async function windowedCpu(url, seconds) {
  const screen = await virtualScreen();
  if (!screen) {
    console.log('the page in a Chromium with a window: no Xvfb, not measured');
    return;
  }
  const windowed = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: false,
    defaultViewport: null,
    // Without the bars that say the browser is under automation and that --no-sandbox is
    // an unsupported flag (--test-type): each takes rows off the page, which then is not
    // the whole 1280x800 a parent's browser has in full screen.
    ignoreDefaultArgs: ['--enable-automation'],
    args: ['--no-sandbox', '--test-type', '--autoplay-policy=no-user-gesture-required', '--window-size=1280,800',
      '--window-position=0,0', '--no-first-run', '--password-store=basic'],
    env: {...process.env, DISPLAY: screen.display},
  });
  try {
    const page = (await windowed.pages())[0] || await windowed.newPage();
    await page.goto(url + 'index.html');
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    await page.keyboard.press('Enter');  // full screen, as from a parent's key
    await sleep(1000);
    await page.keyboard.press('KeyZ');
    await sleep(2000);
    const size = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return `page ${innerWidth}x${innerHeight}, canvas ${c.width}x${c.height}, full screen ${!!document.fullscreenElement}`;
    });
    const session = await windowed.target().createCDPSession();
    const compositing = (await session.send('SystemInfo.getInfo')).gpu.featureStatus.gpu_compositing;
    const before = await cpuByKind(session);
    const began = Date.now();
    await sleep(seconds * 1000);
    const after = await cpuByKind(session);
    const wall = (Date.now() - began) / 1000;
    const share = (k) => ((after[k] || 0) - (before[k] || 0)) / wall;
    const page3 = share('renderer') + share('GPU') + share('browser');
    const shares = Object.keys(after).map((k) => `${k} ${share(k).toFixed(3)}`);
    console.log(`the page in a Chromium with a window (${size}, compositing ${compositing}), random mode,` +
      ` cores over ${wall.toFixed(0)} s: renderer + GPU + browser ${page3.toFixed(3)} (target at most 0.10);` +
      ` every process: ${shares.join(', ')}`);
  } finally {
    await windowed.close();
    screen.close();
  }
}

main().catch((e) => {
  console.error('web_bench: ' + e.message);
  process.exit(1);
});
