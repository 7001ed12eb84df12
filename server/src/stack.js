'use strict';
// The whole service on one machine: PostgreSQL in a folder of its own, service processes, and
// nginx in front on 127.0.0.1 with TLS (a development certificate made at first start) and
// load balancing over the processes. Used by scripts/serve-cloud and by the tests.

const { spawn, execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const https = require('node:https');
const { Client } = require('pg');

const MAIN = path.join(__dirname, 'main.js');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function postgresBin() {
  const root = '/usr/lib/postgresql';
  const versions = fs.existsSync(root) ? fs.readdirSync(root).filter((v) => /^\d+$/.test(v)) : [];
  versions.sort((a, b) => Number(b) - Number(a));
  for (const v of versions) {
    const bin = path.join(root, v, 'bin');
    if (fs.existsSync(path.join(bin, 'postgres'))) return bin;
  }
  throw new Error('PostgreSQL is not installed (Debian package postgresql; scripts/setup installs it)');
}

// Resolves once `test(text)` holds for the file's text (or rejects after `seconds`, or when
// `failed(text)` holds).
function waitForText(file, test, failed, seconds, what) {
  const deadline = Date.now() + seconds * 1000;
  return new Promise((resolve, reject) => {
    const check = () => {
      let text = '';
      try { text = fs.readFileSync(file, 'utf8'); } catch { /* not yet there */ }
      if (test(text)) return resolve(text);
      const why = failed && failed(text);
      if (why) return reject(new Error(`${what}: ${why}`));
      if (Date.now() > deadline) return reject(new Error(`${what}: no sign after ${seconds} s`));
      setTimeout(check, 25);
    };
    check();
  });
}

function exited(child) {
  return child.exitCode !== null || child.signalCode !== null;
}

function waitExit(child) {
  return exited(child) ? Promise.resolve() : new Promise((resolve) => child.once('exit', resolve));
}

// The development CA and the certificate of 127.0.0.1 it signs, made once per folder.
function ensureCertificates(dir) {
  const tls = path.join(dir, 'tls');
  const ca = path.join(tls, 'dev-ca.pem');
  const cert = path.join(tls, 'server.pem');
  const key = path.join(tls, 'server.key');
  if (fs.existsSync(ca) && fs.existsSync(cert) && fs.existsSync(key)) return { ca, cert, key };
  fs.mkdirSync(tls, { recursive: true, mode: 0o700 });
  const run = (args) => execFileSync('openssl', args, { cwd: tls, stdio: 'pipe' });
  run(['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', 'dev-ca.key', '-out', 'dev-ca.pem', '-days', '825',
    '-subj', '/CN=Bazaarium cloud development CA',
    '-addext', 'basicConstraints=critical,CA:TRUE', '-addext', 'keyUsage=critical,keyCertSign']);
  run(['req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes',
    '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=127.0.0.1']);
  fs.writeFileSync(path.join(tls, 'server.ext'),
    'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n' +
    'basicConstraints=CA:FALSE\n');
  run(['x509', '-req', '-in', 'server.csr', '-CA', 'dev-ca.pem', '-CAkey', 'dev-ca.key',
    '-CAcreateserial', '-out', 'server.pem', '-days', '825', '-extfile', 'server.ext']);
  for (const f of fs.readdirSync(tls)) fs.chmodSync(path.join(tls, f), 0o600);
  return { ca, cert, key };
}

class Stack {
  constructor(options) {
    this.dir = path.resolve(options.dir);
    this.processes = options.processes || 2;
    this.requestedPort = options.port || 0;
    this.saveCap = options.saveCap;
    this.rate = options.rate || '20r/s';
    this.burst = options.burst || 40;
    this.origins = options.origins || [];
    this.logs = path.join(this.dir, 'logs');
    this.services = [];
  }

  async start() {
    fs.mkdirSync(this.logs, { recursive: true, mode: 0o700 });
    this.tls = ensureCertificates(this.dir);
    await this.startDatabase();
    await this.createDatabase();
    for (let i = 0; i < this.processes; ++i) await this.startService(i);
    await this.startNginx();
    return this;
  }

  // PostgreSQL refuses to run as root: under root its folder belongs to "nobody", kept where
  // that user can reach it.
  pgLayout() {
    if (this.pg) return this.pg;
    const asRoot = process.getuid() === 0;
    let data = path.join(this.dir, 'pg');
    let uid = process.getuid(), gid = process.getgid();
    if (asRoot) {
      uid = Number(execFileSync('id', ['-u', 'nobody']).toString().trim());
      gid = Number(execFileSync('id', ['-g', 'nobody']).toString().trim());
      // Inside the stack's folder when every folder above it lets others through (a temporary
      // folder), else in a folder of its own under /var/tmp.
      let reachable = true;
      for (let d = path.dirname(this.dir); ; d = path.dirname(d)) {
        if ((fs.statSync(d).mode & 0o001) === 0) reachable = false;
        if (d === path.dirname(d)) break;
      }
      if (reachable) {
        fs.chmodSync(this.dir, 0o711);
      } else {
        const tag = crypto.createHash('sha256').update(this.dir).digest('hex').slice(0, 16);
        const base = '/var/tmp/bazaarium-cloud-pg';
        fs.mkdirSync(base, { recursive: true, mode: 0o711 });
        fs.chmodSync(base, 0o711);
        // Each folder names the stack it belongs to; one whose stack's folder is gone is let go.
        for (const entry of fs.readdirSync(base)) {
          if (!entry.endsWith('.owner')) continue;
          const owner = fs.readFileSync(path.join(base, entry), 'utf8').trim();
          if (!fs.existsSync(owner)) {
            fs.rmSync(path.join(base, entry.slice(0, -'.owner'.length)), { recursive: true, force: true });
            fs.rmSync(path.join(base, entry), { force: true });
          }
        }
        data = path.join(base, tag);
        fs.writeFileSync(`${data}.owner`, `${this.dir}\n`);
        this.outside = true;
      }
    }
    const wrap = (args) => (asRoot
      ? ['setpriv', ['--reuid', String(uid), '--regid', String(gid), '--clear-groups',
        '--pdeathsig', 'INT', ...args]]
      : ['setpriv', ['--pdeathsig', 'INT', ...args]]);
    this.pg = { data, uid, gid, asRoot, wrap, bin: postgresBin() };
    return this.pg;
  }

  password() {
    const file = path.join(this.dir, 'pg-password');
    if (!fs.existsSync(file)) {
      fs.writeFileSync(file, crypto.randomBytes(24).toString('hex'), { mode: 0o600 });
    }
    return fs.readFileSync(file, 'utf8').trim();
  }

  async startDatabase() {
    const pg = this.pgLayout();
    if (!fs.existsSync(path.join(pg.data, 'PG_VERSION'))) {
      fs.rmSync(pg.data, { recursive: true, force: true });
      fs.mkdirSync(pg.data, { recursive: true, mode: 0o700 });
      const pwfile = path.join(pg.data, '..', `${path.basename(pg.data)}.pw`);
      fs.writeFileSync(pwfile, this.password(), { mode: 0o600 });
      if (pg.asRoot) {
        fs.chownSync(pg.data, pg.uid, pg.gid);
        fs.chownSync(pwfile, pg.uid, pg.gid);
      }
      const [cmd, args] = pg.wrap([path.join(pg.bin, 'initdb'), '-D', pg.data, '-U', 'bazaarium',
        '--auth=scram-sha-256', `--pwfile=${pwfile}`, '-E', 'UTF8', '--locale=C.UTF-8']);
      try {
        execFileSync(cmd, args, { stdio: 'pipe', cwd: '/' });
      } finally {
        fs.rmSync(pwfile, { force: true });
      }
    }
    const log = path.join(this.logs, 'postgres.log');
    for (let attempt = 0; ; ++attempt) {
      const port = this.pgPort || await freePort();
      fs.writeFileSync(log, '');
      if (pg.asRoot) fs.chownSync(log, pg.uid, pg.gid);
      const [cmd, args] = pg.wrap([path.join(pg.bin, 'postgres'), '-D', pg.data,
        '-c', 'listen_addresses=127.0.0.1', '-p', String(port), '-c', 'unix_socket_directories=',
        '-c', 'max_connections=200', '-c', 'logging_collector=off',
        // A backend whose client died while it waited notices within a second.
        '-c', 'client_connection_check_interval=1000']);
      const out = fs.openSync(log, 'a');
      const child = spawn(cmd, args, { stdio: ['ignore', out, out], cwd: '/' });
      fs.closeSync(out);
      try {
        await waitForText(log, (t) => t.includes('database system is ready to accept connections'),
          (t) => (exited(child) ? (t.trim().split('\n').pop() || 'it ended') : ''), 60, 'PostgreSQL');
        this.pgChild = child;
        this.pgPort = port;
        return;
      } catch (error) {
        child.kill('SIGKILL');
        await waitExit(child);
        const text = fs.readFileSync(log, 'utf8');
        if (attempt < 4 && /could not bind|already in use/.test(text)) {
          this.pgPort = 0;
          continue;
        }
        throw error;
      }
    }
  }

  // Fast shutdown: open transactions roll back, the clients' connections close.
  async stopDatabase() {
    if (!this.pgChild) return;
    const child = this.pgChild;
    this.pgChild = null;
    child.kill('SIGINT');
    await waitExit(child);
  }

  databaseUrl(name) {
    return `postgres://bazaarium:${encodeURIComponent(this.password())}@127.0.0.1:${this.pgPort}/${name}`;
  }

  async createDatabase() {
    const client = new Client({ connectionString: this.databaseUrl('postgres') });
    await client.connect();
    try {
      const { rows } = await client.query("SELECT 1 FROM pg_database WHERE datname = 'bazaarium'");
      if (!rows.length) await client.query('CREATE DATABASE bazaarium');
    } finally {
      await client.end();
    }
  }

  // Service process i (its port kept across restarts, so nginx's list stays true).
  async startService(i) {
    const existing = this.services[i] || { name: `service-${i + 1}`, port: 0 };
    const log = path.join(this.logs, `${existing.name}.log`);
    const env = {
      ...process.env,
      BZ_CLOUD_DATABASE_URL: this.databaseUrl('bazaarium'),
      BZ_CLOUD_PORT: String(existing.port),
      BZ_CLOUD_NAME: existing.name,
    };
    if (this.saveCap) env.BZ_CLOUD_SAVE_CAP = String(this.saveCap);
    env.BZ_CLOUD_ORIGINS = this.origins.join(',');
    const start = fs.statSync(log, { throwIfNoEntry: false })?.size || 0;
    const out = fs.openSync(log, 'a');
    const child = spawn(process.execPath, [MAIN], { stdio: ['ignore', out, out], env });
    fs.closeSync(out);
    const tail = () => { try { return fs.readFileSync(log).subarray(start).toString(); } catch { return ''; } };
    const text = await waitForText(log, () => /cloud: listening on http:\/\/127\.0\.0\.1:(\d+)/.test(tail()),
      () => (exited(child) ? tail().trim().split('\n').pop() || 'it ended' : ''), 60,
      `service ${existing.name}`).then(tail);
    existing.port = Number(/listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(text)[1]);
    existing.child = child;
    existing.log = log;
    this.services[i] = existing;
    return existing;
  }

  async killService(i, signal = 'SIGKILL') {
    const service = this.services[i];
    service.child.kill(signal);
    await waitExit(service.child);
  }

  nginxConfig(port) {
    const d = this.dir;
    const bodyMax = Math.ceil((this.saveCap || (1 << 20)) * 4 / 3) + 8192;
    const upstreams = this.services.map((s) => `    server 127.0.0.1:${s.port} max_fails=1 fail_timeout=2s;`).join('\n');
    return `daemon off;
master_process off;
worker_processes 1;
pid ${d}/nginx.pid;
error_log ${this.logs}/nginx-error.log warn;
events { worker_connections 8192; }
http {
  # The path only: no query, no header, no body.
  log_format cloud '$remote_addr [$time_iso8601] "$request_method $uri" $status '
                   '$request_time $upstream_addr $upstream_status';
  access_log ${this.logs}/nginx-access.log cloud;
  client_body_temp_path ${d}/nginx-body;
  proxy_temp_path ${d}/nginx-proxy;
  fastcgi_temp_path ${d}/nginx-fastcgi;
  uwsgi_temp_path ${d}/nginx-uwsgi;
  scgi_temp_path ${d}/nginx-scgi;
  limit_req_zone $binary_remote_addr zone=peraddress:10m rate=${this.rate};
  upstream cloud {
${upstreams}
    keepalive 64;
  }
  server {
    listen 127.0.0.1:${port} ssl;
    ssl_certificate ${this.tls.cert};
    ssl_certificate_key ${this.tls.key};
    ssl_protocols TLSv1.2 TLSv1.3;
    ssl_session_cache shared:tls:10m;
    client_max_body_size ${bodyMax};
    client_body_buffer_size ${bodyMax};
    server_tokens off;
    location = /whose { return 200 '${d}'; }
    location /v1/ {
      limit_req zone=peraddress burst=${this.burst} nodelay;
      limit_req_status 429;
      proxy_pass http://cloud;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header X-Forwarded-For $remote_addr;
      proxy_set_header Host $host;
      # A process that fails or dies before answering: the request goes to the next one
      # (PUT and GET; a POST is never sent twice).
      proxy_next_upstream error timeout;
      proxy_next_upstream_tries 3;
      proxy_connect_timeout 2s;
      proxy_read_timeout 30s;
    }
    location / { return 404; }
  }
}
`;
  }

  whose(port) {
    return new Promise((resolve) => {
      const request = https.get({ host: '127.0.0.1', port, path: '/whose', ca: fs.readFileSync(this.tls.ca),
        timeout: 5000 }, (res) => {
        let body = '';
        res.on('data', (c) => { body += c; });
        res.on('end', () => resolve(body));
      });
      request.on('error', () => resolve(''));
      request.on('timeout', () => { request.destroy(); resolve(''); });
    });
  }

  async startNginx() {
    for (const sub of ['nginx-body', 'nginx-proxy', 'nginx-fastcgi', 'nginx-uwsgi', 'nginx-scgi']) {
      fs.mkdirSync(path.join(this.dir, sub), { recursive: true, mode: 0o700 });
    }
    for (let attempt = 0; ; ++attempt) {
      const port = this.requestedPort || await freePort();
      const conf = path.join(this.dir, 'nginx.conf');
      fs.writeFileSync(conf, this.nginxConfig(port));
      const log = path.join(this.logs, 'nginx.log');
      const out = fs.openSync(log, 'a');
      const child = spawn('setpriv', ['--pdeathsig', 'TERM', 'nginx', '-p', this.dir, '-c', conf],
        { stdio: ['ignore', out, out] });
      fs.closeSync(out);
      const deadline = Date.now() + 30000;
      let ours = false;
      while (!exited(child) && Date.now() < deadline) {
        if ((await this.whose(port)) === this.dir) { ours = true; break; }
        await new Promise((r) => setTimeout(r, 25));
      }
      if (ours) {
        this.nginxChild = child;
        this.port = port;
        this.url = `https://127.0.0.1:${port}`;
        return;
      }
      child.kill('SIGKILL');
      await waitExit(child);
      if (this.requestedPort || attempt >= 4) {
        throw new Error(`nginx cannot serve on port ${port} (see ${log})`);
      }
    }
  }

  async stop() {
    const children = [this.nginxChild, ...this.services.map((s) => s.child)].filter(Boolean);
    for (const child of children) if (!exited(child)) child.kill('SIGTERM');
    await Promise.all(children.map(waitExit));
    await this.stopDatabase();
  }

  // Every log line the stack's programs wrote so far.
  allLogs() {
    return fs.readdirSync(this.logs).map((f) => fs.readFileSync(path.join(this.logs, f), 'utf8')).join('\n');
  }

  // Removes the database folder when it is kept outside the stack's folder.
  removeData() {
    if (this.pg && this.outside) {
      fs.rmSync(this.pg.data, { recursive: true, force: true });
      fs.rmSync(`${this.pg.data}.owner`, { force: true });
    }
  }
}

async function startStack(options) {
  const stack = new Stack(options);
  try {
    return await stack.start();
  } catch (error) {
    await stack.stop().catch(() => {});
    throw error;
  }
}

module.exports = { startStack, Stack };

// `node stack.js --dir DIR [--port N] [--processes N]`: starts everything, prints the address
// and the CA, and stops everything on Ctrl-C, SIGTERM or when the parent goes.
if (require.main === module) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const dir = option('--dir');
  if (!dir) {
    console.error('usage: stack.js --dir DIR [--port N] [--processes N] [--save-cap BYTES] ' +
      '[--rate N r/s] [--burst N] [--allow-origin ORIGIN,...]');
    process.exit(2);
  }
  fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  startStack({
    dir, port: Number(option('--port', '0')), processes: Number(option('--processes', '2')),
    saveCap: option('--save-cap') ? Number(option('--save-cap')) : undefined,
    rate: option('--rate'), burst: option('--burst') ? Number(option('--burst')) : undefined,
    origins: option('--allow-origin') ? option('--allow-origin').split(',') : [],
  }).then((stack) => {
    console.log(`cloud: serving ${stack.url} (CA ${stack.tls.ca}; logs in ${stack.logs})`);
    let stopping = false;
    const stop = () => {
      if (stopping) return;
      stopping = true;
      stack.stop().finally(() => { console.log('cloud: stopped'); process.exit(0); });
    };
    process.on('SIGINT', stop);
    process.on('SIGTERM', stop);
    const parent = process.ppid;
    setInterval(() => { if (process.ppid !== parent) stop(); }, 500);
  }, (error) => {
    console.error(`cloud: cannot start: ${error.message}`);
    process.exit(1);
  });
}
