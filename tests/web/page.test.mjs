// The page around the game in Debian's chromium: its server, its loading and its errors, one
// writing tab per save, a storage that fails while playing, and the installed page's offline
// start.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, mkdtempSync, rmSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import {
  countLines, launch, openGame, openPage, saveInspector, savedFile, serve, setHidden, startFromSave, tapDesign, waitFor,
  waitForBoxesOpen, waitForLine,
} from './support.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.BZ_WEB_SITE ?? path.join(root, 'build-web/site');
const PATIENCE = 60_000;
const SCENE = 'BuildingSceneView: on the stage';
const scratch = mkdtempSync(path.join(tmpdir(), 'bz-web-page-'));

let server;
let browser;

before(async () => {
  server = await serve(site);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// One request to the server: status, headers and the body as sent.
function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    request(url, { headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject).end();
  });
}

// The site's file whose name starts with `stem` and ends with `extension` (named by its hash).
const siteFile = (stem, extension) => readdirSync(site).find((name) => name.startsWith(`${stem}.`) && name.endsWith(extension));

const { decipher, midGameSave: midGame } = saveInspector(scratch);


test('the server: a malformed path is a 400 and serving goes on; compressed as asked, cached by name', async () => {
  for (const bad of ['/%', '/%E0%A4%A', '/index.html%00']) {
    assert.equal((await get(`${server.url.slice(0, -1)}${bad}`)).status, 400, bad);
  }
  // Climbing out of the folder stays inside it.
  for (const out of ['../../etc/passwd', '%2e%2e/%2e%2e/etc/passwd', '..%2f..%2fetc%2fpasswd']) {
    assert.equal((await get(`${server.url}${out}`)).status, 404, out);
  }

  const wasm = siteFile('bazaarium', '.wasm');
  const raw = readFileSync(path.join(site, wasm));
  const cases = [
    { accept: 'gzip, deflate, br', encoding: 'br', unpack: brotliDecompressSync },
    { accept: 'gzip', encoding: 'gzip', unpack: gunzipSync },
    { accept: 'br;q=0, gzip;q=0.5', encoding: 'gzip', unpack: gunzipSync },
    { accept: '', encoding: undefined, unpack: (body) => body },
  ];
  for (const { accept, encoding, unpack } of cases) {
    const answer = await get(`${server.url}${wasm}`, { 'Accept-Encoding': accept });
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-encoding'], encoding, accept);
    assert.equal(answer.headers.vary, 'Accept-Encoding');
    assert.ok(unpack(answer.body).equals(raw), `the body unpacks to the file (${accept})`);
    if (encoding) assert.ok(answer.body.length < raw.length * 0.5, `${encoding}: ${answer.body.length} bytes`);
  }
  // Named by content: kept for a year. The page, its manifest and its worker: asked anew, and
  // an unchanged one costs a 304.
  assert.match((await get(`${server.url}${wasm}`)).headers['cache-control'], /max-age=31536000, immutable/);
  for (const name of ['index.html', 'manifest.webmanifest', 'sw.js']) {
    const first = await get(`${server.url}${name}`);
    assert.equal(first.headers['cache-control'], 'no-cache', name);
    const again = await get(`${server.url}${name}`, { 'If-None-Match': first.headers.etag });
    assert.equal(again.status, 304, name);
  }
  // Still serving after the bad requests.
  assert.equal((await get(`${server.url}index.html`)).status, 200);
});

test('a second visit transfers under 100 KB, from the browser\'s cache and from the offline copy', async () => {
  for (const worker of [false, true]) {
    const own = await serve(site);
    const context = await browser.createBrowserContext();
    try {
      const page = await openPage(context, own.url, '?frame=480x800');
      await page.setBypassServiceWorker(!worker);
      await page.reload({ waitUntil: 'load' });
      await waitForLine(page, SCENE, PATIENCE);
      if (worker) {
        await page.evaluate(() => navigator.serviceWorker.ready);
      }
      const first = own.bytesSent();
      assert.ok(first > 2_000_000, `the first visit loads the game (${first} bytes)`);
      page.gameLog.lines.length = 0;
      await page.reload({ waitUntil: 'load' });
      await waitForLine(page, SCENE, PATIENCE);
      const second = own.bytesSent() - first;
      console.log(`second visit${worker ? ' (service worker)' : ''}: ${second} bytes`);
      assert.ok(second < 100_000, `second visit: ${second} bytes`);
      assert.deepEqual(page.gameLog.errors, []);
    } finally {
      await context.close();
      await own.close();
    }
  }
});

