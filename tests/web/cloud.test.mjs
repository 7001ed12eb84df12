// The cloud save in the browser build: the real service (PostgreSQL, two service processes and
// nginx on 127.0.0.1, started here) holds a desktop's tower; the browser game, with a tower of
// its own, links with the desktop's code typed on the game's keypad, loads the same tower
// through fetch, and goes on uploading it.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import https from 'node:https';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import {
  chromiumPath, countLines, openGame, saveInspector, savedFile, serve, sleep, tapDesign, waitFor, waitForBoxesOpen,
  waitForLine,
} from './support.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.BZ_WEB_SITE ?? path.join(root, 'build-web/site');
const nativeBuild = process.env.BZ_BUILD_DIR ?? path.join(root, 'build');
const PATIENCE = 60_000;

// The service's packages, installed by the desktop build (server/CMakeLists.txt).
process.env.NODE_PATH = path.join(nativeBuild, 'cloud-server/node_modules');
const require = createRequire(import.meta.url);
require('node:module').Module._initPaths();
const { startStack } = require(path.join(root, 'server/src/stack.js'));

const scratch = mkdtempSync(path.join(tmpdir(), 'bz-web-cloud-'));
let server;
let stack;
let browser;

const { decipher, encipher, midGameText } = saveInspector(scratch);
// The mid-game tower with `coins`; with `awayFor`, saved that many seconds ago with the Bakery's
// floor still being decorated for `decorating` seconds at that time.
function towerBytes(coins, { awayFor = 0, decorating = 0 } = {}) {
  const state = JSON.parse(midGameText());
  state.user.coin = coins;
  if (awayFor > 0) {
    state.user.leftTime = Math.floor(Date.now() / 1000) - awayFor;
    const bakery = state.building.floor.find((floor) => floor.number === 2);
    Object.assign(bakery, { left_time: decorating, activated: false });
  }
  return encipher(JSON.stringify(state));
}

function call(method, route, { body, auth } = {}) {
  return new Promise((resolve, reject) => {
    const payload = body === undefined ? undefined : JSON.stringify(body);
    const headers = payload === undefined ? {} : { 'content-type': 'application/json' };
    if (auth) headers.authorization = `Bearer ${auth.device}.${auth.secret}`;
    const request = https.request({ host: '127.0.0.1', port: stack.port, method, path: route, headers,
      ca: readFileSync(stack.tls.ca) }, (res) => {
      let text = '';
      res.on('data', (c) => { text += c; });
      res.on('end', () => resolve({ status: res.statusCode, body: text ? JSON.parse(text) : null }));
    });
    request.on('error', reject);
    if (payload !== undefined) request.write(payload);
    request.end();
  });
}

before(async () => {
  server = await serve(site);
  stack = await startStack({ dir: path.join(scratch, 'stack'), origins: [new URL(server.url).origin] });
  // Chromium trusts the development certificate, and only it, by its public key.
  const spki = execFileSync('sh', ['-c',
    `openssl x509 -pubkey -noout -in '${stack.tls.cert}' | openssl pkey -pubin -outform der | ` +
    'openssl dgst -sha256 -binary | base64']).toString().trim();
  const sandbox = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
  browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [...sandbox, '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required', `--ignore-certificate-errors-spki-list=${spki}`],
  });
});

