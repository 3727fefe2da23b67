// Keeps the whole folder in the browser, so that the page starts with no network: on a
// trip, in a car. make_folder.py writes it out as vurn-sw.js after two constants:
// VURN_VERSION, a hash of every file of the folder, and VURN_FILES, their names.
//
// A new build is a new VURN_VERSION, so a new script: the browser looks at this script
// on every visit with network, installs the new one beside the old, and the new one,
// once it has the whole new folder, takes over and deletes the old folder's cache.
'use strict';

const kCache = 'vurn-' + VURN_VERSION;

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(kCache)
    // From the network itself, not the browser's HTTP cache, which may hold the last build.
    .then((cache) => cache.addAll(VURN_FILES.map((name) => new Request(name, {cache: 'reload'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('vurn-') && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The folder's files from the cache, whatever their query (the page reads its settings
// from it); anything else from the network.
self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET' || new URL(e.request.url).origin !== self.location.origin) return;
  e.respondWith(caches.open(kCache)
    .then((cache) => cache.match(e.request, {ignoreSearch: true}))
    .then((hit) => hit || fetch(e.request)));
});
