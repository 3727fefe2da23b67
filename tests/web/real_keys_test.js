// Kid-Secure's full screen with real keys: X key events from xdotool into a Chromium (and
// a Firefox, where there is one) with a window, on the X server and window manager the
// test script started. Keys sent through the DevTools protocol never reach the browser's
// own handling (its hold-Esc, its full-screen Esc), so only these show what a parent's
// hand does.
//   DISPLAY=:N node real_keys_test.js WEB_FOLDER
// puppeteer-core comes from `npm ci` (NODE_PATH may point at its node_modules).
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {execFileSync} = require('child_process');
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');
const {serve} = require('./static_server.js');
const {chromium, waitInPage} = require('./browser_session.js');

const webFolder = path.resolve(process.argv[2]);
const firefox = process.env.FIREFOX || '/usr/bin/firefox-esr';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const display = process.env.DISPLAY;
const skip = !display ? 'no X server' : !hasTool('xdotool') ? 'no xdotool' : false;

function hasTool(name) {
  try {
    execFileSync('sh', ['-c', `command -v ${name}`], {stdio: 'ignore'});
    return true;
  } catch {
    return false;
  }
}

const xdotool = (...args) => execFileSync('xdotool', args, {env: process.env});

// The browser's window in front.
function focus(name) {
  const ids = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--class', name], {env: process.env})
    .toString().trim().split('\n');
  xdotool('windowactivate', '--sync', ids[ids.length - 1]);
}

// A real click on an element of the page (keys typed before it would go to the browser's
// address bar, which has the keyboard in a new window).
async function click(page, selector) {
  const at = await page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return {x: Math.round(window.screenX + (window.outerWidth - window.innerWidth) / 2 + r.left + r.width / 2),
      y: Math.round(window.screenY + window.outerHeight - window.innerHeight + r.top + r.height / 2)};
  });
  xdotool('mousemove', '--sync', String(at.x), String(at.y));
  xdotool('click', '1');
}

// A key pressed for `ms`: down, held (the X server repeats it), up.
async function press(key, ms = 100) {
  xdotool('keydown', key);
  await sleep(ms);
  xdotool('keyup', key);
}

let server;
before(async () => { server = await serve(webFolder); });
after(() => { if (server) server.close(); });

const until = (page, fn, arg, timeout = 20000) => waitInPage(page, fn, arg, {timeout, polling: 50});

const escapes = (page) => page.evaluate(() => (vurnTest.trace().match(/ key #27$/mg) || []).length);
const fullScreen = (page) => page.evaluate(() => !!document.fullscreenElement);

// Opens the start screen in Kid-Secure mode and starts the show with a real click on its
// Start button: full screen needs that gesture.
async function startLocked(browser, name) {
  const page = (await browser.pages())[0] || await browser.newPage();
  await page.goto(server.url + 'index.html?test=1&startscreen=1&kid-secure=1&delay=500');
  await until(page, () => document.body.dataset.ready === '1');
  focus(name);
  await click(page, '#go');
  await until(page, () => vurnTest.locked() && !!document.fullscreenElement);
  await sleep(300);  // the Keyboard Lock, granted after full screen
  return page;
}

function launchChromium() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: false,
    defaultViewport: null,
    args: ['--no-sandbox', '--mute-audio', '--window-size=1000,700', '--no-first-run', '--password-store=basic'],
    env: {...process.env},
  });
}

test('Chromium: holding Esc after a letter leaves full screen, and the show goes on', {skip}, async () => {
  const browser = await launchChromium();
  try {
    const page = await startLocked(browser, 'chromium');
    // A letter first: the user activation it gives would let the page take full screen
    // back on Esc's repeats.
    await press('x');
    await sleep(300);
    await press('Escape', 2000);
    await sleep(1000);
    assert.equal(await fullScreen(page), false, 'full screen taken back after the held Esc');
    // The show goes on: its next poll comes (a phase may pause a second between steps).
    const polls = await page.evaluate(() => vurnTest.polls());
    await until(page, (n) => vurnTest.polls() > n, polls, 5000);
    assert.ok(await page.evaluate(() => vurnTest.running() && vurnTest.locked()));
    // The next other key asks for full screen again.
    await press('k');
    await until(page, () => !!document.fullscreenElement);
  } finally {
    await browser.close();
  }
});

test('Chromium: three Esc unlock, and normal mode stays in full screen', {skip}, async () => {
  const browser = await launchChromium();
  try {
    const page = await startLocked(browser, 'chromium');
    for (let i = 1; i <= 3; i++) {
      await press('Escape', 100);
      await until(page, (n) => (vurnTest.trace().match(/ key #27$/mg) || []).length === n, i);
      await sleep(150);
    }
    await until(page, () => /kidsecure off/.test(vurnTest.trace()) && !vurnTest.locked());
    await sleep(700);
    assert.equal(await fullScreen(page), true, 'the unlocking Esc left full screen');
    assert.ok(await page.evaluate(() => vurnTest.running()));
  } finally {
    await browser.close();
  }
});

// Firefox has no Keyboard Lock: it takes the first Esc in full screen for itself, which
// leaves full screen and never reaches the page. The page counts that one as the first
// of the three, so three presses unlock there too.
test('Firefox: three Esc unlock, the first leaving full screen', {
  skip: skip || (fs.existsSync(firefox) ? false : `no ${firefox}`),
}, async () => {
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: firefox,
    headless: false,
    defaultViewport: null,
    args: ['--width=1000', '--height=700'],
  });
  try {
    const page = await startLocked(browser, 'firefox');
    await press('Escape', 100);
    await until(page, () => !document.fullscreenElement);
    await until(page, () => (vurnTest.trace().match(/ key #27$/mg) || []).length === 1);
    for (let i = 2; i <= 3; i++) {
      await sleep(300);
      await press('Escape', 100);
      await until(page, (n) => (vurnTest.trace().match(/ key #27$/mg) || []).length === n, i);
    }
    await until(page, () => /kidsecure off/.test(vurnTest.trace()) && !vurnTest.locked());
    assert.equal(await escapes(page), 3);
    assert.ok(await page.evaluate(() => vurnTest.running()));
  } finally {
    await browser.close();
  }
});
