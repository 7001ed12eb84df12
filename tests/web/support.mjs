// What the browser tests share: a static server for the built page on 127.0.0.1, Debian's
// chromium driven through puppeteer-core, and the game's canvas as a player's finger sees it.

import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

export { serve } from '../../host/web/serve.mjs';

// The browser to drive: $BZ_CHROMIUM, else chromium on the PATH.
export function chromiumPath() {
  if (process.env.BZ_CHROMIUM) return process.env.BZ_CHROMIUM;
  return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'])
    .toString().trim();
}

export async function launch() {
  // Chromium refuses to start as root with its sandbox on; a normal user keeps the sandbox.
  const sandbox = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
  return puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    // Closed network: no background connections; sound may start without a gesture in tests.
    args: [...sandbox, '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader',
           '--autoplay-policy=no-user-gesture-required'],
  });
}

// A page of the game, with everything it logs collected. Errors are console errors, page errors
// and failed loads of the page's own files; the game's online services (other origins, not
// running in the tests) may fail and are only listed.
export async function openGame(browser, siteUrl, query = '', viewport = { width: 480, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const log = { lines: [], errors: [], offline: [] };
  const origin = new URL(siteUrl).origin;
  page.on('console', (message) => {
    const text = message.text();
    log.lines.push(text);
    if (message.type() === 'error' && !text.startsWith('Failed to load resource')) {
      log.errors.push(`console: ${text}`);
    }
  });
  page.on('pageerror', (error) => log.errors.push(`page: ${error.message}`));
  page.on('requestfailed', (request) => record(request.url(), request.failure()?.errorText));
  page.on('response', (response) => {
    if (response.status() >= 400) record(response.url(), `status ${response.status()}`);
  });
  function record(url, why) {
    if (url.startsWith(origin)) log.errors.push(`load: ${url} ${why}`);
    else log.offline.push(`${url} ${why}`);
  }
  page.gameLog = log;
  await page.goto(`${siteUrl}index.html${query}`, { waitUntil: 'load' });
  await waitForLine(page, 'BuildingSceneView: on the stage', 60_000);
  return page;
}

export async function waitForLine(page, text, timeout = 30_000) {
  const start = Date.now();
  while (!page.gameLog.lines.some((line) => line.includes(text))) {
    if (Date.now() - start > timeout) {
      throw new Error(`no "${text}" within ${timeout} ms; last lines:\n${page.gameLog.lines.slice(-20).join('\n')}`);
    }
    await sleep(100);
  }
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A tap at a design point (480 wide, origin at the bottom left, as in the automation scripts).
export async function tapDesign(page, x, y) {
  const box = await (await page.$('#canvas')).boundingBox();
  const scale = box.width / 480;
  const designHeight = box.height / scale;
  await page.mouse.click(box.x + x * scale, box.y + (designHeight - y) * scale);
}

// Plays an automation script's taps and waits (the desktop's script format) on the page.
export async function playScript(page, text, onScreenshot = async () => {}) {
  for (const raw of text.split('\n')) {
    const line = raw.trim();
    if (line === '' || line.startsWith('#')) continue;
    const [command, ...args] = line.split(/\s+/);
    if (command === 'wait') await sleep(Number(args[0]) * 1000);
    else if (command === 'tap') await tapDesign(page, Number(args[0]), Number(args[1]));
    else if (command === 'screenshot') await onScreenshot(args[0]);
    else if (command === 'quit') break;
    else throw new Error(`a script command the page test does not play: ${line}`);
  }
}

// A file of the game's writable folder, as bytes (null when it does not exist).
export async function savedFile(page, name) {
  const bytes = await page.evaluate((file) => {
    try {
      return Array.from(window.bazaarium.module.FS.readFile(`/persist/${file}`));
    } catch {
      return null;
    }
  }, name);
  return bytes === null ? null : Buffer.from(bytes);
}

// The page as it goes to another tab and comes back.
export async function setHidden(page, hidden) {
  await page.evaluate((value) => {
    Object.defineProperty(document, 'visibilityState', { value: value ? 'hidden' : 'visible', configurable: true });
    Object.defineProperty(document, 'hidden', { value, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}
