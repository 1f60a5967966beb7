// The page's offline copy, kept in one cache named after this build, so that
// a page never mixes one build's script with another's module. A new build's
// worker fills a new cache, waits until no page of the old build runs (or the
// page asks it to take over, see "Znova"), then drops the old cache.
'use strict';

const kCache = 'pulvaneta-@BUILD_HASH@';
// What the page needs to start, kept at the install.
const kPrecached = [@PRECACHED_FILES@];
// Every file of this build's folder: each is kept once the browser has
// fetched it (the manifest, its icons).
const kFolder = [@FOLDER_FILES@];
// The page of this build names this script.
const kPageScript = '@PAGE_SCRIPT@';
// What the page hands over of its own download (the module, by its name):
// emptied once the worker is installed.
const kHandedCache = '@HANDED_CACHE@';

// The page's own download serves: the files named by their content are
// right wherever the browser holds them (handed over by the page, or in the
// HTTP cache, which WebKit's worker does not share), and the page is right if
// it names this build's script. Only what is not so comes again, past the
// HTTP cache.
async function fetchForCache(file) {
  if (file !== './') {
    const handed = await caches.open(kHandedCache).then((cache) => cache.match(file));
    if (handed) return handed;
  }
  const held = await fetch(file, {cache: 'force-cache'});
  if (held.ok && (file !== './' || (await held.clone().text()).includes(`"${kPageScript}"`))) {
    return held;
  }
  return fetch(file, {cache: 'reload'});
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => Promise.all(kPrecached.map(async (file) => {
    const response = await fetchForCache(file);
    if (!response.ok) throw new Error(`${file}: ${response.status}`);
    await cache.put(file, response);
  }))).then(() => caches.delete(kHandedCache)));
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

// The folder's name of a request of this origin's scope: './' for the page.
function folderName(request) {
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  return name === '' || name === 'index.html' ? './' : name;
}

self.addEventListener('fetch', (event) => {
  const name = event.request.method === 'GET' ? folderName(event.request) : null;
  if (name === null || (name !== './' && !kFolder.includes(name))) return;
  event.respondWith(caches.open(kCache).then(async (cache) => {
    const kept = await cache.match(name);
    if (kept) return kept;
    const response = await fetch(event.request);
    if (response.ok) await cache.put(name, response.clone());
    return response;
  }));
});
