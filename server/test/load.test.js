'use strict';
// Load on loopback: 1,000 devices, each from an address of its own, upload 10 saves each
// through nginx; no version may be lost or made twice. Prints the latency and throughput.

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { withStack, saveBytes, Device } = require('./support');

const DEVICES = Number(process.env.BZ_CLOUD_LOAD_DEVICES || 1000);
const UPLOADS = 10;
const PARALLEL = 100;

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];

test(`${DEVICES} devices upload ${UPLOADS} times each`, async () => {
  const stack = await withStack();
  try {
    const latencies = [];
    const devices = [];
    for (let i = 0; i < DEVICES; ++i) {
      devices.push(new Device(stack, { localAddress: `127.1.${Math.floor(i / 250)}.${(i % 250) + 1}` }));
    }
    const started = process.hrtime.bigint();
    let next = 0;
    const worker = async () => {
      while (next < devices.length) {
        const device = devices[next++];
        await device.register();
        device.made = [];
        for (let u = 1; u <= UPLOADS; ++u) {
          const t0 = process.hrtime.bigint();
          const answer = await device.put(saveBytes(8192, `${device.auth.account}-${u}`), device.seen,
            { level: u, coins: u * 100, diamonds: u, time: u });
          latencies.push(Number(process.hrtime.bigint() - t0) / 1e6);
          assert.equal(answer.status, 200, answer.text);
          device.seen = answer.body.version;
          device.made.push(answer.body.version);
        }
      }
    };
    await Promise.all(Array.from({ length: PARALLEL }, worker));
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;

    // Every device saw versions 1..10 and the service holds exactly its last two.
    const { Client } = require('pg');
    const db = new Client({ connectionString: stack.databaseUrl('bazaarium') });
    await db.connect();
    const heads = await db.query('SELECT count(*)::int AS n, min(head) AS lo, max(head) AS hi FROM accounts');
    const kept = await db.query('SELECT count(*)::int AS n FROM saves');
    await db.end();
    for (const device of devices) {
      assert.deepEqual(device.made, Array.from({ length: UPLOADS }, (_, i) => i + 1));
    }
    assert.deepEqual(heads.rows[0], { n: DEVICES, lo: UPLOADS, hi: UPLOADS });
    assert.equal(kept.rows[0].n, DEVICES * 2);
    const sample = devices[DEVICES - 1];
    const back = await sample.call('GET', sample.savePath());
    assert.ok(Buffer.from(back.body.data, 'base64').equals(saveBytes(8192, `${sample.auth.account}-${UPLOADS}`)));
    for (const device of devices) device.close();

    latencies.sort((a, b) => a - b);
    const line = `cloud load: ${DEVICES} devices x ${UPLOADS} uploads of 8 KiB, ${PARALLEL} at a time: ` +
      `p50 ${percentile(latencies, 0.5).toFixed(1)} ms, p99 ${percentile(latencies, 0.99).toFixed(1)} ms, ` +
      `${(latencies.length / seconds).toFixed(0)} uploads/s (${seconds.toFixed(1)} s, accounts included), ` +
      'lost 0, duplicated 0';
    console.log(line);
  } finally {
    await stack.stop();
  }
});
