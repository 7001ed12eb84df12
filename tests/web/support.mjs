// What the browser tests share: a static server for the built page on 127.0.0.1, Debian's
// chromium driven through puppeteer-core, and the game's canvas as a player's finger sees it.

import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

export { serve } from '../../host/web/serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The desktop build's save inspector, its files kept in `scratch`: a save's bytes read as the
// game's JSON, JSON text enciphered into a save's bytes, and the screen tests' mid-game tower
// (past the tutorial) as a save.
export function saveInspector(scratch) {
  const build = process.env.BZ_BUILD_DIR ?? path.join(root, 'build');
  const tool = path.join(build, 'tools/saveinspector/bz_saveinspector');
  let files = 0;
  const decipher = (bytes) => {
    const file = path.join(scratch, `read-${++files}.bin`);
    writeFileSync(file, bytes);
    return JSON.parse(execFileSync(tool, ['decipher', file]).toString());
  };
  const encipher = (text) => {
    const plain = path.join(scratch, `text-${++files}.json`);
    const save = path.join(scratch, `save-${files}.bin`);
    writeFileSync(plain, text);
    execFileSync(tool, ['encipher', plain, save]);
    return readFileSync(save);
  };
  const midGameText = () => readFileSync(path.join(root, 'tests/screens/core_loop/save.json'), 'utf8');
  return { decipher, encipher, midGameText, midGameSave: () => encipher(midGameText()) };
}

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
// `browser` may be a browser context; `language`, when given, is the page's navigator.language.
export async function openGame(browser, siteUrl, query = '', viewport = { width: 480, height: 800 }, language = null) {
  const page = await openPage(browser, siteUrl, query, viewport, language);
  await waitForLine(page, 'BuildingSceneView: on the stage', 60_000);
  return page;
}

// The page of the game loaded, without waiting for the game to start.
export async function openPage(browser, siteUrl, query = '', viewport = { width: 480, height: 800 }, language = null) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (language) {
    await page.evaluateOnNewDocument((name) => {
      Object.defineProperty(navigator, 'language', { get: () => name });
    }, language);
  }
  page.touch = Boolean(viewport.hasTouch);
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
  return page;
}

// Waits until `condition` (it may be async) holds, checking every 100 ms; after `timeout` ms
// fails saying what did not happen and the page's last lines.
export async function waitFor(page, condition, what, timeout = 60_000) {
  const start = Date.now();
  while (!(await condition())) {
    if (Date.now() - start > timeout) {
      throw new Error(`${what}: not within ${timeout} ms; last lines:\n${page.gameLog.lines.slice(-20).join('\n')}`);
    }
    await sleep(100);
  }
}

// How many lines of the page's log contain `text`.
export const countLines = (page, text) => page.gameLog.lines.filter((line) => line.includes(text)).length;

export async function waitForLine(page, text, timeout = 30_000) {
  await waitFor(page, () => countLines(page, text) > 0, `no "${text}"`, timeout);
}

// Waits until every box that began to open is open (a box logs both).
export async function waitForBoxesOpen(page, timeout = 60_000) {
  await waitFor(page, () => countLines(page, 'BaseBoxView: a box is open') ===
    countLines(page, 'BaseBoxView: a box opens'), 'a box still opening', timeout);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A tap at a design point (480 wide, origin at the bottom left, as in the automation scripts):
// a finger's on a page with touch, else the mouse's.
export async function tapDesign(page, x, y) {
  const box = await (await page.$('#canvas')).boundingBox();
  const scale = box.width / 480;
  const designHeight = box.height / scale;
  const [px, py] = [box.x + x * scale, box.y + (designHeight - y) * scale];
  if (page.touch) await page.touchscreen.tap(px, py);
  else await page.mouse.click(px, py);
}

// The two screens the browser tests run on: a desktop window at pixel ratio 1 with a fixed
// 480 x 800 frame, and a phone at pixel ratio 3 with touch, whose frame follows its device
// pixels (390 x 650 CSS pixels: 1170 x 1950).
export const PROFILES = [
  { name: 'pixel ratio 1', query: '?frame=480x800', viewport: { width: 480, height: 800 }, frame: [480, 800] },
  { name: 'pixel ratio 3, touch', query: '',
    viewport: { width: 390, height: 650, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, frame: [1170, 1950] },
];

// Plays the tutorial's taps from an automation script (the desktop's script format), each as soon
// as the game takes it: the guide's step for it takes its tap and no box is on its way in. The
// script's waits are the desktop's timing and are not played; its screenshots are not taken.
export async function playTutorial(page, text, timeout = 60_000) {
  const taps = text.split('\n').map((line) => line.trim().split(/\s+/)).filter(([command]) => command === 'tap');
  for (const [step, [, x, y]] of taps.entries()) {
    await waitForLine(page, `GuideView: step ${step} takes its tap`, timeout);
    await waitForBoxesOpen(page, timeout);
    await tapDesign(page, Number(x), Number(y));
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

// Puts a save file (its enciphered bytes) into the page's save folder and reloads the page; the
// game starts from it.
export async function startFromSave(page, bytes, timeout = 60_000) {
  await page.evaluate(async (data) => {
    const { FS } = window.bazaarium.module;
    FS.writeFile('/persist/BazaariumSave.json', Uint8Array.from(data));
    await new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
  }, Array.from(bytes));
  page.gameLog.lines.length = 0;
  await page.reload({ waitUntil: 'load' });
  await waitForLine(page, 'BuildingSceneView: on the stage', timeout);
}
