// The compiled program and its instances. The module is fetched and
// compiled once; every instance is made from it: each run of the program
// (runs.js) and the checker, an instance that runs no program and is asked,
// one task at a time, to check series files and to write the results of a
// series (the program's own --fit and --fit --json code, host/web.cpp).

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

// The checker: one task at a time, each with its own output.
let checker = null, out = [], err = [], tasks = Promise.resolve();
function usechecker(task) {
  const done = tasks.then(async () => {
    if (checker === null) {
      checker = instance({ noInitialRun: true, print: (t) => out.push(t), printErr: (t) => err.push(t) });
      checker.catch(() => { checker = null; });
    }
    const m = await checker;
    out = [];
    err = [];
    return task(m);
  });
  tasks = done.catch(() => {});
  return done;
}

// A series file checked as the program reads it: {points} or {line, what}.
export function checkseries(bytes) {
  return usechecker((m) => {
    m.FS.writeFile("/check.txt", bytes);
    if (m.ccall("pageloadseries", "number", ["string"], ["/check.txt"]) === 0)
      return { points: m.ccall("pagepoints", "number", [], []) };
    const said = /^(?:trendal: )?\/check\.txt:(\d+): (.*)$/.exec(err.join(" "));
    return said ? { line: Number(said[1]), what: said[2] } : { line: 0, what: err.join(" ") };
  });
}

// What the page says of a file checkseries refused.
export function refusal(name, r) {
  return `The file ${name} was not opened: ` + (r.line > 0 ? `line ${r.line}: ` : "") + r.what + ".";
}

// The results of a series file's text, as --fit (or --fit --json) writes them; null if refused.
export function fitresults(text, json) {
  return usechecker((m) => {
    m.FS.writeFile("/fit.txt", text);
    const status = m.ccall("pagefit", "number", ["string", "number"], ["/fit.txt", json ? 1 : 0]);
    return status === 0 ? out.join("\n") + "\n" : null;
  });
}

// The names of the keys of a key script, as the program lists them.
export function keynames() {
  return usechecker((m) => m.ccall("pagekeynames", "string", [], []));
}
