// The page on a tablet, in headless Chromium with touch: what a hand on the glass does
// besides pressing, the screen's wake lock, the advice for the device, and the folder
// kept offline by the service worker, installable.
//   node tablet_test.js WEB_FOLDER
// puppeteer-core comes from `npm ci` (NODE_PATH may point at its node_modules).
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {serve} = require('./static_server.js');
const {startHeadless, stopHeadless, waitInPage} = require('./browser_session.js');

const webFolder = path.resolve(process.argv[2]);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const kAndroid = 'Mozilla/5.0 (Linux; Android 14; Pixel Tablet) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  'Chrome/156.0.0.0 Safari/537.36';
// iPadOS's Safari says it is a Mac; its touch points tell it apart.
const kIpad = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) ' +
  'Version/18.0 Safari/605.1.15';
const kDesktop = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Safari/537.36';

let browser, server;
before(async () => { ({server, browser} = await startHeadless(webFolder)); });
after(() => stopHeadless({server, browser}));

// A page as a tablet shows it: 1024x768 CSS pixels, touch with five points, mobile
// viewport rules (so that a pinch would zoom).
async function tabletPage(url, {agent = kAndroid, touchPoints = 5, context = browser} = {}) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.emulate({viewport: {width: 1024, height: 768, isMobile: touchPoints > 0, hasTouch: touchPoints > 0,
    isLandscape: true}, userAgent: agent});
  page.cdp = await page.createCDPSession();
  if (touchPoints > 0) await page.cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: touchPoints});
  if (url) await page.goto(url);
  return page;
}

const until = (page, fn, arg, timeout = 30000) => waitInPage(page, fn, arg, {timeout});

// Touches through the DevTools protocol, as the glass gives them.
const touch = (page, type, points) => page.cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
async function pinch(page, x, y) {
  await touch(page, 'touchStart', [{x: x - 50, y, id: 1}, {x: x + 50, y, id: 2}]);
  for (let i = 1; i <= 20; i++) {
    await touch(page, 'touchMove', [{x: x - 50 - 15 * i, y, id: 1}, {x: x + 50 + 15 * i, y, id: 2}]);
    await sleep(16);
  }
  await touch(page, 'touchEnd', []);
}
async function doubleTap(page, x, y) {
  for (let i = 0; i < 2; i++) {
    await touch(page, 'touchStart', [{x, y}]);
    await touch(page, 'touchEnd', []);
    await sleep(60);
  }
}
async function longPress(page, x, y) {
  await touch(page, 'touchStart', [{x, y}]);
  await sleep(1200);
  await touch(page, 'touchEnd', []);
}

// Where a hand lands: on the start screen's words, on the show's picture and on the end
// screen. A parent may zoom the words; the show's picture never moves.
const kSurfaces = [
  {name: 'the start screen', query: 'test=1&startscreen=1', screen: 'start', zooms: true, x: 120, y: 140},
  {name: 'the show', query: 'test=1&delay=30000', screen: 'show', zooms: false, x: 512, y: 384},
  {name: 'the end screen', query: 'test=1&delay=500&keys=@40:esc', screen: 'end', zooms: true, x: 200, y: 40},
];

