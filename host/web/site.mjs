// Puts the site together from the build's outputs:
//   node host/web/site.mjs --game DIR --page DIR --icons DIR --out DIR [--connect ORIGIN]...
// Every file but the page itself, its manifest and its service worker is named by a hash of its
// contents ("main.0123456789abcdef.mjs"), so that a browser may keep it for good: a changed file
// is a new name. The page's modules are rewritten to import each other by those names, the game
// module's files are listed in files.<hash>.mjs, and the service worker is given the list to keep
// for offline starts. Files of an earlier build that are no longer named are removed.

import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { parseArgs } from 'node:util';

const { values: args } = parseArgs({
  options: {
    game: { type: 'string' }, page: { type: 'string' }, icons: { type: 'string' },
    out: { type: 'string' }, connect: { type: 'string', multiple: true, default: [] },
  },
});
for (const name of ['game', 'page', 'icons', 'out']) {
  if (!args[name]) {
    console.error('usage: site.mjs --game DIR --page DIR --icons DIR --out DIR [--connect ORIGIN]...');
    process.exit(2);
  }
}

const written = new Set();
function write(name, bytes) {
  writeFileSync(path.join(args.out, name), bytes);
  written.add(name);
  return name;
}
// "name.ext" with its contents' hash before the extension.
function hashed(name, bytes) {
  const digest = createHash('sha256').update(bytes).digest('hex').slice(0, 16);
  const extension = path.extname(name);
  return write(`${name.slice(0, -extension.length)}.${digest}${extension}`, bytes);
}

mkdirSync(args.out, { recursive: true });
const names = {};  // a source file's name -> its name on the site

// The game: its WebAssembly and its data package are fetched by the page, the module imported.
const game = {};
for (const file of ['bazaarium.wasm', 'bazaarium.data', 'bazaarium.mjs']) {
  const bytes = readFileSync(path.join(args.game, file));
  names[file] = hashed(file, bytes);
  game[file] = { url: names[file], bytes: bytes.length };
}
const icons = {};
for (const file of readdirSync(args.icons).sort()) {
  icons[file] = names[file] = hashed(file, readFileSync(path.join(args.icons, file)));
}
names['files.mjs'] = hashed('files.mjs', Buffer.from(
  `// Written by the build: the game's files by their names on the site, and their sizes.\n` +
  `export default ${JSON.stringify({ module: game['bazaarium.mjs'], wasm: game['bazaarium.wasm'],
                                     data: game['bazaarium.data'] }, null, 2)};\n`));

// The page's own modules and style, each once the modules it imports have their names.
const pageFiles = readdirSync(args.page).sort();
const localImport = /((?:from|import)\s*\(?\s*)'\.\/([\w.-]+\.mjs)'/g;
const modules = pageFiles.filter((file) => file.endsWith('.mjs'));
const pending = new Map(modules.map((file) => [file, readFileSync(path.join(args.page, file), 'utf8')]));
while (pending.size > 0) {
  let progressed = false;
  for (const [file, text] of pending) {
    const needs = [...text.matchAll(localImport)].map((match) => match[2]);
    if (needs.every((need) => need in names)) {
      names[file] = hashed(file, Buffer.from(text.replace(localImport, (all, lead, need) => `${lead}'./${names[need]}'`)));
      pending.delete(file);
      progressed = true;
    }
  }
  if (!progressed) {
    console.error(`site: unresolved or circular imports among ${[...pending.keys()].join(', ')}`);
    process.exit(1);
  }
}
for (const file of pageFiles.filter((file) => file.endsWith('.css'))) {
  names[file] = hashed(file, readFileSync(path.join(args.page, file)));
}

// The manifest: named plainly, read anew on every visit.
const manifest = JSON.parse(readFileSync(path.join(args.page, 'manifest.webmanifest'), 'utf8'));
manifest.icons = [
  { src: icons['icon-192.png'], sizes: '192x192', type: 'image/png' },
  { src: icons['icon-512.png'], sizes: '512x512', type: 'image/png' },
  { src: icons['icon-maskable-512.png'], sizes: '512x512', type: 'image/png', purpose: 'maskable' },
];
write('manifest.webmanifest', `${JSON.stringify(manifest, null, 2)}\n`);

// The page: its references by their hashed names, and the only sources it may use. The game
// may reach the services the build names and HTTPS services (the cloud save's address is a
// device setting).
const connect = ["'self'", 'https:', ...args.connect.map((url) => new URL(url).origin)];
const policy = [
  "default-src 'self'", "script-src 'self' 'wasm-unsafe-eval'", "style-src 'self'",
  "img-src 'self' blob: data:", `connect-src ${[...new Set(connect)].join(' ')}`, "worker-src 'self'",
  "manifest-src 'self'", "object-src 'none'", "base-uri 'none'", "form-action 'none'",
].join('; ');
let page = readFileSync(path.join(args.page, 'index.html'), 'utf8');
page = page.replace(/(href|src)="([\w.-]+)"/g, (all, attribute, file) =>
  (file in names ? `${attribute}="${names[file]}"` : all));
page = page.replace('<meta charset="utf-8">',
  `<meta charset="utf-8">\n  <meta http-equiv="Content-Security-Policy" content="${policy}">`);
write('index.html', page);

// The service worker keeps every file of this build; its own name never changes, so that the
// browser finds the next build's list there.
const keep = ['./', 'index.html', 'manifest.webmanifest',
  ...[...written].filter((file) => /\.[0-9a-f]{16}\./.test(file))].sort();
const version = createHash('sha256').update(keep.join('\n')).digest('hex').slice(0, 16);
write('sw.js', `// Written by the build: the files of this version of the game.\n` +
  `const VERSION = '${version}';\nconst FILES = ${JSON.stringify(keep, null, 2)};\n\n` +
  readFileSync(path.join(args.page, 'sw.js'), 'utf8'));

for (const file of readdirSync(args.out)) {
  if (!written.has(file)) rmSync(path.join(args.out, file), { recursive: true, force: true });
}
console.log(`site: ${written.size} files in ${args.out} (version ${version})`);
