// The page's side of the browser edition: starts the program (trendal.js,
// built from the same sources as the native program with host/web.cpp
// as its front end), feeds it the page's key events, shows its screen on the
// canvas, sounds its beep and offers its PNG files as downloads.
//
// URL parameters stand for the options: adapter=vga|ega|herc,
// mono=white|green|amber, keys=SCRIPT (the --keys syntax), series=URL (a
// series file relative to the page, loaded as --series loads one).
//
// For tests and scripts, window.trendal.state is "waiting" while the program
// waits for a key with none pending, "running" while it works and "ended"
// after it ends; window.trendal.downloads lists the files offered so far,
// trendal.keywords the BIOS key words typed on the page, trendal.tones the
// beeps ([Hz, ms]).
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
  const BEEPLEVEL = 0.08;
  const PRINTDIR = "/print/";  // pages of the emulated printer are written here

  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const message = document.getElementById("message");
  const again = document.getElementById("again");
  const params = new URLSearchParams(location.search);

  const trendal = { state: "running", downloads: [], tones: [], keywords: [], encoding: 0, firstwait: null, waits: 0, starts: 0 };
  window.trendal = trendal;
  let current = null;  // the page object of the program that runs now
  let audio = null;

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

  // ---- Web Audio: the speaker's square tone.
  function wakeaudio() {
    if (audio === null && typeof AudioContext === "function") {
      try { audio = new AudioContext(); } catch (e) { audio = undefined; }
    }
    if (audio && audio.state === "suspended") audio.resume();
  }

  function say(text) { message.textContent = text; }

  // One run of the program: what its front end calls (Module.page).
  class page {
    constructor() {
      this.events = [];
      this.waiter = null;
      this.frequency = 0;
      this.pages = 0;
      this.gone = false;  // replaced by a newer run: it sleeps for good at its next wait
    }
    push(event) {
      this.events.push(event);
      if (this.waiter !== null) {
        const wake = this.waiter;
        this.waiter = null;
        trendal.state = "running";
        wake();
      }
    }
    waitevent() {
      if (this.events.length > 0) return Promise.resolve();
      if (this.gone) return new Promise(() => {});  // an old run sleeps for good
      if (trendal.firstwait === null) trendal.firstwait = performance.now();
      trendal.state = "waiting";
      ++trendal.waits;
      return new Promise((resolve) => { this.waiter = resolve; });
    }
    yieldnow() {
      if (this.gone) return new Promise(() => {});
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
      }
      context.putImageData(new ImageData(new Uint8ClampedArray(rgba), w, h), 0, 0);
    }
    tone(hz) { this.frequency = hz; }
    keyword(word) { if (!this.gone) trendal.keywords.push(word); }
    pause(ms) {
      if (this.frequency > 0) trendal.tones.push([this.frequency, ms]);
      if (this.frequency > 0 && audio && audio.state === "running") {
        const osc = audio.createOscillator(), gain = audio.createGain();
        osc.type = "square";
        osc.frequency.value = this.frequency;
        gain.gain.value = BEEPLEVEL;
        osc.connect(gain).connect(audio.destination);
        const t = audio.currentTime;
        osc.start(t);
        osc.stop(t + ms / 1000);
      }
      if (this.gone) return new Promise(() => {});
      return new Promise((resolve) => setTimeout(resolve, ms));
    }
    offer(path, pixels, w, h, palette, perx, pery, metre) {
      if (this.gone) return;
      const name = path.startsWith(PRINTDIR) ? "trendal-page-" + ++this.pages + ".png"
                                             : path.slice(path.lastIndexOf("/") + 1);
      ++trendal.encoding;
      encodepng(pixels, w, h, Array.from(palette), perx, pery, metre).then(async (blob) => {
        trendal.downloads.push({ name, bytes: new Uint8Array(await blob.arrayBuffer()) });
        const link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      }).finally(() => { --trendal.encoding; });
    }
    ended(status) {
      if (this.gone) return;
      trendal.state = "ended";
      trendal.status = status;
      if (status === 0) say("The program has ended.");
      again.hidden = false;
      again.focus();
    }
  }

  // A file name that is safe as a path of the program's own file system.
  function basename(name) {
    const base = name.replace(/[?#].*$/, "").split("/").pop().replace(/[^A-Za-z0-9._-]/g, "_");
    return base === "" || base.startsWith(".") ? "series.txt" : base;
  }

  async function fetchseries(address) {
    const url = new URL(address, location.href);
    if (url.origin !== location.origin) throw new Error("the series file must come from this site: " + address);
    const response = await fetch(url, { credentials: "same-origin" });
    if (!response.ok) throw new Error("cannot load the series file " + address + " (" + response.status + ")");
    return { name: basename(url.pathname), bytes: new Uint8Array(await response.arrayBuffer()) };
  }

  // Starts the program; series is {name, bytes} or null for the URL's own.
  async function start(series) {
    if (current !== null) current.gone = true;
    const run = new page();
    current = run;
    ++trendal.starts;
    trendal.state = "running";
    trendal.firstwait = null;
    trendal.tones = [];
    trendal.keywords = [];
    again.hidden = true;
    say("");
    const args = ["--printer", PRINTDIR + "trendal-page.png"];
    for (const name of ["adapter", "mono", "keys"])
      if (params.has(name)) args.push("--" + name, params.get(name));
    try {
      if (series === null && params.get("series")) series = await fetchseries(params.get("series"));
    } catch (e) {
      say(e.message);
      series = null;
    }
    if (series) args.push("--series", "/series/" + series.name);
    const errors = [];
    await createtrendal({
      arguments: args,
      page: run,
      print: (text) => console.log(text),
      printErr: (text) => {
        console.warn(text);
        errors.push(text);
        if (!run.gone) say(errors.join(" "));
      },
      preRun: [(module) => {
        module.FS.mkdir("/print");
        if (series) {
          module.FS.mkdir("/series");
          module.FS.writeFile("/series/" + series.name, series.bytes);
        }
      }],
    });
  }

  function readfile(file) {
    file.arrayBuffer().then((buffer) => start({ name: basename(file.name), bytes: new Uint8Array(buffer) }));
  }

  document.addEventListener("keydown", (e) => {
    if (e.target instanceof HTMLInputElement || current === null || trendal.state === "ended") return;
    const usage = USAGE[e.code];
    if (usage === undefined || BROWSERKEYS.has(e.code)) return;
    if (e.altKey && (e.code === "Enter" || e.code === "NumpadEnter")) {  // full screen, as in the window
      e.preventDefault();
      if (!e.repeat) {
        if (document.fullscreenElement) document.exitFullscreen();
        else canvas.requestFullscreen();
      }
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

  document.getElementById("shot").addEventListener("click", (e) => {
    e.currentTarget.blur();
    if (current !== null) current.push({ kind: SCREENSHOT, scancode: 0, mods: 0 });
  });
  const picker = document.getElementById("file");
  document.getElementById("open").addEventListener("click", (e) => {
    e.currentTarget.blur();
    picker.click();
  });
  picker.addEventListener("change", () => {
    if (picker.files.length > 0) readfile(picker.files[0]);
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
    if (e.dataTransfer.files.length > 0) readfile(e.dataTransfer.files[0]);
  });
  again.addEventListener("click", () => start(null));

  trendal.start = start;
  start(null);
})();
