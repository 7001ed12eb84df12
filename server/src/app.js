'use strict';
// The cloud save service: accounts of devices, their saves (the newest and the one before) and
// one-time link codes. Speaks JSON over plain HTTP on 127.0.0.1; nginx in front holds TLS.

const crypto = require('node:crypto');
const Fastify = require('fastify');
const db = require('./db');

const DEFAULTS = {
  saveCap: 1 << 20,              // the most bytes one save may hold
  linkCodeSeconds: 600,          // how long a link code stays valid
  linkFailuresPerAddress: 5,     // wrong codes an address may try per window
  linkCodesPerAccount: 5,        // codes an account may ask for per window
  accountsPerAddress: 20,        // accounts one address may create per window
  windowSeconds: 600,
};

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest();
const newSecret = () => crypto.randomBytes(32).toString('hex');  // 256 bits

class HttpError extends Error {
  constructor(status, message, extra) {
    super(message);
    this.status = status;
    this.extra = extra || {};
  }
}

// "Bearer <device>.<secret>" -> { device, secret } or null.
function credentialsOf(request) {
  const header = request.headers.authorization;
  if (typeof header !== 'string') return null;
  const match = /^Bearer ([1-9][0-9]{0,17})\.([0-9a-f]{64})$/.exec(header);
  return match ? { device: match[1], secret: match[2] } : null;
}

// The summary the chooser shows: a few whole numbers, nothing else kept.
function summaryOf(value) {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) {
    throw new HttpError(400, 'summary must be an object');
  }
  const summary = {};
  for (const key of ['level', 'coins', 'diamonds', 'time', 'floors']) {
    const v = value[key];
    if (v === undefined) continue;
    if (!Number.isSafeInteger(v)) throw new HttpError(400, `summary.${key} must be an integer`);
    summary[key] = v;
  }
  return summary;
}

