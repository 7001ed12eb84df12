// A damaged main save in the browser's database: the game loads the backup, tells the player so
// on the tower, and keeps the damaged file aside. Two kinds of damage, each two bytes: two names
// of the account flipped in the text ("coin", "diamond": still valid JSON, but the purse cannot
// be read), and two bytes of the stored file itself flipped (the cipher's blocks around them no
// longer read). The bytes are flipped in IndexedDB while no tab of the game runs.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { saveInspector, serve, launch, openGame, savedFile, waitFor, waitForLine } from './support.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.BZ_WEB_SITE ?? path.join(root, 'build-web/site');
const PATIENCE = 60_000;
const QUERY = '?frame=480x800';
const NOTICE = 'The last save could not be read: the backup copy was loaded.';

let server;
let browser;
const scratch = mkdtempSync(path.join(tmpdir(), 'bz-web-save-'));

before(async () => {
  server = await serve(site);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

const { decipher, encipher, midGameText } = saveInspector(scratch);

// The mid-game tower with `diamonds`, as the game's compact text.
function towerText(diamonds) {
  const state = JSON.parse(midGameText());
  state.user.diamond = diamonds;
  return JSON.stringify(state);
}

const MAIN = 111;
const BACKUP = 222;
const flipByte = (bytes, at) => { bytes[at] ^= 0x01; };

const cases = [
  {
    name: 'two names of the account flipped in the text',
    main: () => encipher(towerText(MAIN).replace('"coin"', '"coio"').replace('"diamond"', '"diamone"')),
  },
  {
    name: 'two bytes of the stored file flipped',
    main: () => {
      const text = towerText(MAIN);
      const bytes = encipher(text);
      // One byte in the cipher block holding each name: that block no longer reads.
      flipByte(bytes, text.indexOf('"coin"') + 2);
      flipByte(bytes, text.indexOf('"diamond"') + 2);
      return bytes;
    },
  },
];

// The running scene's nodes, as an automation script's dump writes them.
async function sceneNodes(page) {
  const text = await page.evaluate(() => {
    const { module } = window.bazaarium;
    module.ccall('bz_web_dump', null, ['string'], ['/tmp/scene.jsonl']);
    return module.FS.readFile('/tmp/scene.jsonl', { encoding: 'utf8' });
  });
  return text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

for (const c of cases) {
  test(`a damaged main save in the browser's database, ${c.name}: the backup loads and the player is told`, async () => {
    const context = await browser.createBrowserContext();
    try {
      // A good main save and a good backup (another purse), stored in the browser's database.
      let page = await openGame(context, server.url, QUERY);
      const damaged = Array.from(c.main());
      const good = Array.from(encipher(towerText(MAIN)));
      const backup = Array.from(encipher(towerText(BACKUP)));
      await page.evaluate(async (main, bak) => {
        const { FS } = window.bazaarium.module;
        FS.writeFile('/persist/BazaariumSave.json', Uint8Array.from(main));
        FS.writeFile('/persist/BazaariumSave.bak', Uint8Array.from(bak));
        await new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
      }, good, backup);
      await page.close();

      // With no tab of the game open, the main save's bytes in the database are damaged.
      page = await context.newPage();
      await page.goto(`${server.url}manifest.webmanifest`);
      const replaced = await page.evaluate(async (bytes) => {
        const db = await new Promise((resolve, reject) => {
          const request = indexedDB.open('/persist');
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
        const transaction = db.transaction('FILE_DATA', 'readwrite');
        const files = transaction.objectStore('FILE_DATA');
        const key = '/persist/BazaariumSave.json';
        const entry = await new Promise((resolve, reject) => {
          const request = files.get(key);
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
        if (!entry?.contents) return 0;
        entry.contents = Uint8Array.from(bytes);
        files.put(entry, key);
        await new Promise((resolve, reject) => {
          transaction.oncomplete = resolve;
          transaction.onerror = () => reject(transaction.error);
        });
        db.close();
        return entry.contents.length;
      }, damaged);
      assert.equal(replaced, damaged.length, 'the main save was in the database');
      await page.close();

      // The game again: the backup's purse, the notice on the tower, the damaged file aside.
      page = await openGame(context, server.url, QUERY);
      await waitForLine(page, `Save: ${NOTICE}`, PATIENCE);
      await waitFor(page, async () => (await sceneNodes(page))
        .some((node) => node.shown && node.text === NOTICE), 'the notice on the tower', PATIENCE);
      const aside = await page.evaluate(() => window.bazaarium.module.FS.readdir('/persist')
        .filter((name) => name.startsWith('BazaariumSave.json.damaged-')));
      assert.equal(aside.length, 1, 'the damaged save is kept aside');
      assert.deepEqual(Array.from(await savedFile(page, aside[0])), damaged);
      // The next save is the backup's tower.
      await waitFor(page, async () => (await savedFile(page, 'BazaariumSave.json')) !== null,
        'a new main save', PATIENCE);
      assert.equal(decipher(await savedFile(page, 'BazaariumSave.json')).user.diamond, BACKUP);
      assert.deepEqual(page.gameLog.errors, []);
      await page.close();
    } finally {
      await context.close();
    }
  });
}
