// The fair peer of the long-connection round-trip benchmark: a minimal client on the published
// pomelo-protocol package, sending the same enciphered echo requests one after another to the
// same server and reading each answer out of its envelope.
//
//   node pomelo_client.js PORT KEY COUNT [WARMUP]
// prints the mean round trip in microseconds over COUNT requests, after WARMUP untimed ones.
'use strict';
const net = require('net');
const crypto = require('crypto');
const Protocol = require('pomelo-protocol');
const Package = Protocol.Package;
const Message = Protocol.Message;

const port = Number(process.argv[2]);
const key = Buffer.from(process.argv[3], 'utf8').subarray(0, 16);
const count = Number(process.argv[4]);
const warmup = Number(process.argv[5] || 0);

function seal(inner) {
  const cipher = crypto.createCipheriv('aes-128-cbc', key, key);
  const sealed = Buffer.concat([cipher.update(JSON.stringify(inner), 'utf8'), cipher.final()]);
  return { v: 1, d: sealed.toString('base64') };
}

function open(envelope) {
  const decipher = crypto.createDecipheriv('aes-128-cbc', key, key);
  const text = Buffer.concat([decipher.update(Buffer.from(envelope.d, 'base64')), decipher.final()]);
  return JSON.parse(text.toString('utf8'));
}

const socket = net.connect(port, '127.0.0.1');
socket.setNoDelay(true);
let buffer = Buffer.alloc(0);
let id = 0;
let done = 0;
let started = 0n;
let heartbeat = null;

function send(type, body) {
  socket.write(Package.encode(type, body));
}

function request() {
  id += 1;
  const body = Protocol.strencode(JSON.stringify(seal({ k: id })));
  send(Package.TYPE_DATA, Message.encode(id, Message.TYPE_REQUEST, 0, 'connector.entry.echo', body));
}

function onPackage(type, body) {
  if (type === Package.TYPE_HANDSHAKE) {
    send(Package.TYPE_HANDSHAKE_ACK);
    send(Package.TYPE_HEARTBEAT);
    heartbeat = setInterval(function () { send(Package.TYPE_HEARTBEAT); }, 3000);
    started = process.hrtime.bigint();
    request();
  } else if (type === Package.TYPE_DATA) {
    const message = Message.decode(body);
    const answer = open(JSON.parse(Protocol.strdecode(message.body)));
    if (answer.__state !== 200) {
      throw new Error('echo failed');
    }
    done += 1;
    if (done === warmup) {
      started = process.hrtime.bigint();
    }
    if (done === warmup + count) {
      const micros = Number(process.hrtime.bigint() - started) / 1000 / count;
      process.stdout.write(micros.toFixed(2) + '\n');
      clearInterval(heartbeat);
      socket.destroy();
      return;
    }
    request();
  }
}

socket.on('data', function (chunk) {
  buffer = Buffer.concat([buffer, chunk]);
  while (buffer.length >= 4) {
    const length = (buffer[1] << 16) | (buffer[2] << 8) | buffer[3];
    if (buffer.length < 4 + length) {
      break;
    }
    const type = buffer[0];
    const body = buffer.subarray(4, 4 + length);
    buffer = buffer.subarray(4 + length);
    onPackage(type, body);
  }
});
socket.on('connect', function () {
  send(Package.TYPE_HANDSHAKE, Protocol.strencode(JSON.stringify({ sys: { type: 'bench-node' }, user: {} })));
});
socket.on('error', function (err) {
  process.stderr.write(String(err) + '\n');
  process.exit(1);
});
