// The page's offline copy: the page, its script and its module, kept in one
// cache named after this build, so that a page never mixes one build's
// script with another's module. A new build's worker fills a new cache, waits
// until no page of the old build runs (or the page asks it to take over, see
// "Znova"), then drops the old cache.
'use strict';

const kCache = 'pulvaneta-@BUILD_HASH@';
const kFiles = [@PRECACHED_FILES@];

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache: each file as this build has it.
  const requests = kFiles.map((file) => new Request(file, {cache: 'reload'}));
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(requests)));
});

self.addEventListener('activate', (event) => {
  const old = (name) => name.startsWith('pulvaneta-') && name !== kCache;
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter(old).map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'activate') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(kCache).then((cache) => cache.match(event.request, {ignoreSearch: true})
                                                              .then((kept) => kept || fetch(event.request))));
});