function build(options) {
  const settings = { ...DEFAULTS, ...options.limits };
  const pool = options.pool;
  const name = options.name || `pid-${process.pid}`;
  // The body holds the save in base64 (4/3 of its size) and a little JSON around it.
  const bodyLimit = Math.ceil(settings.saveCap * 4 / 3) + 4096;

  const app = Fastify({
    bodyLimit,
    trustProxy: '127.0.0.1',
    // Lines name the method, the path and the status, never a header, a body or a query.
    logger: options.logger === false ? false : {
      level: 'info',
      stream: options.logStream,
      serializers: {
        req: (req) => ({ method: req.method, path: (req.url || '').split('?')[0], address: req.ip }),
        res: (res) => ({ status: res.statusCode }),
      },
    },
  });

  // The browser game calls from its own page's origin: the origins allowed to (none unless
  // configured) get the CORS answers a fetch with credentials in a header needs.
  const origins = new Set(options.allowedOrigins || []);
  app.addHook('onRequest', async (request, reply) => {
    const origin = request.headers.origin;
    if (typeof origin === 'string' && origins.has(origin)) {
      reply.header('access-control-allow-origin', origin);
      reply.header('vary', 'Origin');
      if (request.method === 'OPTIONS') {
        reply.header('access-control-allow-methods', 'GET, PUT, POST');
        reply.header('access-control-allow-headers', 'authorization, content-type, accept');
        reply.header('access-control-max-age', '600');
        return reply.code(204).send();
      }
    }
    return undefined;
  });

  app.addHook('onSend', async (request, reply) => {
    reply.header('x-bz-process', name);
    reply.header('cache-control', 'no-store');
  });

  app.setErrorHandler((error, request, reply) => {
    if (error instanceof HttpError) {
      reply.code(error.status).send({ error: error.message, ...error.extra });
    } else if (error.statusCode === 413 || error.code === 'FST_ERR_CTP_BODY_TOO_LARGE') {
      reply.code(413).send({ error: 'too large' });
    } else if (error.statusCode && error.statusCode < 500) {
      reply.code(error.statusCode).send({ error: 'bad request' });
    } else {
      // The store is away (a restart) or a fault of ours: the client retries later.
      request.log.warn({ code: error.code }, 'request failed');
      reply.code(503).send({ error: 'unavailable' });
    }
  });

  // Counts an attempt of `kind` by `key` and refuses it past `limit` in the window.
  async function limited(client, kind, key, limit) {
    const { rows } = await client.query(
      `SELECT count(*)::int AS n FROM attempts
        WHERE kind = $1 AND key = $2 AND at > now() - make_interval(secs => $3)`,
      [kind, key, settings.windowSeconds]);
    return rows[0].n >= limit;
  }
  // Counts one attempt; attempts older than the window count for nothing and are let go.
  async function count(client, kind, key) {
    await client.query('INSERT INTO attempts (kind, key) VALUES ($1, $2)', [kind, key]);
    await client.query('DELETE FROM attempts WHERE at < now() - make_interval(secs => $1)',
      [settings.windowSeconds]);
  }

  // The device the request authenticates as, for the account in its path.
  async function authenticate(request) {
    const credentials = credentialsOf(request);
    if (!credentials) throw new HttpError(401, 'credentials required');
    const { rows } = await pool.query('SELECT account_id, secret_hash FROM devices WHERE id = $1',
      [credentials.device]);
    const given = sha256(Buffer.from(credentials.secret, 'hex'));
    // Compared in constant time; an unknown device costs the same comparison.
    const stored = rows.length ? rows[0].secret_hash : Buffer.alloc(32);
    if (!crypto.timingSafeEqual(given, stored) || !rows.length) {
      throw new HttpError(401, 'wrong credentials');
    }
    const account = String(rows[0].account_id);
    if (request.params.account !== undefined && request.params.account !== account) {
      throw new HttpError(403, 'not this device\'s account');
    }
    return { account, device: credentials.device };
  }

  async function newDevice(client, account) {
    const secret = newSecret();
    const { rows } = await client.query(
      'INSERT INTO devices (account_id, secret_hash) VALUES ($1, $2) RETURNING id',
      [account, sha256(Buffer.from(secret, 'hex'))]);
    return { account: String(account), device: String(rows[0].id), secret };
  }

  const accountParam = {
    type: 'object', required: ['account'],
    properties: { account: { type: 'string', pattern: '^[1-9][0-9]{0,17}$' } },
  };

  app.get('/v1/health', async () => {
    await pool.query('SELECT 1');
    return { ok: true, process: name };
  });

  // A new account with this device as its first.
  app.post('/v1/accounts', async (request) => {
    return db.transaction(pool, async (client) => {
      if (await limited(client, 'account', request.ip, settings.accountsPerAddress)) {
        throw new HttpError(429, 'too many new accounts from this address');
      }
      await count(client, 'account', request.ip);
      const { rows } = await client.query('INSERT INTO accounts DEFAULT VALUES RETURNING id');
      return newDevice(client, rows[0].id);
    });
  });

  const putSchema = {
    params: accountParam,
    body: {
      type: 'object', required: ['uploadId', 'basedOn', 'summary', 'data', 'sha256'],
      properties: {
        uploadId: { type: 'string', pattern: '^[0-9a-f]{16,64}$' },
        basedOn: { type: 'integer', minimum: 0 },
        summary: { type: 'object' },
        data: { type: 'string' },
        sha256: { type: 'string', pattern: '^[0-9a-f]{64}$' },
      },
    },
  };

  // A new version of the account's save, based on the newest one.
  app.put('/v1/accounts/:account/save', { schema: putSchema }, async (request, reply) => {
    const who = await authenticate(request);
    const body = request.body;
    const bytes = Buffer.from(body.data, 'base64');
    if (bytes.length > settings.saveCap) throw new HttpError(413, 'save too large');
    if (bytes.toString('base64') !== body.data || sha256(bytes).toString('hex') !== body.sha256) {
      throw new HttpError(400, 'the bytes do not match their checksum');
    }
    const summary = summaryOf(body.summary);
    return db.transaction(pool, async (client) => {
      const head = await client.query('SELECT head FROM accounts WHERE id = $1 FOR UPDATE',
        [who.account]);
      const version = head.rows[0].head;
      // The same upload again (an answer lost on the way): the version it already made.
      const again = await client.query(
        'SELECT version, based_on FROM saves WHERE account_id = $1 AND upload_id = $2',
        [who.account, body.uploadId]);
      if (again.rows.length) {
        return { version: again.rows[0].version, basedOn: again.rows[0].based_on, repeated: true };
      }
      if (body.basedOn !== version) {
        throw new HttpError(409, 'based on an older version', { version });
      }
      await client.query(
        `INSERT INTO saves (account_id, version, based_on, upload_id, device_id, bytes, sha256, summary)
         VALUES ($1, $2, $3, $4, $5, $6, $7, $8)`,
        [who.account, version + 1, version, body.uploadId, who.device, bytes, body.sha256, summary]);
      await client.query('UPDATE accounts SET head = $2 WHERE id = $1', [who.account, version + 1]);
      // The newest and the one before are kept.
      await client.query('DELETE FROM saves WHERE account_id = $1 AND version < $2',
        [who.account, version]);
      reply.code(200);
      return { version: version + 1, basedOn: version };
    });
  });

  function describe(row, withBytes) {
    const answer = {
      version: row.version, basedOn: row.based_on, summary: row.summary, sha256: row.sha256,
      size: row.bytes.length, savedAt: Math.floor(row.created_at.getTime() / 1000),
    };
    if (withBytes) answer.data = row.bytes.toString('base64');
    return answer;
  }

  // The newest save (or, with ?previous=1, the one before), bytes included.
  app.get('/v1/accounts/:account/save', { schema: { params: accountParam } }, async (request) => {
    const who = await authenticate(request);
    const previous = request.query.previous === '1';
    const { rows } = await pool.query(
      `SELECT s.* FROM saves s JOIN accounts a ON a.id = s.account_id
        WHERE s.account_id = $1 AND s.version = a.head - $2`, [who.account, previous ? 1 : 0]);
    if (!rows.length) throw new HttpError(404, 'no save');
    return describe(rows[0], true);
  });

  // What the account holds, without the bytes: enough to decide whether to download.
  app.get('/v1/accounts/:account', { schema: { params: accountParam } }, async (request) => {
    const who = await authenticate(request);
    const account = await pool.query('SELECT head FROM accounts WHERE id = $1', [who.account]);
    const saves = await pool.query(
      'SELECT * FROM saves WHERE account_id = $1 ORDER BY version DESC', [who.account]);
    const devices = await pool.query('SELECT count(*)::int AS n FROM devices WHERE account_id = $1',
      [who.account]);
    return {
      account: who.account, device: who.device, version: account.rows[0].head,
      devices: devices.rows[0].n, saves: saves.rows.map((row) => describe(row, false)),
    };
  });

  // A one-time code another device enters to join this account.
  app.post('/v1/accounts/:account/link-code', { schema: { params: accountParam } },
    async (request) => {
      const who = await authenticate(request);
      return db.transaction(pool, async (client) => {
        if (await limited(client, 'code', who.account, settings.linkCodesPerAccount)) {
          throw new HttpError(429, 'too many link codes');
        }
        await count(client, 'code', who.account);
        await client.query('DELETE FROM link_codes WHERE expires_at < now() OR account_id = $1',
          [who.account]);
        for (;;) {
          const code = String(crypto.randomInt(0, 100000000)).padStart(8, '0');
          const inserted = await client.query(
            `INSERT INTO link_codes (code_hash, account_id, expires_at)
             VALUES ($1, $2, now() + make_interval(secs => $3)) ON CONFLICT DO NOTHING`,
            [sha256(code), who.account, settings.linkCodeSeconds]);
          if (inserted.rowCount === 1) return { code, expiresIn: settings.linkCodeSeconds };
        }
      });
    });

  // Joins the account a live code belongs to: this device gets its own secret.
  app.post('/v1/link', {
    schema: {
      body: {
        type: 'object', required: ['code'],
        properties: { code: { type: 'string', pattern: '^[0-9]{8}$' } },
      },
    },
  }, async (request) => {
    return db.transaction(pool, async (client) => {
      if (await limited(client, 'link', request.ip, settings.linkFailuresPerAddress)) {
        throw new HttpError(429, 'too many wrong codes from this address');
      }
      const { rows } = await client.query(
        `UPDATE link_codes SET used_at = now()
          WHERE code_hash = $1 AND used_at IS NULL AND expires_at > now() RETURNING account_id`,
        [sha256(request.body.code)]);
      if (!rows.length) throw new HttpError(404, 'no such code');
      return newDevice(client, rows[0].account_id);
    }).catch(async (error) => {
      // The failed attempt is counted even though its transaction rolled back.
      if (error instanceof HttpError && error.status === 404) {
        await count(pool, 'link', request.ip);
      }
      throw error;
    });
  });

  // Every other device of the account loses its access; this one gets a new secret.
  app.post('/v1/accounts/:account/unlink-others', { schema: { params: accountParam } },
    async (request) => {
      const who = await authenticate(request);
      return db.transaction(pool, async (client) => {
        await client.query('DELETE FROM devices WHERE account_id = $1', [who.account]);
        await client.query('DELETE FROM link_codes WHERE account_id = $1', [who.account]);
        return newDevice(client, who.account);
      });
    });

  return app;
}

module.exports = { build, DEFAULTS, credentialsOf };
