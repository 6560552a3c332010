// The game's service worker: after one visit the game starts and plays with
// no network. Files named by their content's hash are answered from the
// cache (their content never changes); the page itself is asked of the
// network first, so a visit after an update gets the new page (and with it
// the new files), and this version's copy when the network is not there. A new
// version (any file changed) installs beside the old one, takes over at
// once, and the old one's cache is removed.
'use strict';
const VERSION = /*@VERSION@*/"";
const FILES = /*@FILES@*/[];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== VERSION).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

const hashed = /\.[0-9a-f]{12}\.[a-z]+$/;

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    // The page: the network's when it answers, else the kept one (whatever
    // the query: the query is the game's options).
    event.respondWith(fetch(request).catch(() => caches.open(VERSION).then((cache) => cache.match('index.html'))));
    return;
  }
  event.respondWith(caches.match(request, { ignoreSearch: !hashed.test(new URL(request.url).pathname) })
    .then((kept) => kept || fetch(request).then((response) => {
      if (response.ok && hashed.test(new URL(request.url).pathname)) {
        const copy = response.clone();
        caches.open(VERSION).then((cache) => cache.put(request, copy));
      }
      return response;
    })));
});
