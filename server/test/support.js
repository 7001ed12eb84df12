'use strict';
// What the service's tests share: a stack of their own in a temporary folder, and a small
// device client speaking the API over HTTPS through nginx, trusting the development CA.

const crypto = require('node:crypto');
const fs = require('node:fs');
const https = require('node:https');
const os = require('node:os');
const path = require('node:path');
const { startStack } = require('../src/stack');

async function withStack(options = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'bz-cloud-'));
  const stack = await startStack({ dir, ...options });
  stack.ca = fs.readFileSync(stack.tls.ca);
  const stop = stack.stop.bind(stack);
  stack.stop = async () => {
    await stop();
    stack.removeData();
    fs.rmSync(dir, { recursive: true, force: true });
  };
  return stack;
}

// One HTTPS exchange: { status, body (parsed JSON or null), headers, text }.
function call(stack, method, route, { body, auth, agent, localAddress, raw } = {}) {
  return new Promise((resolve, reject) => {
    const payload = raw !== undefined ? raw : body !== undefined ? JSON.stringify(body) : undefined;
    const headers = {};
    if (payload !== undefined) {
      headers['content-type'] = 'application/json';
      headers['content-length'] = Buffer.byteLength(payload);
    }
    if (auth) headers.authorization = `Bearer ${auth.device}.${auth.secret}`;
    const request = https.request({
      host: '127.0.0.1', port: stack.port, method, path: route, headers, ca: stack.ca,
      agent: agent || false, localAddress, timeout: 60000,
    }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString();
        let parsed = null;
        try { parsed = JSON.parse(text); } catch { /* not JSON (nginx's own pages) */ }
        resolve({ status: res.statusCode, body: parsed, headers: res.headers, text });
      });
    });
    request.on('error', reject);
    request.on('timeout', () => request.destroy(new Error('timed out')));
    if (payload !== undefined) request.write(payload);
    request.end();
  });
}

function saveBytes(size, seed) {
  // Like the game's saves: ciphertext, any byte value, a multiple of 8 long.
  return Buffer.concat(Array.from({ length: Math.ceil(size / 32) },
      (_, i) => crypto.createHash('sha256').update(`${seed}:${i}`).digest())).subarray(0, size);
}

function upload(bytes, basedOn, summary = { level: 1, coins: 100, diamonds: 5, time: 1767225600 }) {
  return {
    uploadId: crypto.randomBytes(16).toString('hex'),
    basedOn,
    summary,
    data: bytes.toString('base64'),
    sha256: crypto.createHash('sha256').update(bytes).digest('hex'),
  };
}

// A simulated device: its credentials, the version it last saw and its own save bytes.
class Device {
  constructor(stack, options = {}) {
    this.stack = stack;
    this.agent = new https.Agent({ keepAlive: true, ca: stack.ca, maxSockets: 1 });
    this.localAddress = options.localAddress;
  }
  call(method, route, options = {}) {
    return call(this.stack, method, route, {
      agent: this.agent, localAddress: this.localAddress, auth: this.auth, ...options,
    });
  }
  async register() {
    const answer = await this.call('POST', '/v1/accounts');
    if (answer.status !== 200) throw new Error(`register: ${answer.status} ${answer.text}`);
    this.auth = answer.body;
    this.seen = 0;
    return answer;
  }
  savePath() { return `/v1/accounts/${this.auth.account}/save`; }
  put(bytes, basedOn = this.seen, summary) {
    return this.call('PUT', this.savePath(), { body: upload(bytes, basedOn, summary) });
  }
  close() { this.agent.destroy(); }
}

module.exports = { withStack, call, saveBytes, upload, Device };
