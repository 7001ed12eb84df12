// A purchase in the browser survives the tab being closed at each of its steps: while the store
// asks, once the store's book holds the approval but the game has not heard of it, once the game
// credited it but before its save is kept, once the save is kept but before the store lets the
// purchase go, and once the store let it go. The tab opened again holds the pack exactly once:
// never lost, never twice. Each step is held in the page (the step's next call never returns)
// and the tab closed there, so the close does not race the purchase.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  countLines, saveInspector, serve, launch, openGame, savedFile, startFromSave, tapDesign, waitFor,
  waitForBoxesOpen, waitForLine,
} from './support.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.env.BZ_WEB_SITE ?? path.join(root, 'build-web/site');
const PATIENCE = 60_000;
const PACK = 60;  // the shop's first pack
const QUERY = '?frame=480x800';

let server;
let browser;
const scratch = mkdtempSync(path.join(tmpdir(), 'bz-web-purchase-'));

before(async () => {
  server = await serve(site);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

const { decipher, midGameSave } = saveInspector(scratch);

const diamonds = async (page) => decipher(await savedFile(page, 'BazaariumSave.json')).user.diamond;
const book = (page) => page.evaluate(() => window.bazaarium.host.book.all());

// Each step: how the page is held there (run in the page before the purchase; none for the
// first, closed while the store asks), the line it logs once it is there, and whether the pack
// is the player's after it.
const steps = [
  { name: 'the store asks', hold: null, credited: false },
  {
    name: 'the store approved it and the game has not heard',
    hold: () => {
      const { book } = window.bazaarium.host;
      const approve = book.approve.bind(book);
      book.approve = async (purchase) => {
        await approve(purchase);
        console.log('test: held');
        return new Promise(() => {});
      };
    },
    until: /^test: held$/,
    credited: true,
  },
  {
    // No store of the save folder from the approval on: the credit stays in the tab's memory,
    // and the store is not acknowledged (the folder is not kept).
    name: 'the game credited it and its save is not kept',
    hold: () => {
      const { host, lease } = window.bazaarium;
      const approve = host.book.approve.bind(host.book);
      host.book.approve = async (purchase) => {
        await approve(purchase);
        lease.held = false;
      };
    },
    until: /sandbox store: \S+ not acknowledged/,
    credited: true,
  },
  {
    name: 'its save is kept and the store has not let it go',
    hold: () => {
      window.bazaarium.host.book.forget = () => {
        console.log('test: held');
        return new Promise(() => {});
      };
    },
    until: /^test: held$/,
    credited: true,
  },
  { name: 'the store let it go', hold: () => {}, until: /Purchase: towerfair2_\S+ acknowledged$/, credited: true },
];

test('a purchase in the browser is the player\'s exactly once, whenever the tab is closed', async (t) => {
  for (const step of steps) {
    await t.test(`closed when ${step.name}`, async () => {
      const context = await browser.createBrowserContext();
      try {
        // A player past the tutorial, put into the save folder before the game starts.
        let page = await openGame(context, server.url, QUERY);
        await startFromSave(page, midGameSave(), PATIENCE);
        const start = await diamonds(page);
        if (step.hold) await page.evaluate(step.hold);

        const opened = countLines(page, 'BaseBoxView: a box opens');
        await tapDesign(page, 390, 35);  // the diamonds pill: the shop
        await waitFor(page, () => countLines(page, 'BaseBoxView: a box opens') > opened, 'the shop opens', PATIENCE);
        await waitForBoxesOpen(page, PATIENCE);
        await tapDesign(page, 135, 527);  // the first pack
        const dialog = await page.waitForSelector('[data-dialog="purchase"]', { timeout: PATIENCE });
        if (step.hold) {
          await (await dialog.$('button[data-value="approve"]')).click();
          await waitFor(page, () => page.gameLog.lines.some((line) => step.until.test(line)),
            `${step.until}`, PATIENCE);
        }
        assert.deepEqual(page.gameLog.errors, []);
        await page.close();

        // Opened again: the game settles with the store and holds the pack exactly once; the
        // store's book is empty, so no later start can credit it again.
        page = await openGame(context, server.url, QUERY);
        await waitForLine(page, 'Purchase: settled with the store', PATIENCE);
        await waitFor(page, async () => (await book(page)).length === 0, 'the book lets the purchase go', PATIENCE);
        assert.equal(await diamonds(page), start + (step.credited ? PACK : 0));
        assert.deepEqual(page.gameLog.errors, []);
        await page.close();
      } finally {
        await context.close();
      }
    });
  }
});