after(async () => {
  await browser?.close();
  await stack?.stop();
  stack?.removeData();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

test('the browser links with the desktop\'s code and continues the same tower', async () => {
  // The desktop's tower in the cloud, and the code it shows.
  const desktop = (await call('POST', '/v1/accounts')).body;
  // Saved on the desktop an hour ago, with two hours of decoration left then.
  const desktopTower = towerBytes(4321, { awayFor: 3600, decorating: 7200 });
  const put = await call('PUT', `/v1/accounts/${desktop.account}/save`, {
    auth: desktop,
    body: {
      uploadId: crypto.randomBytes(16).toString('hex'), basedOn: 0,
      summary: { level: 5, coins: 4321, diamonds: 50, time: Math.floor(Date.now() / 1000) },
      data: desktopTower.toString('base64'),
      sha256: crypto.createHash('sha256').update(desktopTower).digest('hex'),
    },
  });
  assert.equal(put.status, 200);
  const code = (await call('POST', `/v1/accounts/${desktop.account}/link-code`, { auth: desktop })).body.code;

  // The browser's own game, and the cloud's address in its device settings.
  const page = await openGame(browser, server.url, '?frame=480x800');
  await page.evaluate(async (bytes, url) => {
    const { FS } = window.bazaarium.module;
    FS.writeFile('/persist/BazaariumSave.json', Uint8Array.from(bytes));
    FS.writeFile('/persist/UserDefault.json', JSON.stringify({ cloud_url: url }));
    await new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
  }, Array.from(towerBytes(777)), stack.url);
  page.gameLog.lines.length = 0;
  await page.reload({ waitUntil: 'load' });
  await waitForLine(page, 'BuildingSceneView: on the stage', PATIENCE);
  assert.equal(decipher(await savedFile(page, 'BazaariumSave.json')).user.coin, 777);

  // Settings, "Link...", the code on the game's keypad, "Link".
  const opened = countLines(page, 'BaseBoxView: a box opens');
  await tapDesign(page, 240, 40);
  await waitFor(page, async () => {
    await tapDesign(page, 350, 105);
    await sleep(250);
    return countLines(page, 'BaseBoxView: a box opens') > opened;
  }, 'the settings box opens', PATIENCE);
  await waitForBoxesOpen(page, PATIENCE);
  const settled = countLines(page, 'BaseBoxView: a box opens');
  await tapDesign(page, 356, 240);
  await waitFor(page, () => countLines(page, 'BaseBoxView: a box opens') > settled, 'the cloud box opens', PATIENCE);
  await waitForBoxesOpen(page, PATIENCE);
  const keys = { 1: [140, 445], 2: [240, 445], 3: [340, 445], 4: [140, 383], 5: [240, 383], 6: [340, 383],
    7: [140, 321], 8: [240, 321], 9: [340, 321], 0: [240, 259] };
  for (const digit of code) await tapDesign(page, ...keys[digit]);
  page.gameLog.lines.length = 0;
  await tapDesign(page, 340, 259);
  await waitForLine(page, 'Cloud: version 1 loaded', PATIENCE);
  await waitForLine(page, 'BuildingSceneView: on the stage', PATIENCE);

  // The same tower, this device's own kept beside it, and the browser's uploads go on from it.
  const mine = decipher(await savedFile(page, 'BazaariumSave.json'));
  const theirs = decipher(desktopTower);
  assert.equal(mine.user.coin, 4321);
  assert.equal(mine.building.floor.length, theirs.building.floor.length);
  const folder = await page.evaluate(() => window.bazaarium.module.FS.readdir('/persist'));
  const aside = folder.find((name) => name.startsWith('BazaariumSave.set-aside-device-'));
  assert.ok(aside, `this device's own game is set aside: ${folder.join(', ')}`);
  assert.equal(decipher(await savedFile(page, aside)).user.coin, 777);
  const settings = JSON.parse((await savedFile(page, 'UserDefault.json')).toString());
  assert.equal(settings.cloud_account, desktop.account);
  assert.notEqual(settings.cloud_secret, desktop.secret);
  await waitForLine(page, 'Cloud: version 2 uploaded', PATIENCE);
  const newest = await call('GET', `/v1/accounts/${desktop.account}/save`, { auth: desktop });
  assert.equal(newest.body.version, 2);
  const uploaded = decipher(Buffer.from(newest.body.data, 'base64'));
  assert.equal(uploaded.building.floor.length, theirs.building.floor.length);
  assert.ok(uploaded.user.coin >= 4321);
  // The timers go on from the desktop's, with the hour away applied.
  const decorated = uploaded.building.floor.find((floor) => floor.number === 2);
  assert.equal(decorated.activated, false);
  assert.ok(decorated.left_time <= 3600 && decorated.left_time > 3600 - 300,
    `decoration left after an hour away: ${decorated.left_time} s`);
  // Nothing the browser logged holds the secret or the code.
  assert.ok(!page.gameLog.lines.some((line) => line.includes(settings.cloud_secret) || line.includes(code)));
  assert.deepEqual(page.gameLog.errors, []);
  await page.close();
});
