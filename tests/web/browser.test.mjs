// The browser build end to end in Debian's chromium, on a desktop screen at pixel ratio 1 and on
// a phone at pixel ratio 3 with touch: the page loads and draws what the desktop draws at the
// same frame size, a new player's tutorial plays by taps on the canvas, the save survives a
// reload and a tab switch, a purchase is credited once, and nothing is logged as an error.

import { test, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { existsSync, mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  PROFILES, countLines, saveInspector, serve, launch, openGame, playTutorial, savedFile, setHidden, sleep,
  startFromSave, tapDesign, waitFor, waitForBoxesOpen, waitForLine,
} from './support.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.BZ_WEB_SITE ?? path.join(root, 'build-web/site');
const nativeBuild = process.env.BZ_BUILD_DIR ?? path.join(root, 'build');
const SAVE = 'BazaariumSave.json';
const CLOCK = 1767225600;
const SEED = 7;
// How long a wait for something that must happen may last: enough for a busy machine.
const PATIENCE = 60_000;

let server;
let browser;
const scratch = mkdtempSync(path.join(tmpdir(), 'bz-web-'));

before(async () => {
  server = await serve(site);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (!process.env.BZ_KEEP_WEB_SCRATCH) rmSync(scratch, { recursive: true, force: true });
  else console.log(`pictures kept in ${scratch}`);
});

// The save's JSON through the save inspector, as a player's exported save would be read.
const { decipher, midGameSave } = saveInspector(scratch);

// The share of pixels whose colour differs by more than `threshold` in any channel, computed by
// the browser itself from two PNG pictures of the same size.
async function differingShare(pngA, pngB, threshold = 48) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (a, b, limit) => {
      const load = async (data) => createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
      const [first, second] = [await load(a), await load(b)];
      if (first.width !== second.width || first.height !== second.height) {
        return `sizes differ: ${first.width}x${first.height} and ${second.width}x${second.height}`;
      }
      const pixels = (image) => {
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height).data;
      };
      const [p, q] = [pixels(first), pixels(second)];
      let differing = 0;
      for (let i = 0; i < p.length; i += 4) {
        if (Math.abs(p[i] - q[i]) > limit || Math.abs(p[i + 1] - q[i + 1]) > limit ||
            Math.abs(p[i + 2] - q[i + 2]) > limit) {
          differing += 1;
        }
      }
      return differing / (p.length / 4);
    }, pngA.toString('base64'), pngB.toString('base64'), threshold);
  } finally {
    await page.close();
  }
}

// Each test in a browser context of its own: a new player's storage, and no other tab.
const contexts = [];
async function freshGame(query, viewport = { width: 480, height: 800 }, language = null) {
  const context = await browser.createBrowserContext();
  contexts.push(context);
  return openGame(context, server.url, query, viewport, language);
}

afterEach(async () => {
  for (const context of contexts.splice(0)) await context.close();
});

