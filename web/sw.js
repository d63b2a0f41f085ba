// Keeps the whole bundle for offline play. Each build names its own cache, so a new build
// replaces the old files at once and the old cache is dropped.
const CACHE = "zembra-@VERSION@";
const FILES = @FILES@;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The bundle's own files come from the cache; the query (?trace=1) does not make another page.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") {
    return;
  }
  event.respondWith(
    caches.match(event.request, {ignoreSearch: true}).then((hit) => hit || fetch(event.request)));
});
