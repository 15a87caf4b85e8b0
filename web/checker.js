// The compiled program and its instances. The module is fetched and
// compiled once; every instance is made from it: each run of the program
// (runs.js) on the page, and the checker, an instance that runs no program,
// in a worker of its own (worker.js), which is asked to check series files,
// to write the results of a series (the program's own --fit and --fit
// --json code, host/frontend/web.cpp) and to name the keys. A file of many
// megabytes is read there while the page goes on answering.

let compiled = null;

// The compiled module; a failure is tried again at the next call.
export function wasmmodule() {
  if (compiled === null) {
    compiled = (async () => {
      try {
        return await WebAssembly.compileStreaming(fetch("trendal.wasm"));
      } catch (e) {  // a server that does not say application/wasm
        const response = await fetch("trendal.wasm");
        if (!response.ok) throw new Error(response.status + " " + response.statusText);
        return WebAssembly.compile(await response.arrayBuffer());
      }
    })();
    compiled.catch(() => { compiled = null; });
  }
  return compiled;
}

// A new instance with the settings of the generated createtrendal.
export function instance(settings) {
  return new Promise((resolve, reject) => {
    settings.instantiateWasm = (imports, receive) => {
      wasmmodule().then((m) => WebAssembly.instantiate(m, imports).then((i) => receive(i, m))).catch(reject);
      return {};
    };
    createtrendal(settings).then(resolve, reject);
  });
}

// The checker's worker, made at its first task; the tasks waiting for an answer by their ids.
let worker = null, asked = 0;
const waiting = new Map();

function fail(why) {
  for (const { reject } of waiting.values()) reject(new Error(why));
  waiting.clear();
  if (worker !== null) worker.terminate();
  worker = null;
}

function checker() {
  if (worker === null) {
    worker = new Worker("worker.js");
    worker.onmessage = (e) => {
      const task = waiting.get(e.data.id);
      if (task === undefined) return;
      waiting.delete(e.data.id);
      if (e.data.error !== undefined) task.reject(new Error(e.data.error));
      else task.resolve(e.data.result);
    };
    worker.onerror = (e) => {
      e.preventDefault();
      fail(e.message || "the checker could not be started");
    };
    const mine = worker;
    wasmmodule().then((m) => { if (worker === mine) mine.postMessage({ module: m }); }, (e) => { if (worker === mine) fail(e.message); });
  }
  return worker;
}

// A task for the checker; transfer lists what is handed over rather than copied.
function ask(task, args, transfer = []) {
  return new Promise((resolve, reject) => {
    const id = ++asked;
    waiting.set(id, { resolve, reject });
    checker().postMessage({ id, task, args }, transfer);
  });
}

// A series file checked as the program reads it: {points, text} (the series
// as the program writes it, what a run starts with), or {line, what}. The
// bytes are handed to the worker.
export function checkseries(bytes) { return ask("check", [bytes], [bytes.buffer]); }

// What the page says of a file checkseries refused; name as it is to be said.
export function refusal(name, r) {
  return `The file ${name} was not opened: ` + (r.line > 0 ? `line ${r.line}: ` : "") + r.what + ".";
}

// The results of a series file's text, as --fit (or --fit --json) writes them; null if refused.
export function fitresults(text, json) { return ask("fit", [text, json]); }

// The names of the keys of a key script, as the program lists them.
export function keynames() { return ask("keynames", []); }
