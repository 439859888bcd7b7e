// The page's service worker (served as sw.js; web/stamp-site.py fills in the build's files and the cache
// name, a hash of them all). It keeps one build's files together in one cache, so that a second visit
// starts from it and plays with no network, and a new build's page never runs with an older build's files.
'use strict';
const CACHE = 'skyport' /* cache name */;
const FILES = [] /* the page's files */;
// A page asked for over a network that does not answer within this time comes from the cache.
const NETWORK_WAIT_MS = 4000;

// The whole build or nothing: a cache missing one file would start a game that cannot load. The hashed
// files never change under their names, so the browser's own copy of them will do; the others are asked
// of the server.
self.addEventListener('install', (event) => {
  const hashed = /^index\.[0-9a-f]{16}\./;
  const requests = FILES.map((f) => new Request(f, { cache: hashed.test(f) ? 'default' : 'reload' }));
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(requests))
    .then(() => self.skipWaiting()));
});

// Earlier builds' caches go once this one is in charge. A page still running an earlier build has all of
// its files loaded already.
self.addEventListener('activate', (event) => {
  const earlier = (name) => name.startsWith('skyport-') && name !== CACHE;
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter(earlier).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

function fromCache(request) {
  return caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }));
}

// The page itself comes from the network when it answers, so a new build shows on the next visit; without
// one, the cached page, which names exactly the files cached with it. The page from the network is not
// cached here: only a complete install replaces the cached build.
function page(request) {
  const cached = () => fromCache('index.html');
  const network = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no answer')), NETWORK_WAIT_MS);
    fetch(request).then((response) => { clearTimeout(timer); resolve(response); },
                        (error) => { clearTimeout(timer); reject(error); });
  });
  return network
    .then((response) => (response.ok ? response : cached().then((c) => c || response)))
    .catch((error) => cached().then((c) => c || Promise.reject(error)));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(page(request));
    return;
  }
  // Everything else the page asks for is the build's, under names that change with their content.
  event.respondWith(fromCache(request).then((cached) => cached || fetch(request)));
});
