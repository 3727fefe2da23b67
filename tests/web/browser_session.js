// What the browser tests share: the web folder served on the loopback address with a
// headless Chromium to open it, and waiting for a condition in a page.
'use strict';
const puppeteer = require('puppeteer-core');
const {serve} = require('./static_server.js');

const chromium = process.env.CHROMIUM || '/usr/bin/chromium';

// Serves webFolder and starts a headless Chromium; resolves to {server, browser}.
async function startHeadless(webFolder) {
  const server = await serve(webFolder);
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    // Root needs --no-sandbox; the sound starts without a gesture only when told so.
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required', '--mute-audio'],
  });
  return {server, browser};
}

// Ends what startHeadless started, as far as it got.
async function stopHeadless({server, browser}) {
  if (browser) await browser.close();
  if (server) server.close();
}

// Waits for fn(arg) to hold in the page, checking every `polling` ms; on a time-out the
// error shows the last `lines` lines of the show's trace (without its tones).
async function waitInPage(page, fn, arg, {timeout, polling = 20, lines = 20}) {
  try {
    await page.waitForFunction(fn, {timeout, polling}, arg);
  } catch (e) {
    const trace = await page.evaluate(() => window.vurnTest ? vurnTest.trace() : '').catch(() => '');
    throw new Error(`${e.message} waiting for ${fn}; the trace's end without tones:\n` +
      trace.split('\n').filter((l) => !/ tone /.test(l)).slice(-lines).join('\n'));
  }
}

module.exports = {chromium, startHeadless, stopHeadless, waitInPage};