for (const profile of PROFILES) {
const open = (query = '') => freshGame(`${profile.query}${profile.query ? '&' : '?'}${query}`, profile.viewport);
const [frameWidth, frameHeight] = profile.frame;

test(`${profile.name}: the first screen matches the desktop frame of the same size, clock and seed`, async () => {
  const home = path.join(scratch, `native-${frameWidth}`);
  const shot = path.join(scratch, `native-${frameWidth}.png`);
  const script = path.join(scratch, `first-${frameWidth}.txt`);
  writeFileSync(script, `wait 6\nscreenshot ${shot}\nquit\n`);
  // Asynchronously: the browser's connection must be served meanwhile.
  await promisify(execFile)(path.join(nativeBuild, 'bin/bazaarium'), [
    '--headless', '--frame-size', `${frameWidth}x${frameHeight}`, '--writable-dir', home,
    '--clock', String(CLOCK), '--seed', String(SEED), '--script', script,
  ]);

  const page = await open(`clock=${CLOCK}&seed=${SEED}`);
  // The drawing buffer is the canvas's device pixels, no more.
  assert.deepEqual(await page.$eval('#canvas', (canvas) => [canvas.width, canvas.height]), profile.frame);
  // The start flow has settled when the tutorial's first step takes its tap.
  await waitForLine(page, 'GuideView: step 0 takes its tap', PATIENCE);
  const canvas = await page.$('#canvas');
  const web = await canvas.screenshot({ type: 'png' });
  writeFileSync(path.join(scratch, `web-${frameWidth}.png`), web);
  const share = await differingShare(readFileSync(shot), web);
  console.log(`first screen (${profile.name}): ${(share * 100).toFixed(2)} % of the pixels differ from the desktop frame`);
  assert.equal(typeof share, 'number', String(share));
  // The tutorial's hand bobs and the street moves: a few per cent may differ at any instant.
  assert.ok(share < 0.03, `${(share * 100).toFixed(2)} % of the pixels differ`);
  assert.deepEqual(page.gameLog.errors, []);
  // A local run asks no other host: its online services are off.
  assert.deepEqual(page.gameLog.offline, []);
  await page.close();
});

test(`${profile.name}: a new player plays the tutorial by taps; the save survives a tab switch and a reload`, async () => {
  const page = await open(`clock=${CLOCK}&seed=${SEED}`);
  const tutorial = readFileSync(path.join(root, 'tests/screens/tutorial/play.txt'), 'utf8');
  await playTutorial(page, tutorial, PATIENCE);
  await waitForLine(page, 'GuideView: the tutorial is finished', PATIENCE);
  // The end of the tutorial saves at once; a save written before it would not say it is finished.
  let state;
  await waitFor(page, async () => {
    const saved = await savedFile(page, SAVE);
    state = saved && decipher(saved);
    return state?.user.guideFinish;
  }, 'the save says the tutorial is finished', PATIENCE);

  // Another tab: the game saves at once and the folder is stored in the browser's database.
  const before = await page.evaluate(() => window.bazaarium.saves);
  await setHidden(page, true);
  await waitFor(page, async () => (await page.evaluate(() => window.bazaarium.saves)) > before,
    'the hidden page stored its save folder', PATIENCE);
  await setHidden(page, false);

  // A reload reads the stored save: no tutorial, the same tower. The start flow decides on the
  // tutorial before the scene is on the stage, so a guide would have logged its first step by
  // then. The log is emptied before the reload so that no line of the new page is missed.
  page.gameLog.lines.length = 0;
  await page.reload({ waitUntil: 'load' });
  await waitForLine(page, 'BuildingSceneView: on the stage', PATIENCE);
  const reloaded = await savedFile(page, SAVE);
  assert.ok(reloaded, 'the save is there after the reload');
  // The same tower: floors and residents (the factories go on producing meanwhile).
  const tower = (save) => ({
    floors: save.building.floor.map((floor) => floor.key),
    residents: save.building.resident.length,
  });
  assert.deepEqual(tower(decipher(reloaded)), tower(state));
  assert.ok(!page.gameLog.lines.some((line) => line.startsWith('GuideView:')),
    'the tutorial does not start again');
  assert.deepEqual(page.gameLog.errors, []);
  await page.close();
});

test(`${profile.name}: a diamond pack bought through the sandbox store dialog is credited once`, async () => {
  // A mid-game tower past the tutorial, put into the page's save folder before the game starts.
  const page = await open();
  await startFromSave(page, midGameSave(), PATIENCE);
  const diamonds = async () => decipher(await savedFile(page, SAVE)).user.diamond;
  const before = await diamonds();
  const saves = () => page.evaluate(() => window.bazaarium.saves);

  const opened = countLines(page, 'BaseBoxView: a box opens');
  await tapDesign(page, 390, 35);    // the diamonds pill: the shop
  await waitFor(page, () => countLines(page, 'BaseBoxView: a box opens') > opened, 'the shop opens', PATIENCE);
  await waitForBoxesOpen(page, PATIENCE);
  await tapDesign(page, 135, 527);   // the first pack, 60 diamonds
  const dialog = await page.waitForSelector('[data-dialog="purchase"]', { timeout: PATIENCE });
  await (await dialog.$('button[data-value="approve"]')).click();
  await waitFor(page, async () => (await diamonds()) !== before, 'the purchase reached the save', PATIENCE);
  // A second credit of the same purchase would reach one of the next saves too.
  const credited = await saves();
  await waitFor(page, async () => (await saves()) >= credited + 2, 'two more saves stored', PATIENCE);
  assert.equal(await diamonds(), before + 60);
  assert.equal(await page.$('[data-dialog="purchase"]'), null, 'one dialog, answered once');

  // "Export save" downloads the save file; the save inspector reads it.
  const downloads = path.join(scratch, `downloads-${frameWidth}`);
  const session = await browser.target().createCDPSession();
  let downloaded = false;
  session.on('Browser.downloadProgress', (event) => { downloaded ||= event.state === 'completed'; });
  await session.send('Browser.setDownloadBehavior',
    { behavior: 'allow', downloadPath: downloads, eventsEnabled: true, browserContextId: page.browserContext().id });
  await page.click('#export-save');
  await waitFor(page, () => downloaded, 'the exported save arrives', PATIENCE);
  const exported = path.join(downloads, SAVE);
  assert.ok(existsSync(exported), 'the download is the save file');
  assert.equal(decipher(readFileSync(exported)).user.diamond, before + 60);
  assert.deepEqual(page.gameLog.errors, []);
  await page.close();
});
}

