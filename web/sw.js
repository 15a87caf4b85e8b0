// The page's service worker: keeps the site's own files in the browser's
// cache, so that after one visit the page loads and runs with the network
// gone, and can be installed as an app. It answers only for these files,
// from the cache of this version of the site; every other request (a series
// file of the site, say) goes to the network as it would without it. A
// site whose files changed has another version, hence another worker, which
// fills its own cache and removes the old one.
//
// A first visit costs the site once: what the page has just fetched is in
// the browser's HTTP cache, and the worker takes it from there (without
// asking the network) where its contents are the ones this version lists;
// only the rest, and files of another version, are fetched, asking the
// server whether they changed.
"use strict";

const VERSION = "@SITEVERSION@";
const CACHE = "trendal-" + VERSION;
// The site's files as web.cmake lists them, with the SHA-256 of each (site.cmake fills them in).
const DIGESTS = new Map("@SITEFILES@".split(" ").map((entry) => entry.split("=")));
// The page itself ("./", under any query) is index.html; both are kept.
const FILES = ["./", ...DIGESTS.keys()];

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// The response for a file of the site: from the HTTP cache under one of its
// addresses where its contents are this version's, else from the network.
async function fetchonce(name, addresses) {
  for (const address of addresses) {
    try {
      const kept = await fetch(address, { cache: "only-if-cached", mode: "same-origin" });
      if (kept.ok && hex(await crypto.subtle.digest("SHA-256", await kept.clone().arrayBuffer())) === DIGESTS.get(name))
        return kept;
    } catch (e) { /* not there */ }
  }
  const fetched = await fetch(new Request(name, { cache: "no-cache" }));
  if (!fetched.ok) throw new Error(`${name}: ${fetched.status}`);
  return fetched;
}

async function keepsite() {
  const cache = await caches.open(CACHE);
  const scope = new URL("./", self.location.href);
  // The page as its windows opened it (with their queries), which the HTTP cache holds under those addresses.
  const windows = await self.clients.matchAll({ type: "window", includeUncontrolled: true });
  const pages = windows.map((w) => w.url.split("#")[0]).filter((u) => new URL(u).pathname === scope.pathname);
  await Promise.all(Array.from(DIGESTS.keys(), async (name) => {
    const addresses = name === "index.html" ? [...pages, "./", name] : [name];
    const response = await fetchonce(name, addresses);
    if (name === "index.html") await cache.put("./", response.clone());
    await cache.put(name, response);
  }));
}

self.addEventListener("install", (event) => {
  event.waitUntil(keepsite().then(() => self.skipWaiting()));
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
