// The start and end screens as a web developer audits them: Lighthouse's accessibility
// category and axe-core's default rules, in headless Chromium.
//   node audit_test.js WEB_FOLDER
// lighthouse, axe-core and puppeteer-core come from `npm ci` (NODE_PATH may point at
// their node_modules).
'use strict';
const {test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const {pathToFileURL} = require('url');
const {startHeadless, stopHeadless, waitInPage} = require('./browser_session.js');

const webFolder = path.resolve(process.argv[2]);
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

let browser, server, lighthouse;
before(async () => {
  ({server, browser} = await startHeadless(webFolder));
  // An ES module's import does not look in NODE_PATH, where the test's packages are:
  // require finds the file, and the import takes it by its path.
  lighthouse = await import(pathToFileURL(require.resolve('lighthouse')).href);
});
after(() => stopHeadless({server, browser}));

const kPhone = {width: 412, height: 915, isMobile: true, hasTouch: true, deviceScaleFactor: 2};
const kDesktop = {width: 1280, height: 800};

// The screens, as a parent reaches them: the start screen as loaded, and the end screen
// after a show that Esc ends.
const kScreens = [
  {name: 'the start screen on a desktop', query: 'test=1&startscreen=1', viewport: kDesktop, screen: 'start'},
  {name: 'the start screen on a phone', query: 'test=1&startscreen=1', viewport: kPhone, screen: 'start'},
  {name: 'the end screen', query: 'test=1&delay=500&keys=@40:esc', viewport: kDesktop, screen: 'end'},
];

async function openScreen(s) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport(s.viewport);
  await page.goto(server.url + 'index.html?' + s.query);
  await waitInPage(page, (name) => document.body.dataset.ready === '1' && document.body.className === name,
    s.screen, {timeout: 60000});
  return page;
}

// axe's violations, one line each: the rule and the first elements it names.
async function axeViolations(page) {
  await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => (await axe.run(document, {rules: {'target-size': {enabled: true}}})).violations);
  return violations.map((v) => `${v.id}: ${v.help} (${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')})`);
}

// The controls a finger or a shaky hand has to hit smaller than 24x24 CSS pixels (axe's
// own rule lets a small one pass when nothing else is near it).
const smallTargets = (page) => page.evaluate(() => [...document.querySelectorAll('input, button, select, a')]
  .filter((e) => e.getClientRects().length)
  .map((e) => ({e, box: e.getBoundingClientRect()}))
  .filter(({box}) => box.width < 24 || box.height < 24)
  .map(({e, box}) => `${e.id || e.tagName} ${box.width.toFixed(0)}x${box.height.toFixed(0)}`));

test('axe-core finds no violation on the start and end screens, and no control is small', async (t) => {
  await Promise.all(kScreens.map((s) => t.test(s.name, async () => {
    const page = await openScreen(s);
    assert.deepEqual(await axeViolations(page), []);
    assert.deepEqual(await smallTargets(page), []);
    assert.deepEqual(page.errors, []);
    await page.close();
  })));
});

// Lighthouse's audits of the page as it stands (a snapshot: no reload, so the end
// screen stays), accessibility only, with the viewport the test set.
test('Lighthouse gives the start and end screens full marks for accessibility', async (t) => {
  for (const s of kScreens.filter((x) => x.viewport === kDesktop)) await t.test(s.name, async () => {
    const page = await openScreen(s);
    const {lhr} = await lighthouse.snapshot(page, {
      flags: {onlyCategories: ['accessibility'], screenEmulation: {disabled: true}, formFactor: 'desktop'},
    });
    const failed = Object.values(lhr.audits)
      .filter((a) => a.score !== null && a.score < 1)
      .map((a) => `${a.id}: ${a.title}`);
    assert.deepEqual(failed, []);
    assert.equal(lhr.categories.accessibility.score, 1);
    await page.close();
  });
});