test("the component library's HTTP client fetches through the browser", async () => {
  const page = await freshGame('?frame=480x800');
  const check = async (url) => {
    page.gameLog.lines.length = 0;
    await page.evaluate((address) => window.bazaarium.module.ccall('bz_web_http_check', null, ['string'], [address]), url);
    await waitForLine(page, 'http check:', PATIENCE);
    return page.gameLog.lines.find((line) => line.startsWith('http check:'));
  };
  const size = readFileSync(path.join(site, 'index.html')).length;
  assert.equal(await check(`${server.url}index.html`), `http check: 200 1 ${size}`);
  // Any status but 200 is a failure, with its code.
  assert.match(await check(`${server.url}missing.txt`), /^http check: 404 0 /);
  page.gameLog.errors = page.gameLog.errors.filter((line) => !line.includes('missing.txt'));
  assert.deepEqual(page.gameLog.errors, []);
  await page.close();
});

test("the game's language is the browser's, or the one chosen in the settings box, kept", async () => {
  // A browser in Chinese, on a profile of its own: the game starts in Chinese, and the page's
  // own dialogs take the game's words.
  const chinese = await browser.createBrowserContext();
  try {
    const page = await openGame(chinese, server.url, '?frame=480x800', undefined, 'zh-CN');
    await waitForLine(page, 'host: host words: zh', PATIENCE);
    await waitForLine(page, 'GuideView: step 0 takes its tap', PATIENCE);
    await page.keyboard.press('Escape');
    await page.waitForSelector('[data-dialog=quit]');
    assert.equal(await page.$eval('[data-dialog=quit] h2', (e) => e.textContent), '要退出集市大厦吗？');
    assert.equal(await page.$eval('[data-dialog=quit] button[data-value=no]', (e) => e.textContent), '否');
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'zh');
    await page.click('[data-dialog=quit] button[data-value=no]');
    assert.deepEqual(page.gameLog.errors, []);
    await page.close();
  } finally {
    await chinese.close();
  }

  // A player past the tutorial in an English browser switches to Chinese in the settings box:
  // the screen is built again in Chinese, and a reload keeps it.
  const page = await freshGame('?frame=480x800', undefined, 'en-US');
  await startFromSave(page, midGameSave(), PATIENCE);
  await waitForLine(page, 'host: host words: en', PATIENCE);
  // The menu, then its settings entry, tapped again until the unfolded menu takes it.
  const openSettings = async () => {
    const opened = countLines(page, 'BaseBoxView: a box opens');
    await tapDesign(page, 240, 40);
    await waitFor(page, async () => {
      await tapDesign(page, 350, 105);
      await sleep(250);
      return countLines(page, 'BaseBoxView: a box opens') > opened;
    }, 'the settings box opens', PATIENCE);
    await waitForBoxesOpen(page, PATIENCE);
  };
  await openSettings();
  page.gameLog.lines.length = 0;
  const stored = await page.evaluate(() => window.bazaarium.saves);
  await tapDesign(page, 346, 440);  // the language button: the next language, Chinese
  await waitForLine(page, 'host: host words: zh', PATIENCE);
  await waitForLine(page, 'BuildingSceneView: on the stage', PATIENCE);
  // The choice is in the device settings once the folder has been stored after it was written:
  // a store already under way when it was written is followed by one more.
  await waitFor(page, async () => (await page.evaluate(() => window.bazaarium.saves)) >= stored + 2,
    'the settings folder stored after the switch', PATIENCE);
  page.gameLog.lines.length = 0;
  await page.reload({ waitUntil: 'load' });
  await waitForLine(page, 'host: host words: zh', PATIENCE);
  assert.equal(countLines(page, 'host: host words: en'), 0);
  await waitForLine(page, 'BuildingSceneView: on the stage', PATIENCE);
  assert.deepEqual(page.gameLog.errors, []);
  await page.close();
});
