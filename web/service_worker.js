// The page's service worker: it keeps the page's own files, so that after one visit the page
// opens and plays with no network, and opens at once on a network that is slow to answer.
//
// Each build has a cache of its own, named after the path the page is served from and a hash of
// its files; a worker answers only from its own, so two builds never mix. The page always comes
// from the cache once kept. A new build is fetched in the background (the browser looks for a
// new sw.js at each visit) and is what the page shows at the next visit after every window of
// the old one has closed. Pages of other paths on the same server keep their caches.
//
// The first visit downloads each file once: the worker takes the copies the browser already
// holds when their hashes are this build's, and fetches again only those that are not.
// Nothing from elsewhere is fetched or kept.
'use strict';

const BUILD = '@BUILD_HASH@';
// Each file the worker keeps and the SHA-256 of its bytes; './' is the page, index.html.
const FILES = {@FILE_HASHES@};

const SCOPE = new URL(self.registration.scope).pathname;
const PREFIX = `dice-race ${SCOPE} `;
const CACHE = PREFIX + BUILD;

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// This build's copy of a file: the browser's own if it is the one, else from the server. The
// page itself the browser holds under the address it was opened at, a query and all.
async function thisBuilds(file) {
  const held = [file];
  if (file === './') {
    for (const client of await self.clients.matchAll({type: 'window', includeUncontrolled: true})) {
      const url = new URL(client.url);
      if (url.pathname === SCOPE || url.pathname === `${SCOPE}index.html`) held.push(url.href);
    }
  }
  const tries = held.map((url) => [url, 'force-cache']).concat([[file, 'reload']]);
  for (const [url, mode] of tries) {
    const response = await fetch(new Request(url, {cache: mode}));
    if (!response.ok) continue;
    const body = await response.clone().arrayBuffer();
    if (await sha256(body) === FILES[file]) return response;
  }
  throw new Error(`${file}: the server does not have this build's copy`);
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(
      Object.keys(FILES).map((file) => thisBuilds(file).then((response) => cache.put(file, response))))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((name) => name.startsWith(PREFIX) && name !== CACHE)
                                                       .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || !url.pathname.startsWith(SCOPE)) return;
  let file = url.pathname.slice(SCOPE.length);
  if (file === '' || file === 'index.html') file = './';
  if (!(file in FILES)) return; // sw.js itself and anything else: the network, as usual
  event.respondWith(caches.open(CACHE)
                        .then((cache) => cache.match(file))
                        .then((kept) => kept || fetch(request)));
});
