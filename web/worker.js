// The checker's worker: an instance of the program that runs no program,
// away from the page's own thread, so that a series file of many megabytes
// is read without the page ceasing to answer. checker.js sends it the
// compiled module first ({module}), then tasks one at a time ({id, task,
// args}); each answer is {id, result} or {id, error}. The tasks call the
// program's own code (host/frontend/web.cpp): check a series file as
// --series reads it, write the results of a series as --fit and --fit
// --json do, name the keys of a key script.
"use strict";

let gotmodule;
const module = new Promise((resolve) => { gotmodule = resolve; });
let out = [], err = [];

// The page's trendal.js, as the page itself fetched it (the browser's cache
// has it, so that it is not fetched again), else from the site.
async function loadprogram() {
  try {
    const response = await fetch("trendal.js", { cache: "force-cache" });
    if (!response.ok) throw new Error(String(response.status));
    const url = URL.createObjectURL(await response.blob());
    try {
      importScripts(url);
    } finally {
      URL.revokeObjectURL(url);
    }
  } catch (e) {
    importScripts("trendal.js");
  }
}

const program = (async () => {
  await loadprogram();
  const m = await module;
  return createtrendal({
    noInitialRun: true,
    print: (t) => out.push(t),
    printErr: (t) => err.push(t),
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(m, imports).then((i) => receive(i, m));
      return {};
    },
  });
})();

const TASKS = {
  // A series file: {points, text} (the series as the program writes it), or {line, what}.
  check(m, bytes) {
    m.FS.writeFile("/check.txt", bytes);
    const status = m.ccall("pageloadseries", "number", ["string"], ["/check.txt"]);
    m.FS.unlink("/check.txt");
    if (status === 0)
      return { points: m.ccall("pagepoints", "number", [], []), text: m.ccall("pageseriestext", "string", [], []) };
    const said = /^(?:trendal: )?\/check\.txt:(\d+): (.*)$/.exec(err.join(" "));
    return said ? { line: Number(said[1]), what: said[2] } : { line: 0, what: err.join(" ") };
  },
  // The results of a series file's text, as --fit (or --fit --json) writes them; null if refused.
  fit(m, text, json) {
    m.FS.writeFile("/fit.txt", text);
    const status = m.ccall("pagefit", "number", ["string", "number"], ["/fit.txt", json ? 1 : 0]);
    return status === 0 ? out.join("\n") + "\n" : null;
  },
  keynames(m) { return m.ccall("pagekeynames", "string", [], []); },
};

self.onmessage = async (e) => {
  if (e.data.module) return gotmodule(e.data.module);
  const { id, task, args } = e.data;
  try {
    const m = await program;
    out = [];
    err = [];
    self.postMessage({ id, result: TASKS[task](m, ...args) });
  } catch (x) {
    self.postMessage({ id, error: String((x && x.message) || x) });
  }
};
