'use strict';
// The enciphered envelope: AES-128-CBC, the key as initialisation vector, PKCS#7, Base64.
const crypto = require('crypto');

const key = Buffer.from(process.env.BZ_LONGCONN_KEY || '', 'utf8').subarray(0, 16);

exports.open = function (msg) {
  if (!msg || typeof msg.d !== 'string') {
    return null;
  }
  const decipher = crypto.createDecipheriv('aes-128-cbc', key, key);
  const text = Buffer.concat([decipher.update(Buffer.from(msg.d, 'base64')), decipher.final()]);
  return JSON.parse(text.toString('utf8'));
};

exports.seal = function (inner) {
  const cipher = crypto.createCipheriv('aes-128-cbc', key, key);
  const sealed = Buffer.concat([cipher.update(JSON.stringify(inner), 'utf8'), cipher.final()]);
  return { v: 1, d: sealed.toString('base64') };
};
