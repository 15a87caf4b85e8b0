// The page's side of the browser edition: starts the program (trendal.js,
// built from the same sources as the native program with host/web.cpp
// as its front end), feeds it the page's key events and the key pad's taps,
// shows its screen on the canvas at a whole multiple of its picture, sounds
// its beep, offers its PNG files as downloads, keeps its series in the
// browser's storage and gives the results of the series as text.
//
// URL parameters stand for the options: adapter=vga|ega|herc,
// mono=white|green|amber, keys=SCRIPT (the --keys syntax, typed at the first
// start only), series=URL (a series file of this site, loaded as --series
// loads one).
//
// Each start of the program is a fresh instance of the compiled module; a
// second instance that runs no program checks series files and writes the
// results (the program's own --fit and --fit --json code, host/web.cpp).
//
// For tests and scripts, window.trendal.state is "waiting" while the program
// waits for a key with none pending, "running" while it works and "ended"
// after it ends (trendal.status its exit status); trendal.downloads lists the
// files offered so far ({name, bytes}), trendal.keywords the BIOS key words
// typed on the page, trendal.tones the beeps ([Hz, ms]), trendal.script the
// progress of the keys= script ([typed, total]).
"use strict";

(function () {
  // KeyboardEvent.code -> USB HID usage of the keyboard page (= the SDL
  // scancode number), which host/keymap.cpp turns into BIOS key words.
  // prettier-ignore
  const USAGE = {
    KeyA: 4, KeyB: 5, KeyC: 6, KeyD: 7, KeyE: 8, KeyF: 9, KeyG: 10, KeyH: 11, KeyI: 12, KeyJ: 13,
    KeyK: 14, KeyL: 15, KeyM: 16, KeyN: 17, KeyO: 18, KeyP: 19, KeyQ: 20, KeyR: 21, KeyS: 22, KeyT: 23,
    KeyU: 24, KeyV: 25, KeyW: 26, KeyX: 27, KeyY: 28, KeyZ: 29,
    Digit1: 30, Digit2: 31, Digit3: 32, Digit4: 33, Digit5: 34, Digit6: 35, Digit7: 36, Digit8: 37,
    Digit9: 38, Digit0: 39,
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46, BracketLeft: 47,
    BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54, Period: 55,
    Slash: 56, CapsLock: 57,
    F1: 58, F2: 59, F3: 60, F4: 61, F5: 62, F6: 63, F7: 64, F8: 65, F9: 66, F10: 67, F11: 68, F12: 69,
    PrintScreen: 70, ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77,
    PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82,
    NumLock: 83, NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87,
    NumpadEnter: 88, Numpad1: 89, Numpad2: 90, Numpad3: 91, Numpad4: 92, Numpad5: 93, Numpad6: 94,
    Numpad7: 95, Numpad8: 96, Numpad9: 97, Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100,
    ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, MetaLeft: 227,
    ControlRight: 228, ShiftRight: 229, AltRight: 230, MetaRight: 231,
  };
  // Keys the browser keeps: full screen, its tools, and lone shift keys.
  const BROWSERKEYS = new Set(["F11", "F12", "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight",
                               "MetaLeft", "MetaRight"]);
  // Shift state bits, as host/web.cpp reads them.
  const SHIFT = 1, CTRL = 2, ALT = 4, NUMLOCK = 8, CAPSLOCK = 16, REPEAT = 32;
  const KEYDOWN = 1, KEYUP = 2, SCREENSHOT = 3;
  // The key pad's keys that are not a letter or a digit: the key pressed and its shift state.
  const PADKEYS = {
    Esc: ["Escape", 0], F1: ["F1", 0], PgUp: ["PageUp", 0], PgDn: ["PageDown", 0], "Shift-Tab": ["Tab", SHIFT],
    Tab: ["Tab", 0], Enter: ["Enter", 0], Backspace: ["Backspace", 0], Up: ["ArrowUp", 0], Down: ["ArrowDown", 0],
    Left: ["ArrowLeft", 0], Right: ["ArrowRight", 0], ".": ["Period", 0], "-": ["Minus", 0],
  };
  const BEEPLEVEL = 0.08;
  const KEYSMOST = 1000000;           // characters of a keys= script the page types
  const FILEMOST = 16 * 1024 * 1024;  // bytes of a series file the page reads
  const CHOICES = { adapter: ["vga", "ega", "herc"], mono: ["white", "green", "amber"] };
  const PRINTSHEET = /^\/print\/job-(\d+)(?:-(\d+))?\.png$/;  // sheet k of job n (web.cpp's names)

  const $ = (id) => document.getElementById(id);
  const canvas = $("screen"), stage = $("stage"), side = $("side"), pad = $("pad");
  const context = canvas.getContext("2d", { alpha: false });
  const message = $("message"), again = $("again");
  const resultsbox = $("results"), resultstext = $("resultstext");

  const trendal = { state: "running", status: null, downloads: [], tones: [], keywords: [], encoding: 0,
                    firstwait: null, waits: 0, starts: 0, script: null };
  window.trendal = trendal;
  let current = null;   // the run of the program that is shown now
  let audio = null;
  let options = {};     // the URL's parameters that were not refused
  let firststart = true;

  // ---- The browser's storage: the series kept, the numbers of the downloads.
  const memory = new Map();  // where the storage cannot be used
  function stored(key) {
    try {
      const value = localStorage.getItem(key);
      if (value !== null) return value;
    } catch (e) { /* no storage: memory only */ }
    return memory.has(key) ? memory.get(key) : null;
  }
  function store(key, value) {
    if (value === null) memory.delete(key);
    else memory.set(key, value);
    try {
      if (value === null) localStorage.removeItem(key);
      else localStorage.setItem(key, value);
    } catch (e) { /* kept for this visit only */ }
  }
  // The next number of a kind of download; on across restarts and reloads.
  function nextnumber(kind) {
    const key = "trendal.number." + kind;
    const n = (parseInt(stored(key), 10) || 0) + 1;
    store(key, String(n));
    return n;
  }
  function keptseries() {
    try {
      const kept = JSON.parse(stored("trendal.series"));
      if (kept && typeof kept.text === "string" && kept.points > 0) return kept;
    } catch (e) { /* nothing readable kept */ }
    return null;
  }
  function keepseries(text, points) {
    store("trendal.series", points > 0 ? JSON.stringify({ points, text }) : null);
  }

  // ---- PNG files: 8-bit grey or indexed, deflated by the browser itself.
  const CRCTABLE = (() => {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      t[n] = c >>> 0;
    }
    return t;
  })();
  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; ++i) c = CRCTABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length), view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    for (let i = 0; i < 4; ++i) out[4 + i] = type.charCodeAt(i);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }
  async function deflate(bytes) {
    const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }
  async function encodepng(pixels, w, h, palette, perx, pery, metre) {
    const header = new Uint8Array(13), hv = new DataView(header.buffer);
    hv.setUint32(0, w);
    hv.setUint32(4, h);
    header[8] = 8;                          // bit depth
    header[9] = palette.length > 0 ? 3 : 0; // indexed or grey
    const rows = new Uint8Array((w + 1) * h);  // filter type 0 before every row
    for (let y = 0; y < h; ++y) rows.set(pixels.subarray(y * w, (y + 1) * w), y * (w + 1) + 1);
    const parts = [new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header)];
    if (palette.length > 0) {
      const plte = new Uint8Array(3 * palette.length);
      palette.forEach((c, i) => plte.set([(c >>> 16) & 255, (c >>> 8) & 255, c & 255], 3 * i));
      parts.push(chunk("PLTE", plte));
    }
    const phys = new Uint8Array(9), pv = new DataView(phys.buffer);
    pv.setUint32(0, perx);
    pv.setUint32(4, pery);
    phys[8] = metre;
    parts.push(chunk("pHYs", phys), chunk("IDAT", await deflate(rows)), chunk("IEND", new Uint8Array(0)));
    return new Blob(parts, { type: "image/png" });
  }

  // A file offered as a download, and listed for scripts.
  async function download(name, blob) {
    trendal.downloads.push({ name, bytes: new Uint8Array(await blob.arrayBuffer()) });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // ---- Web Audio: the speaker's square tone; a key or a tap lets it sound.
  function wakeaudio() {
    if (audio === null && typeof AudioContext === "function") {
      try { audio = new AudioContext(); } catch (e) { audio = undefined; }
    }
    if (audio && audio.state === "suspended") audio.resume();
  }
  Object.defineProperty(trendal, "audio", { get: () => (audio ? audio.state : "none") });

  function say(text) { message.textContent = text; }
  // A text from the address or a file, short enough for a message.
  function quoted(text) {
    const t = Array.from(text);
    return "\"" + (t.length > 40 ? t.slice(0, 40).join("") + "…" : text) + "\"";
  }
  function count(n, one, many) { return n.toLocaleString("en") + " " + (n === 1 ? one : many); }

  // ---- Instances of the compiled program. The module is fetched and
  // compiled once; every instance is made from it.
  let compiled = null;
  function wasmmodule() {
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
      compiled.catch(() => { compiled = null; });  // tried again at the next start
    }
    return compiled;
  }
  function instance(settings) {
    return new Promise((resolve, reject) => {
      settings.instantiateWasm = (imports, receive) => {
        wasmmodule().then((m) => WebAssembly.instantiate(m, imports).then((i) => receive(i, m))).catch(reject);
        return {};
      };
      createtrendal(settings).then(resolve, reject);
    });
  }

  // The instance that runs no program: one task at a time, each with its own output.
  let tool = null, toolout = [], toolerr = [], tooltasks = Promise.resolve();
  function usetool(task) {
    const done = tooltasks.then(async () => {
      if (tool === null) {
        tool = instance({ noInitialRun: true, print: (t) => toolout.push(t), printErr: (t) => toolerr.push(t) });
        tool.catch(() => { tool = null; });
      }
      const m = await tool;
      toolout = [];
      toolerr = [];
      return task(m);
    });
    tooltasks = done.catch(() => {});
    return done;
  }
  // A series file checked as the program reads it: {points} or {line, what}.
  function checkseries(bytes) {
    return usetool((m) => {
      m.FS.writeFile("/check.txt", bytes);
      if (m.ccall("pageloadseries", "number", ["string"], ["/check.txt"]) === 0)
        return { points: m.ccall("pagepoints", "number", [], []) };
      const said = /^(?:trendal: )?\/check\.txt:(\d+): (.*)$/.exec(toolerr.join(" "));
      return said ? { line: Number(said[1]), what: said[2] } : { line: 0, what: toolerr.join(" ") };
    });
  }
  function refusal(name, r) {
    return `The file ${name} was not opened: ` + (r.line > 0 ? `line ${r.line}: ` : "") + r.what + ".";
  }
  // The results of a series file's text, as --fit (or --fit --json) writes them.
  function fitresults(text, json) {
    return usetool((m) => {
      m.FS.writeFile("/fit.txt", text);
      const status = m.ccall("pagefit", "number", ["string", "number"], ["/fit.txt", json ? 1 : 0]);
      return status === 0 ? toolout.join("\n") + "\n" : null;
    });
  }

  // ---- One run of the program: what its front end calls (Module.page).
  class run {
    constructor() {
      this.events = [];
      this.waiter = null;
      this.frequency = 0;
      this.jobs = new Map();  // the run's print jobs: their numbers over the session
      this.held = null;       // {text, points}: the series as the program holds it
      this.gone = false;      // replaced by a newer run: it ends at its next wait
    }
    push(event) {
      this.events.push(event);
      this.wake();
    }
    wake() {
      if (this.waiter !== null) {
        const resume = this.waiter;
        this.waiter = null;
        if (!this.gone) trendal.state = "running";
        resume();
      }
    }
    retire() {
      this.gone = true;
      this.wake();
    }
    waitevent() {
      if (this.events.length > 0 || this.gone) return Promise.resolve();
      if (trendal.firstwait === null) trendal.firstwait = performance.now();
      trendal.state = "waiting";
      ++trendal.waits;
      return new Promise((resolve) => { this.waiter = resolve; });
    }
    yieldnow() {
      if (this.gone) return Promise.resolve();
      return new Promise((resolve) => {
        const channel = new MessageChannel();  // sooner than a timer's minimum
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      });
    }
    show(rgba, w, h) {
      if (this.gone) return;
      if (canvas.width !== w || canvas.height !== h) {
        canvas.width = w;
        canvas.height = h;
        layout();
      }
      context.putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
    }
    tone(hz) { this.frequency = hz; }
    keyword(word) { if (!this.gone) trendal.keywords.push(word); }
    pause(ms) {
      if (this.frequency > 0 && !this.gone) trendal.tones.push([this.frequency, ms]);
      if (this.frequency > 0 && audio && audio.state === "running" && !this.gone) {
        const osc = audio.createOscillator(), gain = audio.createGain();
        osc.type = "square";
        osc.frequency.value = this.frequency;
        gain.gain.value = BEEPLEVEL;
        osc.connect(gain).connect(audio.destination);
        const t = audio.currentTime;
        osc.start(t);
        osc.stop(t + ms / 1000);
      }
      if (this.gone) return Promise.resolve();
      return new Promise((resolve) => setTimeout(resolve, ms));
    }
    // A PNG file of the program: a sheet of a print job, or a screenshot.
    offer(path, pixels, w, h, palette, perx, pery, metre) {
      if (this.gone) return;
      const sheet = PRINTSHEET.exec(path);
      let name;
      if (sheet) {
        if (!this.jobs.has(sheet[1])) this.jobs.set(sheet[1], nextnumber("job"));
        name = `trendal-job-${this.jobs.get(sheet[1])}-sheet-${sheet[2] || 1}.png`;
      } else {
        name = "trendal-" + String(nextnumber("screenshot")).padStart(4, "0") + ".png";
      }
      ++trendal.encoding;
      encodepng(pixels, w, h, Array.from(palette), perx, pery, metre).then((blob) => download(name, blob))
        .finally(() => { --trendal.encoding; });
    }
    series(text, points) {
      if (this.gone) return;
      this.held = { text, points };
      keepseries(text, points);
      if (resultsbox.open) showresults();
    }
    progress(done, total) {
      if (this.gone) return;
      trendal.script = [done, total];
      const box = $("progressbox"), bar = $("progress");
      box.hidden = done >= total;
      bar.max = total;
      bar.value = done;
    }
    badkey(token, nearest) {
      if (this.gone) return;
      say(`The keys= parameter has a key that is not known: ${quoted(token)}` +
          (nearest ? ` (did you mean "${nearest}"?)` : "") +
          ". The names of the keys are under \"Key scripts for the address\".");
      showkeynames();
    }
    ended(status) {
      if (this.gone) return;
      trendal.state = "ended";
      trendal.status = status;
      $("progressbox").hidden = true;
      if (status === 0) say("The program has ended. Start again starts it once more, with your series.");
      else if (message.textContent === "") say("The program stopped.");
      again.hidden = false;
      again.focus();
    }
  }

  // ---- Starting the program.

  // The URL's parameters; a refused one is left out and said why. A refused
  // adapter, colour or key script stops the program before it starts, as the
  // option would; a refused series leaves it starting with no points.
  function readoptions() {
    const params = new URLSearchParams(location.search), said = { stop: [], series: "" };
    options = {};
    for (const name of ["adapter", "mono", "keys", "series"]) {
      if (!params.has(name)) continue;
      const value = params.get(name), chars = Array.from(value);
      const bad = chars.findIndex((c) => /[\u0000-\u001f\u007f-\u009f]/.test(c));
      let refusal = "";
      if (bad >= 0) {
        const code = chars[bad].codePointAt(0);
        const what = code === 0 ? "NUL" : "U+" + code.toString(16).toUpperCase().padStart(4, "0");
        refusal = `The ${name}= parameter holds a control character (${what}, character ${bad + 1}), which no key or name has.`;
      } else if (CHOICES[name] && !CHOICES[name].includes(value)) {
        refusal = `The ${name}= parameter is ${quoted(value)}; it can be ${CHOICES[name].join(", ").replace(/, (\w+)$/, " or $1")}.`;
      } else if (name === "keys" && value.length > KEYSMOST) {
        refusal = `The keys= parameter is ${count(value.length, "character", "characters")} long; ` +
                  `the page types scripts of up to ${count(KEYSMOST, "character", "characters")}.`;
      }
      if (refusal === "") options[name] = value;
      else if (name === "series") said.series = refusal;
      else said.stop.push(refusal);
    }
    return said;
  }

  async function fetchseries(address) {
    if (address.trim() === "") throw new Error("The series= parameter is empty; it names a series file of this site.");
    let url;
    try {
      url = new URL(address, location.href);
    } catch (e) {
      throw new Error(`The series= parameter ${quoted(address)} is not an address.`);
    }
    if (url.origin !== location.origin)
      throw new Error(`The series= parameter leads to another site (${url.origin}); the page reads series files of its own site only.`);
    let name = url.pathname.slice(url.pathname.lastIndexOf("/") + 1);
    try { name = decodeURIComponent(name); } catch (e) { /* the name as it stands */ }
    if (name === "") name = address;
    let response;
    try {
      response = await fetch(url, { credentials: "same-origin" });
    } catch (e) {
      throw new Error(`The series file ${name} could not be loaded: the site does not answer.`);
    }
    if (!response.ok) throw new Error(`The series file ${name} could not be loaded (${response.status} ${response.statusText}).`.replace(" )", ")"));
    if (/^text\/html/i.test(response.headers.get("Content-Type") || ""))
      throw new Error(`The series= parameter leads to a web page, not a series file (${name}).`);
    return { name, bytes: new Uint8Array(await response.arrayBuffer()) };
  }

  // Starts the program afresh: with series ({name, bytes}) or with no points.
  async function start(series, note) {
    if (current !== null) current.retire();
    const r = new run();
    current = r;
    ++trendal.starts;
    trendal.state = "running";
    trendal.status = null;
    trendal.firstwait = null;
    trendal.tones = [];
    trendal.keywords = [];
    trendal.script = null;
    again.hidden = true;
    $("progressbox").hidden = true;
    say(note || "");
    const args = ["--printer", "/print/job-1.png"];
    for (const name of ["adapter", "mono"]) if (options[name]) args.push("--" + name, options[name]);
    const script = firststart ? options.keys : undefined;  // typed once, at the first start
    firststart = false;
    if (series) args.push("--series", "/series/series.txt");
    try {
      await instance({
        arguments: args,
        page: r,
        print: (text) => console.log(text),
        printErr: (text) => {
          console.warn(text);
          if (!r.gone) say(text.replace(/^trendal: /, ""));
        },
        preRun: [(module) => {
          module.FS.mkdir("/print");
          module.FS.mkdir("/page");
          if (script) module.FS.writeFile("/page/keys", script);
          if (series) {
            module.FS.mkdir("/series");
            module.FS.writeFile("/series/series.txt", series.bytes);
          }
        }],
      });
    } catch (e) {
      if (r.gone) return;
      trendal.state = "ended";
      trendal.status = 1;
      say("The program could not be loaded (" + e.message + "). Start again tries once more.");
      again.hidden = false;
    }
  }

  // Starts with the series kept in the browser, if there is one.
  async function startkept(note) {
    const kept = keptseries();
    if (kept === null) return start(null, note);
    const bytes = new TextEncoder().encode(kept.text);
    const checked = await checkseries(bytes);
    if (checked.points === undefined) {
      keepseries("", 0);
      return start(null, "The series kept in this browser could not be read; the program started with no points.");
    }
    return start({ name: "kept", bytes }, note || `The series of your last visit (${count(checked.points, "point", "points")}) is back. Start empty starts without it.`);
  }

  async function boot() {
    const refused = readoptions();
    if (refused.stop.length > 0) {
      firststart = false;
      trendal.state = "ended";
      trendal.status = 2;
      say(refused.stop.join(" ") + " Start again starts the program without it.");
      again.hidden = false;
      return;
    }
    if (refused.series) return start(null, refused.series + " The program started with no points.");
    if (options.series === undefined) return startkept("");
    let note = "";
    try {
      const series = await fetchseries(options.series);
      const checked = await checkseries(series.bytes);
      if (checked.points !== undefined) return start(series, "");
      note = refusal(series.name, checked);
    } catch (e) {
      note = e.message;
    }
    return start(null, note + " The program started with no points.");
  }

  // A file opened or dropped: checked first, so that a refused one leaves
  // the running program as it is.
  async function openfile(file) {
    if (file.size > FILEMOST) {
      say(`The file ${file.name} was not opened: ${count(file.size, "byte", "bytes")} is more than a series file of 20 points needs. The program goes on as it was.`);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const checked = await checkseries(bytes);
    if (checked.points === undefined) {
      say(refusal(file.name, checked) + " The program goes on as it was.");
      return;
    }
    start({ name: file.name, bytes }, `Started with ${file.name} (${count(checked.points, "point", "points")}).`);
  }

  // ---- The series and its results as files and text.
  function currentseries() {
    return current !== null && current.held !== null && current.held.points > 0 ? current.held : null;
  }
  const NOPOINTS = "No points yet: E, then S and L (or D for the sample).";
  function saveseries() {
    const series = currentseries();
    if (series === null) return say(NOPOINTS);
    const name = `trendal-series-${nextnumber("series")}.txt`;
    download(name, new Blob([series.text], { type: "text/plain" }));
    say(`The series (${count(series.points, "point", "points")}) is saved as ${name}.`);
  }
  async function results(json) {
    const series = currentseries();
    return series === null ? null : fitresults(series.text, json);
  }
  async function showresults() {
    const text = await results(false);
    resultstext.textContent = text === null ? NOPOINTS : text;
    return text;
  }
  async function copyresults(json) {
    const text = await results(json);
    if (text === null) return say(NOPOINTS);
    if (!json) resultstext.textContent = text;
    resultsbox.open = true;
    try {
      await navigator.clipboard.writeText(text);
      say((json ? "The results as JSON are" : "The results are") + " copied.");
    } catch (e) {
      say("The browser did not let the page copy; the results are shown under \"Results as text\".");
    }
  }
  async function downloadresults(json) {
    const text = await results(json);
    if (text === null) return say(NOPOINTS);
    const name = `trendal-results-${nextnumber("results")}.${json ? "json" : "txt"}`;
    download(name, new Blob([text], { type: json ? "application/json" : "text/plain" }));
    say(`The results are saved as ${name}.`);
  }
  let keynamesshown = false;
  function showkeynames() {
    $("keyhelp").open = true;
    if (keynamesshown) return;
    keynamesshown = true;
    usetool((m) => m.ccall("pagekeynames", "string", [], [])).then((names) => { $("keynames").textContent = names; })
      .catch(() => { keynamesshown = false; });
  }

  // ---- Keys. While the screen (or nothing) has the focus every key the
  // program knows goes to it, Tab and Enter too; Ctrl-Up, which gives the
  // program nothing, takes the focus to the page's controls, and Esc there
  // brings it back.
  function oncontrol(target) {
    return target instanceof Element && target !== canvas &&
           target.closest("button, input, select, textarea, summary, a[href], pre[tabindex]") !== null;
  }
  function firstcontrol() {
    return Array.from(side.querySelectorAll("button, summary")).find((b) => b.offsetParent !== null);
  }
  function givekeys() { canvas.focus({ preventScroll: true }); }

  document.addEventListener("keydown", (e) => {
    if (oncontrol(e.target)) {
      if (e.code === "Escape" && !e.altKey && !e.ctrlKey && !e.shiftKey && !e.metaKey) {
        e.preventDefault();
        givekeys();
      }
      return;
    }
    if (e.code === "ArrowUp" && e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey && !document.fullscreenElement) {
      e.preventDefault();
      const control = firstcontrol();
      if (control) control.focus();
      return;
    }
    if (current === null || trendal.state === "ended") return;
    const usage = USAGE[e.code];
    if (usage === undefined || BROWSERKEYS.has(e.code)) return;
    if (e.altKey && (e.code === "Enter" || e.code === "NumpadEnter")) {  // full screen, as in the window
      e.preventDefault();
      if (!e.repeat) togglefullscreen();
      return;
    }
    e.preventDefault();
    wakeaudio();
    // The keypad says what NumLock does in the key it reports.
    let numlock = e.getModifierState("NumLock");
    if (/^Numpad[0-9]$|^NumpadDecimal$/.test(e.code)) numlock = /^[0-9.,]$/.test(e.key);
    const mods = (e.shiftKey ? SHIFT : 0) | (e.ctrlKey ? CTRL : 0) | (e.altKey ? ALT : 0) |
                 (numlock ? NUMLOCK : 0) | (e.getModifierState("CapsLock") ? CAPSLOCK : 0) |
                 (e.repeat ? REPEAT : 0);
    current.push({ kind: KEYDOWN, scancode: usage, mods });
  });
  document.addEventListener("keyup", (e) => {
    const usage = USAGE[e.code];
    if (current === null || usage === undefined) return;
    if (e.code === "AltLeft" || e.code === "AltRight") e.preventDefault();  // no menu bar focus
    current.push({ kind: KEYUP, scancode: usage, mods: 0 });
  });

  // The key pad: a tap types its key through the same queue as a key press.
  function padkey(token) {
    if (current === null || trendal.state === "ended") return;
    let code, mods = 0;
    if (PADKEYS[token]) [code, mods] = PADKEYS[token];
    else if (/^[a-z]$/.test(token)) code = "Key" + token.toUpperCase();
    else if (/^[0-9]$/.test(token)) code = "Digit" + token;
    else return;
    current.push({ kind: KEYDOWN, scancode: USAGE[code], mods });
    current.push({ kind: KEYUP, scancode: USAGE[code], mods: 0 });
  }
  pad.addEventListener("click", (e) => {
    const key = e.target instanceof Element ? e.target.closest("button[data-key]") : null;
    if (key === null) return;
    wakeaudio();
    padkey(key.dataset.key);
    if (e.detail > 0) givekeys();  // a tap or a click: the keys stay with the screen
  });
  // Shown on a device that is only touched, and wherever asked for.
  const touchonly = matchMedia("(hover: none) and (pointer: coarse)");
  function showpad() {
    const wanted = stored("trendal.pad");
    const on = wanted === null ? touchonly.matches : wanted === "on";
    pad.hidden = !on;
    $("padswitch").setAttribute("aria-pressed", String(on));
  }
  touchonly.addEventListener("change", showpad);
  $("padswitch").addEventListener("click", () => {
    store("trendal.pad", pad.hidden ? "on" : "off");
    showpad();
  });

  // ---- The picture: a whole multiple of the adapter's 4:3 picture that
  // fits, else the largest 4:3 size that does.
  const wide = matchMedia("(min-width: 700px) and (min-aspect-ratio: 1/1)");
  function layout() {
    const full = document.fullscreenElement === stage;
    const w = stage.clientWidth, h = full || wide.matches ? stage.clientHeight : window.innerHeight;
    const aw = canvas.width === 720 ? 720 : 640, ah = (aw * 3) / 4;
    const k = Math.floor(Math.min(w / aw, h / ah));
    const cw = k >= 1 ? k * aw : Math.min(w, (h * 4) / 3);
    canvas.style.width = cw + "px";
    canvas.style.height = (cw * 3) / 4 + "px";
  }
  window.addEventListener("resize", layout);
  wide.addEventListener("change", layout);
  if (typeof ResizeObserver === "function") new ResizeObserver(layout).observe(stage);  // full screen settling, say

  function togglefullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
      return;
    }
    if (!stage.requestFullscreen) {
      say("This browser shows no full screen here.");
      return;
    }
    stage.requestFullscreen().then(() => {
      // Esc stays the program's key; held down, it leaves full screen.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
      givekeys();
    }).catch(() => say("The browser did not let the page go full screen."));
  }
  document.addEventListener("fullscreenchange", () => {
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    layout();
  });

  // ---- The page's buttons.
  function button(id, action) {
    $(id).addEventListener("click", (e) => {
      wakeaudio();
      if (e.detail > 0) givekeys();  // clicked or tapped: the keys go back to the screen
      action();
    });
  }
  button("again", () => startkept(""));
  button("open", () => $("file").click());
  button("save", saveseries);
  button("empty", () => {
    keepseries("", 0);
    start(null, "Started with no points.");
  });
  button("shot", () => { if (current !== null) current.push({ kind: SCREENSHOT, scancode: 0, mods: 0 }); });
  button("full", togglefullscreen);
  button("copy", () => copyresults(false));
  button("copyjson", () => copyresults(true));
  button("download", () => downloadresults(false));
  button("downloadjson", () => downloadresults(true));
  resultsbox.addEventListener("toggle", () => { if (resultsbox.open) showresults(); });
  $("keyhelp").addEventListener("toggle", () => { if ($("keyhelp").open) showkeynames(); });
  $("keysmost").textContent = KEYSMOST.toLocaleString("en");

  const picker = $("file");
  picker.addEventListener("change", () => {
    if (picker.files.length > 0) openfile(picker.files[0]);
    picker.value = "";
  });
  document.addEventListener("dragover", (e) => {
    e.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    document.body.classList.remove("dragging");
    if (e.dataTransfer.files.length > 0) openfile(e.dataTransfer.files[0]);
  });
  canvas.addEventListener("pointerdown", () => {
    wakeaudio();
    givekeys();
  });

  // Offline and installable: the service worker keeps the site's files.
  if ("serviceWorker" in navigator && window.isSecureContext)
    window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));

  trendal.start = start;
  showpad();
  layout();
  givekeys();
  wasmmodule();
  boot();
})();
