// Serves the built page on 127.0.0.1: `node host/web/serve.mjs SITE [--port N]` (scripts/play-web),
// or serve(root, port) from the browser tests. Files only from inside the site folder.
//
// Served as a real site is: brotli or gzip as the browser accepts them, files named by their
// content's hash kept by the browser for a year, everything else (the page, the service worker,
// the manifest) revalidated on every visit by its ETag, so that a second visit transfers little
// more than headers.

import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { brotliCompress, constants as zlib, gzip } from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};
// Pictures are compressed already.
const COMPRESSIBLE = new Set(['.html', '.mjs', '.js', '.css', '.json', '.webmanifest', '.wasm', '.data', '.svg']);
// A name the build gave by content: "main.0123456789abcdef.mjs".
const HASHED = /\.[0-9a-f]{16}\.[a-z]+$/;

const brotli = promisify(brotliCompress);
const gzipped = promisify(gzip);

// The encodings the request accepts, best first: brotli, then gzip (a q=0 refuses one).
export function chooseEncoding(accept = '') {
  const offered = new Map();
  for (const part of accept.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    offered.set(name, q ? Number(q.slice(2)) : 1);
  }
  const allows = (name) => (offered.get(name) ?? offered.get('*') ?? 0) > 0;
  if (allows('br')) return 'br';
  if (allows('gzip')) return 'gzip';
  return 'identity';
}

// Each file once per version on disk: its bytes, ETag and compressed forms, made on first need.
class Files {
  constructor() { this.entries = new Map(); }

  async get(file) {
    const info = await stat(file);
    if (!info.isFile()) return null;
    const version = `${info.size}-${info.mtimeMs}`;
    let entry = this.entries.get(file);
    if (!entry || entry.version !== version) {
      const body = await readFile(file);
      entry = {
        version,
        body,
        etag: `"${createHash('sha256').update(body).digest('base64url').slice(0, 22)}"`,
        forms: new Map(),
      };
      this.entries.set(file, entry);
    }
    return entry;
  }

  // The body in `encoding`. A big file's brotli is made at a low level: the game's module at
  // level 5 is 15 % larger than at 11 but made in 0.2 s instead of 10 s.
  encoded(entry, encoding) {
    if (encoding === 'identity') return Promise.resolve(entry.body);
    if (!entry.forms.has(encoding)) {
      const level = entry.body.length > 256 * 1024 ? 5 : 11;
      entry.forms.set(encoding, encoding === 'br'
        ? brotli(entry.body, { params: { [zlib.BROTLI_PARAM_QUALITY]: level,
                                          [zlib.BROTLI_PARAM_SIZE_HINT]: entry.body.length } })
        : gzipped(entry.body, { level: 9 }));
    }
    return entry.forms.get(encoding);
  }
}

// The file a request path names inside `root`, or a status: 400 for a path that is not one
// (bad percent escapes, a NUL), 403 for one that leaves the folder.
export function resolvePath(root, url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, 'http://x').pathname);
  } catch {
    return 400;
  }
  if (name.includes('\0')) return 400;
  const file = path.join(root, path.normalize(name === '/' ? '/index.html' : name));
  return file.startsWith(root + path.sep) ? file : 403;
}

// Serves the folder `root` on `port` of 127.0.0.1 (0: a free one); resolves with
// {url, bytesSent(), close()}.
export async function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const files = new Files();
  const server = createServer(async (request, response) => {
    try {
      if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
      }
      const file = resolvePath(root, request.url);
      if (typeof file === 'number') {
        response.writeHead(file).end();
        return;
      }
      const entry = await files.get(file).catch(() => null);
      if (!entry) {
        response.writeHead(404).end();
        return;
      }
      const extension = path.extname(file);
      const headers = {
        'Content-Type': TYPES[extension] ?? 'application/octet-stream',
        'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
        ETag: entry.etag,
        'X-Content-Type-Options': 'nosniff',
      };
      if (COMPRESSIBLE.has(extension)) headers.Vary = 'Accept-Encoding';
      if (request.headers['if-none-match']?.split(/\s*,\s*/).includes(entry.etag)) {
        response.writeHead(304, headers).end();
        return;
      }
      const encoding = COMPRESSIBLE.has(extension)
        ? chooseEncoding(request.headers['accept-encoding']) : 'identity';
      const body = await files.encoded(entry, encoding);
      if (encoding !== 'identity') headers['Content-Encoding'] = encoding;
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch (error) {
      // One bad request never stops the server.
      console.error(`serve: ${request.url}: ${error.message}`);
      if (!response.headersSent) response.writeHead(500);
      response.end();
    }
  });
  // The bytes sent on every connection so far: what the browser had to download.
  const open = new Set();
  let closedBytes = 0;
  server.on('connection', (socket) => {
    open.add(socket);
    socket.on('close', () => {
      open.delete(socket);
      closedBytes += socket.bytesWritten;
    });
  });
  await new Promise((resolve) => server.listen(port, '127.0.0.1', resolve));
  const address = server.address();
  return {
    url: `http://127.0.0.1:${address.port}/`,
    bytesSent: () => [...open].reduce((sum, socket) => sum + socket.bytesWritten, closedBytes),
    close: () => new Promise((resolve) => { server.closeAllConnections(); server.close(resolve); }),
  };
}


if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const portAt = args.indexOf('--port');
  const port = portAt >= 0 ? Number(args[portAt + 1]) : 8080;
  const site = args.find((arg, i) => !arg.startsWith('--') && args[i - 1] !== '--port');
  if (!site || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('usage: node host/web/serve.mjs SITE [--port N]');
    process.exit(2);
  }
  const server = await serve(path.resolve(site), port);
  console.log(`Bazaarium is served at ${server.url}index.html (Ctrl-C stops it)`);
  const stop = async () => { await server.close(); process.exit(0); };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}
