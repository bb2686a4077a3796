// The site's service worker: keeps one release of the site (the page, its scripts and style, both
// programs with their WebAssembly, the manual pages, the icons and the manifest) in a cache of its
// own, and serves the site's files from there, so that the page works without a network after
// its first visit. offline.js registers it; make_worker.cmake writes the release in below.
//
// A page is served by one worker from start to end, and each worker only from its own cache, so
// that no page ever gets files of two releases. A new release's worker (its file differs, so the
// browser installs it beside the one in use) fetches the new files, checks each against its
// digest and keeps them only when all of them are right; it takes over when no page of the old
// release is open any more, and then deletes the old release's cache.
'use strict';

// {version, cache, prefix, files: [{name, sha256}]}: the project's version, this release's cache
// (the version and a digest of all its files), the start of every release's cache name, and
// each file of the site with its SHA-256 in hex.
const kRelease = @RELEASE@;
const kNames = new Set(kRelease.files.map((file) => file.name));

const hex = (buffer) =>
  [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, '0')).join('');

// Every file fetched anew past the browser's HTTP cache, then checked: a site half published, or
// files of another release, fail the install (the worker in use stays, and the browser tries
// again at a later visit). The cache is written only once every file has come and is right.
async function keepRelease() {
  const responses = await Promise.all(kRelease.files.map(async ({name, sha256}) => {
    const response = await fetch(name, {cache: 'reload'});
    if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
    const digest = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
    if (digest !== sha256) throw new Error(name + ' is not the file of release ' + kRelease.cache);
    return response;
  }));
  const cache = await caches.open(kRelease.cache);
  await Promise.all(responses.map((response, i) => cache.put(kRelease.files[i].name, response)));
}

// Once no page of the release before is open: the caches of every other release go.
async function dropOtherReleases() {
  const names = await caches.keys();
  await Promise.all(names.filter((name) => name.startsWith(kRelease.prefix) &&
                                           name !== kRelease.cache)
                        .map((name) => caches.delete(name)));
}

self.addEventListener('install', (event) => event.waitUntil(keepRelease()));
self.addEventListener('activate', (event) => event.waitUntil(dropOtherReleases()));

// The site's own files from this release's cache (the folder's address as index.html); anything
// else, and a file the browser has dropped from the cache, from the network as without a worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  const name = decodeURIComponent(url.pathname.slice(scope.pathname.length)) || 'index.html';
  if (!kNames.has(name)) return;
  event.respondWith(caches.open(kRelease.cache)
                        .then((cache) => cache.match(name))
                        .then((response) => response || fetch(request)));
});
