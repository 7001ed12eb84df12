'use strict';
// Faults while devices upload: a service process killed mid-upload, PostgreSQL restarted, the
// network cut mid-upload. After each, every upload made exactly one version, whole.

const assert = require('node:assert/strict');
const tls = require('node:tls');
const { describe, test, before, after } = require('node:test');
const { Client } = require('pg');
const { withStack, saveBytes, upload, Device } = require('./support');

const until = async (what, check, seconds = 30) => {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waited ${seconds} s for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
};

describe('faults', () => {
  let stack;
  let db;

  const connect = async () => {
    const client = new Client({ connectionString: stack.databaseUrl('bazaarium') });
    client.on('error', () => {});  // the restart below ends every connection
    await client.connect();
    return client;
  };

  before(async () => {
    stack = await withStack();
    db = await connect();
  });
  after(async () => {
    if (db) await db.end().catch(() => {});
    if (stack) await stack.stop();
  });

  const versions = async (account) => (await db.query(
    'SELECT version, sha256 FROM saves WHERE account_id = $1 ORDER BY version', [account])).rows;
  const head = async (account) => (await db.query('SELECT head FROM accounts WHERE id = $1', [account])).rows[0].head;

  // Holds the account's row, so an upload waits inside its transaction until released; resolves
  // with the name of the service process whose upload waits.
  async function holdAccount(account) {
    const holder = await connect();
    await holder.query('BEGIN');
    await holder.query('SELECT head FROM accounts WHERE id = $1 FOR UPDATE', [account]);
    const waiting = () => until('an upload waiting on the account', async () => {
      const { rows } = await db.query(
        `SELECT application_name FROM pg_stat_activity
          WHERE wait_event_type = 'Lock' AND query LIKE 'SELECT head FROM accounts%'`);
      return rows.length ? rows[0].application_name : null;
    });
    const release = async () => { await holder.query('ROLLBACK'); await holder.end(); };
    return { waiting, release };
  }

  test('a service process killed mid-upload: nginx sends the upload to the other, one whole version', async () => {
    const device = new Device(stack);
    await device.register();
    const bytes = saveBytes(20000, 'killed');
    const hold = await holdAccount(device.auth.account);
    const answer = device.call('PUT', device.savePath(), { body: upload(bytes, 0) });
    const victim = await hold.waiting();
    const index = stack.services.findIndex((s) => s.name === victim);
    await stack.killService(index);
    // The retry reaches the other process and waits on the same row.
    await until('the retry waiting', async () => {
      const { rows } = await db.query(
        `SELECT application_name FROM pg_stat_activity
          WHERE wait_event_type = 'Lock' AND query LIKE 'SELECT head FROM accounts%'`);
      return rows.some((r) => r.application_name !== victim);
    });
    await hold.release();
    const result = await answer;
    assert.equal(result.status, 200, result.text);
    assert.equal(result.body.version, 1);
    assert.notEqual(result.headers['x-bz-process'], victim);
    assert.equal(await head(device.auth.account), 1);
    const rows = await versions(device.auth.account);
    assert.equal(rows.length, 1);
    const back = await device.call('GET', device.savePath());
    assert.ok(Buffer.from(back.body.data, 'base64').equals(bytes));
    await stack.startService(index);
    device.close();
  });

  test('PostgreSQL restarted while a device uploads: refused meanwhile, then every upload once', async () => {
    const device = new Device(stack);
    await device.register();
    const made = [];
    let refused = 0;
    let restarted = null;
    for (let i = 1; i <= 12; ++i) {
      const bytes = saveBytes(3000, `restart-${i}`);
      const body = upload(bytes, device.seen);
      if (i === 5) await stack.stopDatabase();
      // The device retries the same upload until the service takes it.
      for (;;) {
        const answer = await device.call('PUT', device.savePath(), { body }).catch(() => ({ status: 0 }));
        if (answer.status === 200) {
          device.seen = answer.body.version;
          made.push(answer.body.version);
          break;
        }
        assert.ok([0, 502, 503].includes(answer.status), `status ${answer.status}`);
        refused += 1;
        // The database comes back once the device has met it stopped (started earlier, on a
        // busy machine it could be up again before the first upload reaches the service).
        restarted ??= stack.startDatabase();
        await new Promise((r) => setTimeout(r, 20));
      }
    }
    await (restarted ??= stack.startDatabase());
    // The restart ended this test's own connection too.
    await db.end().catch(() => {});
    db = await connect();
    assert.ok(refused > 0, 'the uploads met the stopped database');
    assert.deepEqual(made, [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]);
    assert.equal(await head(device.auth.account), 12);
    const back = await device.call('GET', device.savePath());
    assert.ok(Buffer.from(back.body.data, 'base64').equals(saveBytes(3000, 'restart-12')));
    device.close();
  });

  // Opens a TLS connection to nginx and writes `text`, then cuts it.
  function cutAfter(text) {
    return new Promise((resolve, reject) => {
      const socket = tls.connect({ host: '127.0.0.1', port: stack.port, ca: stack.ca, servername: undefined },
        () => socket.write(text, () => { socket.destroy(); resolve(); }));
      socket.on('error', reject);
    });
  }

  test('the network cut mid-upload: nothing stored; sent again, one version', async () => {
    const device = new Device(stack);
    await device.register();
    const bytes = saveBytes(30000, 'cut');
    const body = JSON.stringify(upload(bytes, 0));
    const head1 = `PUT ${device.savePath()} HTTP/1.1\r\nHost: 127.0.0.1\r\n` +
      `Authorization: Bearer ${device.auth.device}.${device.auth.secret}\r\n` +
      `Content-Type: application/json\r\nContent-Length: ${Buffer.byteLength(body)}\r\n\r\n`;
    await cutAfter(head1 + body.slice(0, body.length / 2));
    // nginx logs the cut request once it has given up on it.
    await until('nginx to log the cut upload', () =>
      / "PUT \/v1\/accounts\/\d+\/save" (400|499) /.test(stack.allLogs()));
    assert.equal(await head(device.auth.account), 0);

    // Cut after the whole request went, while the service is inside its transaction.
    const hold = await holdAccount(device.auth.account);
    await cutAfter(head1 + body);
    await hold.waiting();
    await hold.release();
    // The device does not know whether it went through: it sends the same upload again.
    const again = await until('the upload', async () => {
      const answer = await device.call('PUT', device.savePath(), { raw: body });
      return answer.status === 200 ? answer : null;
    });
    assert.equal(again.body.version, 1);
    assert.equal(await head(device.auth.account), 1);
    assert.equal((await versions(device.auth.account)).length, 1);
    const back = await device.call('GET', device.savePath());
    assert.ok(Buffer.from(back.body.data, 'base64').equals(bytes));
    device.close();
  });
});
