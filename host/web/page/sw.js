// The page's service worker (the build puts VERSION and FILES above): it keeps this version's
// files so that a second start works without a network. Files named by their contents never
// change and come from the kept copy; the page and its manifest are asked for anew and the kept
// copy answers when the network does not. The game's other requests are left to the browser.

const CACHE = `bazaarium-${VERSION}`;
const KEPT = new Set(FILES.map((file) => new URL(file, self.registration.scope).href));

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('bazaarium-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

async function keptFirst(request) {
  const cache = await caches.open(CACHE);
  return (await cache.match(request)) ?? fetch(request);
}

// `key`: the address without its settings, so that one copy of the page is kept.
async function networkFirst(request, key) {
  const cache = await caches.open(CACHE);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(key, response.clone());
    return response;
  } catch (error) {
    // The page's address may carry settings (?frame=...): any kept copy of the page will do.
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  if (url.href === new URL('./', self.registration.scope).href || request.mode === 'navigate') {
    event.respondWith(networkFirst(request, url.href));
  } else if (KEPT.has(url.href)) {
    event.respondWith(/\.[0-9a-f]{16}\./.test(url.pathname) ? keptFirst(request) : networkFirst(request, url.href));
  }
});
