// The browser build's figures (scripts/bench runs it when the browser build exists): the page's
// download size, the time to the first frame and to the building scene in headless chromium
// against the desktop game in a window (under Xvfb), the frame time at 30 and 300 floors, and on
// a 30-floor tower left alone at pixel ratio 1 and 3 the main thread's busy share and the frame
// times.

import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, gzipSync } from 'node:zlib';
import { serve, launch, openGame, sleep, waitForLine } from './support.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.BZ_WEB_SITE ?? path.join(root, 'build-web/site');
const nativeBuild = process.env.BZ_BUILD_DIR ?? path.join(root, 'build');
const scratch = mkdtempSync(path.join(tmpdir(), 'bz-web-bench-'));
const SCENE = 'BuildingSceneView: on the stage';
const MB = 1024 * 1024;

const median = (values) => percentile(values, 50);
function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

function downloadSize() {
  let raw = 0;
  let gzipped = 0;
  let brotli = 0;
  console.log('page download (raw / gzip -9 / brotli 11):');
  for (const name of readdirSync(site).sort()) {
    const bytes = readFileSync(path.join(site, name));
    const packed = gzipSync(bytes, { level: 9 }).length;
    const squeezed = brotliCompressSync(bytes).length;
    raw += bytes.length;
    gzipped += packed;
    brotli += squeezed;
    console.log(`  ${name.padEnd(40)} ${(bytes.length / MB).toFixed(2).padStart(6)} MB  ${(packed / MB).toFixed(2).padStart(6)} MB  ${(squeezed / MB).toFixed(2).padStart(6)} MB`);
  }
  console.log(`  ${'total'.padEnd(40)} ${(raw / MB).toFixed(2).padStart(6)} MB  ${(gzipped / MB).toFixed(2).padStart(6)} MB  ${(brotli / MB).toFixed(2).padStart(6)} MB  (target: at most 5 MB gzipped)`);
}

// Seconds from the start of the desktop game in a window to the building scene (median of 3).
async function nativeStart() {
  const times = [];
  for (let run = 0; run < 3; run += 1) {
    const home = mkdtempSync(path.join(scratch, 'native-'));
    const started = process.hrtime.bigint();
    const game = spawn('xvfb-run', ['-a', '-s', '-screen 0 640x1000x24',
      path.join(nativeBuild, 'bin/bazaarium'), '--frame-size', '480x800', '--writable-dir', home],
      { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    const seconds = await new Promise((resolve, reject) => {
      const watch = (chunk) => {
        if (chunk.toString().includes(SCENE)) {
          resolve(Number(process.hrtime.bigint() - started) / 1e9);
        }
      };
      game.stdout.on('data', watch);
      game.stderr.on('data', watch);
      game.on('exit', () => reject(new Error('the desktop game ended before its building scene')));
      setTimeout(() => reject(new Error('the desktop game did not reach its building scene')), 60_000);
    });
    process.kill(-game.pid, 'SIGTERM');
    times.push(seconds);
  }
  return median(times);
}

// Seconds from the navigation to the first frame and to the building scene (median of 3).
async function webStart(browser, url) {
  const first = [];
  const scene = [];
  for (let run = 0; run < 3; run += 1) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    page.gameLog = { lines: [], errors: [], offline: [] };
    page.on('console', (message) => page.gameLog.lines.push(message.text()));
    await page.setViewport({ width: 480, height: 800 });
    await page.goto(`${url}index.html?frame=480x800`, { waitUntil: 'load' });
    await waitForLine(page, SCENE, 60_000);
    const sceneAt = await page.evaluate(() => performance.now());
    await sleep(200);
    const firstAt = await page.evaluate(() => window.bazaarium.firstFrameAt);
    first.push(firstAt / 1000);
    scene.push(sceneAt / 1000);
    await context.close();
  }
  return { first: median(first), scene: median(scene) };
}

// Frame times (ms) of the running game on a tower of `floors` floors, over `seconds`; with
// `screen` ({viewport, query}) on that screen, and then also the share of the wall time the
// page's main thread was busy (the browser's own task time).
async function frameTimes(browser, url, floors, seconds = 5, screen = { viewport: { width: 480, height: 800 }, query: '?frame=480x800' }) {
  const readable = path.join(scratch, `tower-${floors}.json`);
  const save = path.join(scratch, `tower-${floors}.save`);
  execFileSync('python3', [path.join(root, 'tests/screens/make_tower.py'), '--content',
    path.join(root, 'content'), '--floors', String(floors), '--out', readable,
    '--clock', String(Math.floor(Date.now() / 1000))]);
  execFileSync(path.join(nativeBuild, 'tools/saveinspector/bz_saveinspector'),
    ['encipher', readable, save]);
  const bytes = Array.from(readFileSync(save));
  const context = await browser.createBrowserContext();
  const page = await openGame(context, url, screen.query, screen.viewport);
  await page.evaluate(async (data) => {
    const { FS } = window.bazaarium.module;
    FS.writeFile('/persist/BazaariumSave.json', Uint8Array.from(data));
    await new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
  }, bytes);
  await page.reload({ waitUntil: 'load' });
  page.gameLog.lines.length = 0;
  await waitForLine(page, SCENE, 60_000);
  await sleep(2000);
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const busy = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    return metrics.find((metric) => metric.name === 'TaskDuration').value;
  };
  const busyBefore = await busy();
  const wallBefore = process.hrtime.bigint();
  const times = await page.evaluate((duration) => new Promise((resolve) => {
    const m = window.bazaarium.module;
    const samples = [];
    let start = 0;
    m.preMainLoop = () => { start = performance.now(); };
    const previous = m.postMainLoop;
    m.postMainLoop = () => { samples.push(performance.now() - start); };
    setTimeout(() => { m.preMainLoop = undefined; m.postMainLoop = previous; resolve(samples); }, duration * 1000);
  }), seconds);
  const share = (await busy() - busyBefore) / (Number(process.hrtime.bigint() - wallBefore) / 1e9);
  await context.close();
  times.busyShare = share;
  return times;
}

