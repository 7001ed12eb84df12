'use strict';
// The service's API through nginx: saves kept exactly, versions, conflicts, link codes,
// unlinking, and what it refuses (credentials, other accounts, sizes, guesses).

const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { describe, test, before, after } = require('node:test');
const { withStack, call, saveBytes, upload, Device } = require('./support');

const CAP = 64 * 1024;

describe('cloud service', () => {
  let stack;
  const secrets = [];  // every secret, code and save text the tests saw: none may be logged
  const remember = (device) => secrets.push(device.auth.secret);

  const PAGE = 'http://127.0.0.1:8080';
  before(async () => { stack = await withStack({ saveCap: CAP, origins: [PAGE] }); });
  after(async () => { if (stack) await stack.stop(); });

  test('a save goes up and comes back byte for byte, each upload one version more', async () => {
    const device = new Device(stack);
    await device.register();
    remember(device);
    const first = saveBytes(4000, 'first');
    const put1 = await device.put(first, 0, { level: 3, coins: 1200, diamonds: 9, time: 100 });
    assert.equal(put1.status, 200, put1.text);
    assert.deepEqual(put1.body, { version: 1, basedOn: 0 });
    const second = saveBytes(5000, 'second');
    const put2 = await device.put(second, 1);
    assert.deepEqual(put2.body, { version: 2, basedOn: 1 });
    const third = saveBytes(6000, 'third');
    assert.equal((await device.put(third, 2)).body.version, 3);
    secrets.push(third.toString('base64').slice(0, 40));

    const newest = await device.call('GET', device.savePath());
    assert.equal(newest.status, 200);
    assert.ok(Buffer.from(newest.body.data, 'base64').equals(third));
    assert.equal(newest.body.version, 3);
    assert.equal(newest.body.basedOn, 2);
    const previous = await device.call('GET', `${device.savePath()}?previous=1`);
    assert.ok(Buffer.from(previous.body.data, 'base64').equals(second));
    // Only the newest and the one before are kept.
    const info = await device.call('GET', `/v1/accounts/${device.auth.account}`);
    assert.deepEqual(info.body.saves.map((s) => s.version), [3, 2]);
    assert.equal(info.body.version, 3);
    device.close();
  });

  test('an upload based on anything but the newest version is refused with 409', async () => {
    const device = new Device(stack);
    await device.register();
    remember(device);
    assert.equal((await device.put(saveBytes(100, 'a'), 0)).status, 200);
    for (const basedOn of [0, 2, 7]) {
      const answer = await device.put(saveBytes(100, 'b'), basedOn);
      assert.equal(answer.status, 409, `based on ${basedOn}`);
      assert.equal(answer.body.version, 1);
    }
    const body = await device.call('GET', device.savePath());
    assert.ok(Buffer.from(body.body.data, 'base64').equals(saveBytes(100, 'a')));
    device.close();
  });

  test('the same upload sent twice makes one version', async () => {
    const device = new Device(stack);
    await device.register();
    remember(device);
    const one = upload(saveBytes(300, 'twice'), 0);
    const a = await device.call('PUT', device.savePath(), { body: one });
    const b = await device.call('PUT', device.savePath(), { body: one });
    assert.equal(a.body.version, 1);
    assert.deepEqual(b.body, { version: 1, basedOn: 0, repeated: true });
    const info = await device.call('GET', `/v1/accounts/${device.auth.account}`);
    assert.equal(info.body.version, 1);
    device.close();
  });

  test('requests without the right credentials are refused, and no account reaches another', async () => {
    const alice = new Device(stack);
    const bob = new Device(stack);
    await alice.register();
    await bob.register();
    remember(alice);
    remember(bob);
    await alice.put(saveBytes(64, 'alice'), 0);
    const wrong = { device: alice.auth.device, secret: crypto.randomBytes(32).toString('hex') };
    const cases = [
      ['no credentials', 'GET', alice.savePath(), null, 401],
      ['wrong secret', 'GET', alice.savePath(), wrong, 401],
      ['unknown device', 'GET', alice.savePath(), { device: '999999', secret: alice.auth.secret }, 401],
      ['wrong secret upload', 'PUT', alice.savePath(), wrong, 401],
      ['another account read', 'GET', alice.savePath(), bob.auth, 403],
      ['another account write', 'PUT', alice.savePath(), bob.auth, 403],
      ['another account code', 'POST', `/v1/accounts/${alice.auth.account}/link-code`, bob.auth, 403],
      ['another account unlink', 'POST', `/v1/accounts/${alice.auth.account}/unlink-others`, bob.auth, 403],
    ];
    for (const [name, method, route, auth, status] of cases) {
      const body = method === 'PUT' ? upload(saveBytes(64, name), 1) : undefined;
      const answer = await call(stack, method, route, { auth: auth || undefined, body });
      assert.equal(answer.status, status, name);
    }
    // Alice's save is as she left it.
    const mine = await alice.call('GET', alice.savePath());
    assert.equal(mine.body.version, 1);
    assert.ok(Buffer.from(mine.body.data, 'base64').equals(saveBytes(64, 'alice')));
    alice.close();
    bob.close();
  });

  test('sizes and malformed uploads: 413 past the cap, 400 for bytes that do not match', async () => {
    const device = new Device(stack);
    await device.register();
    remember(device);
    assert.equal((await device.put(saveBytes(CAP, 'fits'), 0)).status, 200);
    assert.equal((await device.put(saveBytes(CAP + 8, 'over'), 1)).status, 413);
    // Larger than anything nginx takes: refused before a service process sees it.
    const huge = await device.put(saveBytes(CAP * 3, 'huge'), 1);
    assert.equal(huge.status, 413);
    const bad = upload(saveBytes(100, 'x'), 1);
    bad.sha256 = crypto.createHash('sha256').update('other').digest('hex');
    assert.equal((await device.call('PUT', device.savePath(), { body: bad })).status, 400);
    const notJson = await device.call('PUT', device.savePath(), { raw: '{"basedOn":' });
    assert.equal(notJson.status, 400);
    assert.equal((await device.call('GET', `/v1/accounts/${device.auth.account}`)).body.version, 1);
    device.close();
  });

  test('a link code joins another device to the account once; replays and guesses are refused and limited', async () => {
    const desktop = new Device(stack);
    await desktop.register();
    remember(desktop);
    await desktop.put(saveBytes(500, 'tower'), 0);
    const code = await desktop.call('POST', `/v1/accounts/${desktop.auth.account}/link-code`);
    assert.equal(code.status, 200);
    assert.match(code.body.code, /^[0-9]{8}$/);
    assert.equal(code.body.expiresIn, 600);
    secrets.push(code.body.code);

    // Each guesser comes from its own address, so the limits of one do not touch the others.
    const browser = new Device(stack, { localAddress: '127.0.0.2' });
    const joined = await browser.call('POST', '/v1/link', { body: { code: code.body.code } });
    assert.equal(joined.status, 200, joined.text);
    assert.equal(joined.body.account, desktop.auth.account);
    assert.notEqual(joined.body.device, desktop.auth.device);
    assert.notEqual(joined.body.secret, desktop.auth.secret);
    browser.auth = joined.body;
    remember(browser);
    const tower = await browser.call('GET', browser.savePath());
    assert.ok(Buffer.from(tower.body.data, 'base64').equals(saveBytes(500, 'tower')));

    const replay = await call(stack, 'POST', '/v1/link', { body: { code: code.body.code }, localAddress: '127.0.0.3' });
    assert.equal(replay.status, 404);

    // Wrong codes: a few are answered "no such code", then the address is refused even with a
    // right one.
    const guesser = '127.0.0.4';
    const fresh = await desktop.call('POST', `/v1/accounts/${desktop.auth.account}/link-code`);
    secrets.push(fresh.body.code);
    const wrongCode = fresh.body.code === '00000000' ? '00000001' : '00000000';
    for (let i = 0; i < 5; ++i) {
      const guess = await call(stack, 'POST', '/v1/link', { body: { code: wrongCode }, localAddress: guesser });
      assert.equal(guess.status, 404, `guess ${i}`);
    }
    const limited = await call(stack, 'POST', '/v1/link', { body: { code: fresh.body.code }, localAddress: guesser });
    assert.equal(limited.status, 429);
    // The code the guesser could not use still works from elsewhere.
    const other = await call(stack, 'POST', '/v1/link', { body: { code: fresh.body.code }, localAddress: '127.0.0.5' });
    assert.equal(other.status, 200);
    remember({ auth: other.body });
    for (const malformed of ['1234567', '123456789', 'abcdefgh']) {
      const answer = await call(stack, 'POST', '/v1/link', { body: { code: malformed }, localAddress: '127.0.0.6' });
      assert.equal(answer.status, 400, malformed);
    }

    // An account asks for a handful of codes in ten minutes, no more.
    let status = 200;
    for (let i = 0; i < 6 && status === 200; ++i) {
      const more = await desktop.call('POST', `/v1/accounts/${desktop.auth.account}/link-code`);
      status = more.status;
      if (more.body && more.body.code) secrets.push(more.body.code);
    }
    assert.equal(status, 429);

    desktop.close();
    browser.close();
  });

  test('unlinking every other device: their secrets stop working, this device gets a new one', async () => {
    const desktop = new Device(stack, { localAddress: '127.0.0.7' });
    await desktop.register();
    remember(desktop);
    await desktop.put(saveBytes(200, 'mine'), 0);
    // A new code voids the one before.
    const voided = await desktop.call('POST', `/v1/accounts/${desktop.auth.account}/link-code`);
    const code = await desktop.call('POST', `/v1/accounts/${desktop.auth.account}/link-code`);
    secrets.push(voided.body.code, code.body.code);
    if (voided.body.code !== code.body.code) {
      const old = await call(stack, 'POST', '/v1/link', { body: { code: voided.body.code }, localAddress: '127.0.0.9' });
      assert.equal(old.status, 404);
    }
    const phone = new Device(stack, { localAddress: '127.0.0.8' });
    phone.auth = (await phone.call('POST', '/v1/link', { body: { code: code.body.code } })).body;
    remember(phone);
    assert.equal((await phone.call('GET', phone.savePath())).status, 200);

    const unlinked = await desktop.call('POST', `/v1/accounts/${desktop.auth.account}/unlink-others`);
    assert.equal(unlinked.status, 200);
    assert.equal(unlinked.body.account, desktop.auth.account);
    const old = desktop.auth;
    desktop.auth = unlinked.body;
    remember(desktop);
    assert.equal((await phone.call('GET', phone.savePath())).status, 401);
    assert.equal((await call(stack, 'GET', desktop.savePath(), { auth: old })).status, 401);
    const still = await desktop.call('GET', desktop.savePath());
    assert.ok(Buffer.from(still.body.data, 'base64').equals(saveBytes(200, 'mine')));
    assert.equal((await desktop.call('GET', `/v1/accounts/${desktop.auth.account}`)).body.devices, 1);
    desktop.close();
    phone.close();
  });

  test('the browser page allowed to call gets its CORS answers; another origin none', async () => {
    const preflight = (origin) => new Promise((resolve, reject) => {
      const request = require('node:https').request({
        host: '127.0.0.1', port: stack.port, method: 'OPTIONS', path: '/v1/accounts/1/save', ca: stack.ca,
        headers: { origin, 'access-control-request-method': 'PUT', 'access-control-request-headers': 'authorization' },
      }, (res) => { res.resume(); res.on('end', () => resolve(res)); });
      request.on('error', reject);
      request.end();
    });
    const allowed = await preflight(PAGE);
    assert.equal(allowed.statusCode, 204);
    assert.equal(allowed.headers['access-control-allow-origin'], PAGE);
    assert.match(allowed.headers['access-control-allow-headers'], /authorization/);
    const other = await preflight('https://elsewhere.example');
    assert.equal(other.headers['access-control-allow-origin'], undefined);
  });

  test('the logs hold no secret, link code or save content', async () => {
    const logs = stack.allLogs();
    assert.ok(logs.includes('PUT /v1/accounts/'), 'the access log names the requests');
    assert.ok(secrets.length > 8);
    for (const secret of secrets) {
      assert.ok(!logs.includes(secret), `a secret or code is in the logs: ${secret.slice(0, 4)}...`);
    }
    assert.ok(!/authorization|bearer/i.test(logs));
  });
});