test('a file of the game that cannot be loaded shows what failed, and the retry starts the game', async () => {
  for (const [stem, extension] of [['bazaarium', '.data'], ['bazaarium', '.wasm'], ['bazaarium', '.mjs']]) {
    const missing = siteFile(stem, extension);
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      await page.setRequestInterception(true);
      let refused = true;
      page.on('request', (asked) => {
        if (refused && asked.url().includes(missing)) asked.respond({ status: 404, body: '' });
        else asked.continue();
      });
      const lines = [];
      const errors = [];
      page.on('console', (message) => {
        lines.push(message.text());
        if (message.type() === 'error' && !message.text().startsWith('Failed to load resource')) errors.push(message.text());
      });
      page.on('pageerror', (error) => errors.push(error.message));
      page.gameLog = { lines, errors };
      await page.goto(`${server.url}index.html?frame=480x800`);
      const dialog = await page.waitForSelector('[data-dialog="load-error"]', { timeout: PATIENCE });
      const text = await dialog.evaluate((element) => element.textContent);
      assert.match(text, new RegExp(`${missing.replaceAll('.', '\\.')}.*(404|not found)`), text);
      assert.ok(await page.$eval('#loading', (element) => !element.hidden), 'the loading bar stays');
      refused = false;
      await (await dialog.$('button[data-value="retry"]')).click();
      await waitFor(page, () => lines.some((line) => line.includes(SCENE)), `the game starts after ${missing} comes`, PATIENCE);
      assert.deepEqual(errors, [], missing);
    } finally {
      await context.close();
    }
  }
});

test('a second tab is told the game is open elsewhere and writes nothing; taking over keeps the first tab\'s purchase', async () => {
  const context = await browser.createBrowserContext();
  try {
    const first = await openGame(context, server.url, '?frame=480x800&pay=approve');
    await startFromSave(first, midGame(), PATIENCE);
    const diamonds = async (page) => decipher(await savedFile(page, 'BazaariumSave.json')).user.diamond;
    const before = await diamonds(first);

    // The purchase in the first tab, stored.
    const opened = countLines(first, 'BaseBoxView: a box opens');
    await tapDesign(first, 390, 35);
    await waitFor(first, () => countLines(first, 'BaseBoxView: a box opens') > opened, 'the shop opens', PATIENCE);
    await waitForBoxesOpen(first, PATIENCE);
    await tapDesign(first, 135, 527);
    await waitFor(first, async () => (await diamonds(first)) === before + 60, 'the purchase reached the save', PATIENCE);
    const stores = await first.evaluate(() => window.bazaarium.saves);
    await waitFor(first, async () => (await first.evaluate(() => window.bazaarium.saves)) > stores, 'stored', PATIENCE);

    // The second tab: told, no game, no store.
    const second = await openPage(context, server.url, '?frame=480x800');
    const told = await second.waitForSelector('[data-dialog="elsewhere"]', { timeout: PATIENCE });
    assert.match(await told.evaluate((element) => element.textContent), /open in another tab/);
    assert.equal(await second.evaluate(() => window.bazaarium.module ?? null), null, 'the second tab runs no game');
    assert.equal(await second.evaluate(() => window.bazaarium.saves), 0);

    // Taking over: the first tab saves, stops and says so; the second plays the same tower.
    await (await told.$('button[data-value="here"]')).click();
    await first.waitForSelector('[data-dialog="moved"]', { timeout: PATIENCE });
    await waitForLine(second, SCENE, PATIENCE);
    assert.equal(await diamonds(second), before + 60, 'the purchase survives the take-over');
    // The stopped first tab stores nothing any more, while the second does.
    const firstStores = await first.evaluate(() => window.bazaarium.saves);
    await setHidden(first, true);
    const secondStores = await second.evaluate(() => window.bazaarium.saves);
    await setHidden(second, true);
    await waitFor(second, async () => (await second.evaluate(() => window.bazaarium.saves)) > secondStores,
      'the second tab stores', PATIENCE);
    assert.equal(await first.evaluate(() => window.bazaarium.saves), firstStores);
    assert.deepEqual(first.gameLog.errors, []);
    assert.deepEqual(second.gameLog.errors, []);
  } finally {
    await context.close();
  }
});

