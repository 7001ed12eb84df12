// The browser's sandbox store keeps its book of approved purchases as a real store does: a
// purchase is written to the browser's database (IndexedDB "bazaarium-store") when it is
// approved, before the game hears of it, and stays until the game acknowledges it. The game
// acknowledges a purchase once its save holds the credit; in the browser that save is only kept
// when the page has stored the save folder, so the book lets a purchase go only after a store of
// the folder that began after the acknowledgement.

const DATABASE = 'bazaarium-store';
const PURCHASES = 'purchases';
// Answers to the game fit the bridge's 4095 bytes with room to spare.
const MAX_LISTED_BYTES = 3000;

function request(req) {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

// Resolves when the transaction is committed (the data is on the browser's disk).
function committed(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
    transaction.onabort = () => reject(transaction.error ?? new Error('aborted'));
  });
}

export class PurchaseBook {
  constructor(indexedDB = globalThis.indexedDB) {
    this.indexedDB = indexedDB;
    this.opened = null;
  }

  open() {
    this.opened ??= new Promise((resolve, reject) => {
      const req = this.indexedDB.open(DATABASE, 1);
      req.onupgradeneeded = () => req.result.createObjectStore(PURCHASES, { keyPath: 'tradeId' });
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => reject(req.error);
    });
    return this.opened;
  }

  // Writes an approved purchase; resolves once it is committed.
  async approve(purchase) {
    const db = await this.open();
    const transaction = db.transaction(PURCHASES, 'readwrite', { durability: 'strict' });
    transaction.objectStore(PURCHASES).put({
      tradeId: purchase.tradeId, productId: purchase.productId, outerTid: purchase.outerTid,
      at: Date.now(),
    });
    await committed(transaction);
  }

  async forget(tradeId) {
    const db = await this.open();
    const transaction = db.transaction(PURCHASES, 'readwrite', { durability: 'strict' });
    transaction.objectStore(PURCHASES).delete(tradeId);
    await committed(transaction);
  }

  // Every purchase in the book, oldest first.
  async all() {
    const db = await this.open();
    const transaction = db.transaction(PURCHASES, 'readonly');
    const rows = await request(transaction.objectStore(PURCHASES).getAll());
    return rows.sort((a, b) => a.at - b.at);
  }

  // The answer to "payPending": the oldest purchases that fit one message.
  async pendingAnswer() {
    const listed = [];
    let bytes = 0;
    let complete = true;
    for (const row of await this.all()) {
      const entry = { tradeId: row.tradeId, productId: row.productId, outerTid: row.outerTid };
      const size = new TextEncoder().encode(JSON.stringify(entry)).length + 1;
      if (bytes + size > MAX_LISTED_BYTES) {
        complete = false;
        break;
      }
      bytes += size;
      listed.push(entry);
    }
    return { purchases: listed, complete: complete ? 'true' : 'false' };
  }
}
