'use strict';
// Keeps the page, its decoder and the stock-takes the page last read, so a
// phone opens and reloads the page without a network and counting goes on
// (the scans wait in the page's own queue). The network comes first: a
// server with a newer page serves it at once. The page empties the
// stock-takes' cache when its user signs out or another signs in.
const PageCache = 'stocktake-page';
const DataCache = 'stocktake-data';
const PageFiles = ['./', 'app.js', 'style.css', 'zxing.min.js'];
// A network this slow counts as none when a copy is kept (a basement's last bar).
const WaitMs = 6000;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(PageCache)
    .then((cache) => cache.addAll(PageFiles.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// Which cache keeps an answer to `url`, and under which key; null: none.
function keeping(url) {
  const path = url.pathname;
  if (path === '/api/stocktakes' || /^\/api\/stocktakes\/[A-Za-z0-9_-]+$/.test(path))
    return { cache: DataCache, key: url.href };
  if (path.startsWith('/api/')) return null;
  // The page itself is one, whichever stock-take its address names.
  return { cache: PageCache, key: url.origin + path };
}

// A copy says when it was kept: the page shows it as such.
async function stamped(response) {
  const headers = new Headers(response.headers);
  headers.set('X-Offline-Copy', new Date().toISOString());
  return new Response(await response.blob(), { status: response.status, statusText: response.statusText, headers });
}

function networkFirst(request, where) {
  const copy = () => caches.open(where.cache).then((cache) => cache.match(where.key));
  const fromNetwork = fetch(request).then(async (response) => {
    if (response.ok) {
      const cache = await caches.open(where.cache);
      await cache.put(where.key, await stamped(response.clone()));
    }
    return response;
  });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => copy().then((kept) => kept && resolve(kept)), WaitMs);
    fromNetwork.then((response) => {
      clearTimeout(timer);
      resolve(response);
    }, (error) => {
      clearTimeout(timer);
      copy().then((kept) => (kept ? resolve(kept) : reject(error)), () => reject(error));
    });
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  const where = keeping(url);
  if (where) event.respondWith(networkFirst(request, where));
});