test('a hand on the glass zooms only outside the show, and never selects, opens a menu or goes back', async (t) => {
  for (const s of kSurfaces) await t.test(s.name, async () => {
    const page = await tabletPage(server.url + 'index.html?' + s.query);
    await until(page, (name) => document.body.dataset.ready === '1' && document.body.className === name, s.screen);
    await page.evaluate(() => {
      window.menus = [];
      window.addEventListener('contextmenu', (e) => menus.push(e.defaultPrevented));
    });
    const scale = () => page.evaluate(() => visualViewport.scale);
    await longPress(page, s.x, s.y);
    await sleep(200);
    assert.equal(await page.evaluate(() => getSelection().toString()), '', 'a long press selected text');
    // The browser's own menu event, from a right button here, and one from a long press
    // where the browser makes one: refused, whatever is under the hand.
    await page.mouse.click(s.x, s.y, {button: 'right'});
    await until(page, () => menus.length > 0);
    assert.deepEqual([...new Set(await page.evaluate(() => menus))], [true], 'a menu was let through');
    if (!s.zooms) {
      await doubleTap(page, s.x, s.y);
      await sleep(600);
      assert.equal(await scale(), 1, 'a double tap zoomed');
    }
    await pinch(page, s.x, s.y);
    await sleep(300);
    if (s.zooms) assert.ok(await scale() > 1.5, `a pinch did not zoom (scale ${await scale()})`);
    else assert.equal(await scale(), 1, 'a pinch zoomed');
    assert.equal(await page.evaluate(() => document.body.className), s.screen, 'the hand changed the screen');
    // Zoomed in on the start screen, the show still fills the glass at scale 1.
    if (s.screen === 'start') {
      await page.keyboard.press('Enter');
      await until(page, () => vurnTest.polls() > 0);
      await until(page, () => visualViewport.scale === 1, null, 5000);
    }
    // A swipe back from the edge: the show stays.
    if (s.screen === 'show') {
      await page.evaluate(() => history.back());
      await sleep(500);
      assert.ok(await page.evaluate(() => vurnTest.running()), 'going back ended the show');
      assert.match(page.url(), /delay=30000/);
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

// The three lines a parent reads on the start screen, by device.
const kDevices = [
  {name: 'an Android tablet', agent: kAndroid, touchPoints: 5, says: /^On this Android device, screen pinning.*cannot lock the home gesture\.$/s},
  {name: 'an iPad', agent: kIpad, touchPoints: 5, says: /^On this iPad or iPhone, Guided Access.*cannot lock the home gesture\.$/s},
  {name: 'another touch screen', agent: kDesktop, touchPoints: 5, says: /^On a tablet, .*screen pinning on Android, Guided Access on an iPad\. A browser alone cannot lock the home gesture\.$/s},
  {name: 'a computer without touch', agent: kDesktop, touchPoints: 0, says: /^$/},
];

test('the start screen says how to keep a child in on this device', async (t) => {
  await Promise.all(kDevices.map((d) => t.test(d.name, async () => {
    const page = await tabletPage(null, d);
    await page.goto(server.url + 'index.html?test=1&startscreen=1');
    await until(page, () => document.body.dataset.ready === '1');
    // innerText: only the words shown (and "" for the paragraph hidden on a computer).
    const advice = await page.evaluate(() => {
      const p = document.getElementById('tablet'), shown = getComputedStyle(p).display !== 'none';
      return {text: shown ? p.innerText : '', shown};
    });
    assert.match(advice.text, d.says);
    assert.equal(advice.shown, advice.text !== '');
    await page.close();
  })));
});

// Window sizes from the smallest phone up, both ways round: touch up to the tablet,
// a mouse beyond.
const kSizes = [
  {width: 360, height: 640}, {width: 640, height: 360}, {width: 412, height: 915}, {width: 915, height: 412},
  {width: 768, height: 1024}, {width: 1024, height: 768},
  {width: 1280, height: 800, touchPoints: 0}, {width: 800, height: 600, touchPoints: 0},
];

test('the start screen fits the window, or scrolls to its end with a sign that it goes on', async (t) => {
  await Promise.all(kSizes.map((size) => t.test(`${size.width}x${size.height}`, async () => {
    const touchPoints = size.touchPoints === undefined ? 5 : size.touchPoints;
    const page = await tabletPage(null, {touchPoints, agent: touchPoints ? kAndroid : kDesktop});
    await page.setViewport({width: size.width, height: size.height, isMobile: touchPoints > 0,
      hasTouch: touchPoints > 0, isLandscape: size.width > size.height});
    await page.goto(server.url + 'index.html?test=1&startscreen=1');
    await until(page, () => document.body.dataset.ready === '1');
    // Where the start screen's last words end, against how far the page scrolls.
    const measure = () => page.evaluate(() => {
      let end = 0;
      for (const e of document.querySelectorAll('#start *')) {
        if (e.id === 'more' || e.closest('#more') || !e.getClientRects().length) continue;
        end = Math.max(end, e.getBoundingClientRect().bottom + window.scrollY);
      }
      const root = document.scrollingElement, more = document.getElementById('more');
      const go = document.getElementById('go'), sign = more && more.getBoundingClientRect();
      return {
        end, reach: root.scrollHeight, window: innerHeight, wide: root.scrollWidth, width: innerWidth,
        scrolled: window.scrollY, start: go ? go.getBoundingClientRect().bottom : null,
        sign: !!more && getComputedStyle(more).visibility === 'visible' && sign.bottom <= innerHeight + 1 && sign.top >= 0,
      };
    });
    const first = await measure();
    assert.ok(first.wide <= first.width, `${first.wide} px wide in a window of ${first.width}`);
    assert.ok(first.end <= first.reach + 1, `the words run to ${first.end} px, the page scrolls to ${first.reach}`);
    // On every size the way in is on the first screen, whatever lies below.
    assert.ok(first.start !== null && first.start <= first.window, 'no Start button in the first screen');
    if (first.end <= first.window) {
      assert.equal(first.sign, false, 'a sign of more below on a screen that fits');
      return page.close();
    }
    assert.equal(first.sign, true, `no sign of more below (the words run to ${first.end} px in ${first.window})`);
    await page.evaluate(() => window.scrollTo(0, document.scrollingElement.scrollHeight));
    await until(page, () => window.scrollY > 0);
    await sleep(100);
    const last = await measure();
    assert.ok(last.end - last.scrolled <= last.window + 1, `scrolled down, the words still run to ${last.end}`);
    assert.equal(last.sign, false, 'the sign of more below stays at the end');
    assert.deepEqual(page.errors, []);
    await page.close();
  })));
});

// What the start screen says, by what the device has: a phone or a tablet alone, a
// computer, and a computer with a touch screen (a mouse too, as its media query says).
const kWording = [
  {name: 'touch only', touchPoints: 5, call: 'Tap Start.', keys: false},
  {name: 'a computer', touchPoints: 0, call: 'Press a key or click Start.', keys: true},
  {name: 'touch and a mouse', touchPoints: 5, mouse: true, call: 'Press a key, or tap or click Start.', keys: true},
];

test('the start screen speaks of taps, keys or both as the device has them', async (t) => {
  await Promise.all(kWording.map((w) => t.test(w.name, async () => {
    const page = await tabletPage(null, {touchPoints: w.touchPoints, agent: w.touchPoints ? kAndroid : kDesktop});
    if (w.mouse) {
      await page.evaluateOnNewDocument(() => {
        const real = window.matchMedia.bind(window);
        window.matchMedia = (q) => real(q === '(any-pointer: fine)' ? 'all' : q);
      });
    }
    await page.goto(server.url + 'index.html?test=1&startscreen=1');
    await until(page, () => document.body.dataset.ready === '1');
    const seen = () => page.evaluate(() => ({
      call: document.getElementById('call').innerText.trim(),
      text: document.getElementById('start').innerText,
      toggle: !!document.querySelector('#keyboard-help-toggle') &&
        document.getElementById('keyboard-help-toggle').getClientRects().length > 0,
    }));
    const before = await seen();
    assert.equal(before.call, w.call);
    const keyWords = [/Holding Esc for 1\.5 seconds leaves full screen/, /Firefox and Safari have no keyboard lock/,
      /a to y: choose a pattern/, /Three Esc presses in a row/];
    for (const words of keyWords) assert.equal(words.test(before.text), w.keys, String(words));
    assert.equal(/every tap/.test(before.text), w.touchPoints > 0);
    // Nothing a parent with a keyboard needs is out of reach: one tap shows it all.
    assert.equal(before.toggle, !w.keys);
    if (!w.keys) {
      await page.click('#keyboard-help-toggle');
      const after = await seen();
      for (const words of keyWords.slice(0, 3)) assert.match(after.text, words);
      assert.equal(await page.evaluate(() => document.getElementById('keyboard-help-toggle').getAttribute('aria-expanded')),
        'true');
    }
    assert.deepEqual(page.errors, []);
    await page.close();
  })));
});

// The start screen as first painted, before the program has arrived, is the one that
// stays: nothing shifts when the page's scripts fill it in (here the program comes a
// second late, as over a slow network).
test('the start screen does not shift as the page\'s scripts arrive', async (t) => {
  await Promise.all(kDevices.map((d) => t.test(d.name, async () => {
    const page = await tabletPage(null, {...d});
    await page.setViewport({width: 412, height: 915, isMobile: d.touchPoints > 0, hasTouch: d.touchPoints > 0});
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (/\/vurn\.js$/.test(new URL(r.url()).pathname)) setTimeout(() => r.continue(), 1000);
      else r.continue();
    });
    await page.goto(server.url + 'index.html?test=1&startscreen=1', {waitUntil: 'domcontentloaded'});
    await until(page, () => document.body.dataset.ready === '1');
    await sleep(200);
    const shift = await page.evaluate(() => new Promise((resolve) => {
      new PerformanceObserver((list) => resolve(list.getEntries().filter((e) => !e.hadRecentInput)
        .reduce((sum, e) => sum + e.value, 0))).observe({type: 'layout-shift', buffered: true});
      setTimeout(() => resolve(0), 500);
    }));
    assert.equal(shift, 0, `the layout shifted by ${shift}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  })));
});

test('only the Start button or a key starts the show, not a tap on the words', async () => {
  const page = await tabletPage(server.url + 'index.html?test=1&startscreen=1&delay=700');
  await until(page, () => document.body.dataset.ready === '1');
  for (const target of ['#start > p', '#call', '#tablet', 'fieldset .hint', 'legend']) {
    const box = await (await page.$(target)).boundingBox();
    await touch(page, 'touchStart', [{x: box.x + 5, y: box.y + box.height / 2}]);
    await touch(page, 'touchEnd', []);
    await sleep(150);
    assert.equal(await page.evaluate(() => document.body.className), 'start', `a tap on ${target} started the show`);
  }
  assert.equal(await page.evaluate(() => vurnTest.polls()), 0);
  const go = await (await page.$('#go')).boundingBox();
  assert.ok(go.width >= 96 && go.height >= 48, `a small Start button: ${go.width}x${go.height}`);
  await touch(page, 'touchStart', [{x: go.x + go.width / 2, y: go.y + go.height / 2}]);
  await touch(page, 'touchEnd', []);
  await until(page, () => / title 700$/m.test(vurnTest.trace()));
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the screen stays on while the show runs, and is let go on the end screen', async () => {
  const page = await tabletPage(server.url + 'index.html?test=1&delay=500');
  await until(page, () => vurnTest.running() && vurnTest.screenAwake());
  // Hidden, the browser lets the lock go; seen again, the page takes it again.
  const other = await browser.newPage();
  await other.bringToFront();
  await until(page, () => document.visibilityState === 'hidden');
  await until(page, () => !vurnTest.screenAwake());
  await page.bringToFront();
  await until(page, () => document.visibilityState === 'visible' && vurnTest.screenAwake());
  await other.close();
  await page.keyboard.press('Escape');
  await until(page, () => vurnTest.status() === 0 && document.body.className === 'end');
  assert.equal(await page.evaluate(() => vurnTest.screenAwake()), false, 'the end screen holds the wake lock');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('without the Wake Lock API the show runs as before', async () => {
  const page = await tabletPage(null);
  await page.evaluateOnNewDocument(() => { delete Navigator.prototype.wakeLock; });
  await page.goto(server.url + 'index.html?test=1&delay=500&keys=@40:esc');
  await until(page, () => vurnTest.status() !== null);
  assert.equal(await page.evaluate(() => 'wakeLock' in navigator), false);
  assert.equal(await page.evaluate(() => vurnTest.status()), 0);
  assert.match(await page.evaluate(() => vurnTest.trace()), / farewell$/m);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// A copy of the folder on a server of its own, which the test can change and stop.
async function servedCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vurn-offline-'));
  fs.cpSync(webFolder, dir, {recursive: true});
  return {dir, server: await serve(dir)};
}

// Loads the page once with network and waits until the service worker has the folder.
async function visitOnce(context, url) {
  const page = await tabletPage(url, {context});
  await until(page, () => document.body.dataset.ready === '1' && navigator.serviceWorker.controller !== null);
  return page;
}

test('once visited, the page starts with no network, and is installable', async () => {
  const copy = await servedCopy();
  // Not in a context of its own: those are incognito, where nothing installs. Its own
  // server's port is an origin of its own already.
  const context = browser;
  try {
    const page = await visitOnce(context, copy.server.url + 'index.html?test=1&startscreen=1');
    const {installabilityErrors} = await page.cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await page.cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const sizes = JSON.parse(manifest.data).icons.map((i) => i.sizes);
    for (const size of ['192x192', '512x512']) assert.ok(sizes.includes(size), `no ${size} icon`);

    // No network at all: the server gone, and the browser told it is offline.
    copy.server.close();
    await page.setOfflineMode(true);
    await page.goto(copy.server.url + 'index.html?test=1&startscreen=1&delay=700');
    await until(page, () => document.body.dataset.ready === '1' && document.body.classList.contains('start'));
    assert.match(await page.evaluate(() => document.getElementById('start').innerText), /Tap Start/);
    await page.keyboard.press('Enter');
    await until(page, () => / title 700$/m.test(vurnTest.trace()));
    await page.keyboard.press('KeyQ');
    await until(page, () => / key q$/m.test(vurnTest.trace()));
    // The one-file page too, from the same cache.
    await page.goto(copy.server.url + 'vurn-offline.html?test=1&delay=700');
    await until(page, () => window.vurnTest && / title 700$/m.test(vurnTest.trace()));
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    fs.rmSync(copy.dir, {recursive: true, force: true});
  }
});

test('a new build replaces the kept one on the next visit with network', async () => {
  const copy = await servedCopy();
  const context = await browser.createBrowserContext();
  try {
    const page = await visitOnce(context, copy.server.url + 'index.html?test=1&startscreen=1');
    assert.equal(await page.title(), 'Vurn');
    // The next build: another page, and so another version in the service worker.
    const edit = (name, from, to) => {
      const file = path.join(copy.dir, name), text = fs.readFileSync(file, 'utf8');
      assert.ok(text.includes(from), `${name} has no ${from}`);
      fs.writeFileSync(file, text.replace(from, to));
    };
    edit('index.html', '<title>Vurn</title>', '<title>Vurn next</title>');
    edit('vurn-sw.js', "const VURN_VERSION = '", "const VURN_VERSION = 'next-");
    // Offline before the visit with network: still the kept build.
    await page.setOfflineMode(true);
    await page.reload();
    await until(page, () => document.body.dataset.ready === '1');
    assert.equal(await page.title(), 'Vurn');
    // With network, the new build is fetched whole, takes over and the start screen
    // reloads into it.
    await page.setOfflineMode(false);
    await page.reload();
    await until(page, () => document.title === 'Vurn next' && document.body.dataset.ready === '1');
    const caches = await page.evaluate(() => caches.keys());
    assert.equal(caches.length, 1, `caches kept: ${caches}`);
    assert.match(caches[0], /^vurn-next-/);
    // And that is what starts with no network.
    copy.server.close();
    await page.setOfflineMode(true);
    await page.reload();
    await until(page, () => document.body.dataset.ready === '1');
    assert.equal(await page.title(), 'Vurn next');
    assert.deepEqual(page.errors, []);
    await page.close();
  } finally {
    await context.close();
    fs.rmSync(copy.dir, {recursive: true, force: true});
  }
});