const server = await serve(site);
const browser = await launch();
try {
  downloadSize();
  const native = await nativeStart();
  const web = await webStart(browser, server.url);
  console.log('start-up (median of 3):');
  console.log(`  desktop window, to the building scene   ${native.toFixed(2)} s`);
  console.log(`  browser, to the first frame             ${web.first.toFixed(2)} s`);
  console.log(`  browser, to the building scene          ${web.scene.toFixed(2)} s  (${(web.scene / native).toFixed(2)}x the desktop)`);
  console.log('frame time in the browser (one main-loop iteration):');
  for (const floors of [30, 300]) {
    const times = await frameTimes(browser, server.url, floors);
    console.log(`  ${String(floors).padStart(3)} floors: p50 ${median(times).toFixed(2)} ms, p99 ${percentile(times, 99).toFixed(2)} ms (${times.length} frames)`);
  }
  // Left alone: no input. A main-loop call that steps nothing costs next to nothing; the steps
  // are the calls over 0.05 ms.
  console.log('30 floors left alone (5 s), by pixel ratio:');
  const screens = [
    { name: 'ratio 1, 480 x 800', viewport: { width: 480, height: 800 }, query: '' },
    { name: 'ratio 3, 1170 x 1950', viewport: { width: 390, height: 650, deviceScaleFactor: 3, isMobile: true, hasTouch: true }, query: '' },
  ];
  for (const screen of screens) {
    const times = await frameTimes(browser, server.url, 30, 5, screen);
    const steps = times.filter((time) => time > 0.05);
    console.log(`  ${screen.name.padEnd(21)} main thread busy ${(times.busyShare * 100).toFixed(1)} %; ` +
      `calls p50 ${median(times).toFixed(2)} ms, p99 ${percentile(times, 99).toFixed(2)} ms (${times.length}); ` +
      `steps p50 ${steps.length ? median(steps).toFixed(2) : '-'} ms, p99 ${steps.length ? percentile(steps, 99).toFixed(2) : '-'} ms (${steps.length})`);
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(scratch, { recursive: true, force: true });
}