test('site data cleared while playing: the player is told at once and the game stores again', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await openGame(context, server.url, '?frame=480x800');
    await startFromSave(page, midGame(), PATIENCE);
    const session = await page.createCDPSession();
    await session.send('Storage.clearDataForOrigin', { origin: new URL(server.url).origin, storageTypes: 'all' });
    const failures = await page.evaluate(() => window.bazaarium.storeFailures);
    await setHidden(page, true);  // the game saves at once, and the page stores
    await waitFor(page, async () => (await page.evaluate(() => window.bazaarium.storeFailures)) > failures,
      'the store fails', PATIENCE);
    const notice = await page.waitForSelector('#status.trouble', { timeout: PATIENCE });
    assert.match(await notice.evaluate((element) => element.textContent), /could not be saved/);
    await waitForLine(page, 'host: the save folder is stored again', PATIENCE);
    await setHidden(page, false);
    // What the game keeps is in the browser's database again: a reload finds the tower.
    const saved = await savedFile(page, 'BazaariumSave.json');
    page.gameLog.lines.length = 0;
    await page.reload({ waitUntil: 'load' });
    await waitForLine(page, SCENE, PATIENCE);
    assert.ok((await savedFile(page, 'BazaariumSave.json'))?.equals(saved), 'the stored save is the last one');
    assert.deepEqual(page.gameLog.errors, []);
  } finally {
    await context.close();
  }
});

test('the page installs (manifest, icons, service worker) and a second start works with the network cut', async () => {
  // The default context: an incognito one cannot install. The server's port is this test's own.
  const own = await serve(site);
  let page;
  try {
    page = await openGame(browser, own.url, '?frame=480x800');
    const session = await page.createCDPSession();
    const manifest = await session.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.name, 'Bazaarium');
    for (const icon of parsed.icons) {
      assert.equal((await get(new URL(icon.src, own.url).href)).status, 200, icon.src);
    }
    const scope = await page.evaluate(async () => (await navigator.serviceWorker.ready).scope);
    assert.equal(scope, own.url);
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);

    // The network cut and the server gone: the kept copy starts the game and its save.
    await own.close();
    await page.setOfflineMode(true);
    page.gameLog.lines.length = 0;
    await page.reload({ waitUntil: 'load' });
    await waitForLine(page, SCENE, PATIENCE);
    assert.deepEqual(page.gameLog.errors, []);
    assert.deepEqual(page.gameLog.offline, [], 'no other host asked');
  } finally {
    await page?.close();
    await own.close().catch(() => {});
  }
});

test('at pixel ratio 3 the drawing buffer follows rotations and resizes, capped at 4096, and taps still land', async () => {
  const phone = { width: 390, height: 650, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
  const context = await browser.createBrowserContext();
  try {
    const page = await openGame(context, server.url, '', phone);
    await startFromSave(page, midGame(), PATIENCE);
    const buffer = () => page.$eval('#canvas', (canvas) => [canvas.width, canvas.height]);
    assert.deepEqual(await buffer(), [1170, 1950]);
    // [viewport, the buffer]: the canvas keeps the game's 3:5 within the window, in device
    // pixels, never more than 4096 on its long side.
    const cases = [
      [{ ...phone, width: 650, height: 390 }, [702, 1170]],   // turned to landscape
      [{ ...phone, width: 900, height: 1500 }, [2457, 4095]],  // a tablet's 2700 x 4500 capped
      [phone, [1170, 1950]],                                    // back to portrait
    ];
    for (const [viewport, expected] of cases) {
      await page.setViewport(viewport);
      await waitForLine(page, `main: the frame is now ${expected[0]}x${expected[1]}`, PATIENCE);
      assert.deepEqual(await buffer(), expected, JSON.stringify(viewport));
    }
    // The game maps taps to the new frame: the diamonds pill opens the shop.
    const opened = countLines(page, 'BaseBoxView: a box opens');
    await tapDesign(page, 390, 35);
    await waitFor(page, () => countLines(page, 'BaseBoxView: a box opens') > opened, 'the shop opens', PATIENCE);
    assert.deepEqual(page.gameLog.errors, []);
  } finally {
    await context.close();
  }
});
