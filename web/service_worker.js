// The page's service worker: it keeps the page's own files, so that after one visit the page
// opens and plays with no network. The cache's name comes from the files' hash, so a new build
// brings a new worker, which fills a cache of its own and drops the old one. While the network
// is there the page's files come from its server, so a new build is what the next visit shows;
// without it they come from the cache. Nothing from elsewhere is fetched or kept.
'use strict';

const CACHE = 'dice-race-@BUILD_HASH@';
const FILES = ['./', 'index.html', 'index.js', 'index.wasm', 'manifest.json', 'icon-192.png',
               'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
                      .then((cache) => cache.addAll(FILES.map((file) => new Request(file, {cache: 'reload'}))))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((name) => name.startsWith('dice-race-') && name !== CACHE)
                                                       .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request, {cache: 'no-cache'}).catch(() =>
      caches.open(CACHE).then((cache) => cache.match(request, {ignoreSearch: true}))
          .then((kept) => kept || Response.error())));
});
