// The page's service worker: keeps the site's own files in the browser's
// cache, so that after one visit the page loads and runs with the network
// gone, and can be installed as an app. It answers only for these files,
// from the cache of this version of the site; every other request (a series
// file of the site, say) goes to the network as it would without it. A
// site whose files changed has another version, hence another worker, which
// fills its own cache and removes the old one.
"use strict";

const VERSION = "@SITEVERSION@";
const CACHE = "trendal-" + VERSION;
// The page itself, and the site's files as web.cmake lists them (site.cmake fills them in).
const FILES = ["./", ..."@SITEFILES@".split(" ")];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("trendal-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL("./", self.location.href);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page under any query (?adapter=ega&keys=...) is the one index.html.
  let file = url.pathname.slice(scope.pathname.length);
  if (file === "") file = "./";
  if (!FILES.includes(file)) return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(file))
      .then((kept) => kept || fetch(request)));
});
