// Browser tests of the web page: headless Chromium (Debian's, found on PATH)
// driven through the DevTools protocol. Every screen the page shows must be
// the screen the native program draws for the same keys, pixel for pixel,
// whether the keys come in the URL, as real key presses or as taps on the
// key pad of a phone; a series= file must fit as --series does; a printed
// page must be the native page; a saved series and the results as text must
// be what the native program reads and writes. Then the page as a web
// application: the picture's size, full screen, the series kept over a
// reload, a refused file, the page's own controls by keyboard, messages in
// the page's words, download names, a long key script, the service worker
// (a visit with the server stopped), the Content-Security-Policy and what
// assistive technology finds. phone.mjs has the page on a phone (full
// screen with the pad, the first steps, the layout's shift, a large file),
// access.mjs the page for everyone (said aloud, a link to the series, the
// light scheme and axe-core, text from outside, one download, the offline
// words), recent.mjs what the page keeps.
//
//   node test.mjs SITE_DIR NATIVE_TRENDAL SOURCE_DIR [--figures] [--shots DIR]
//
// --shots DIR writes screenshots of the page (phone upright and on its side,
// full screen, the light scheme) into DIR, to look at.
// The page's weight and its requests (none outside its origin, the service
// worker's included) are checked; with --figures it also measures, and
// prints without judging, the time to its first key wait and the main
// thread's load while it waits.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";
import { accesstests } from "./access.mjs";
import { phonetests } from "./phone.mjs";
import { recenttests } from "./recent.mjs";

const argv = process.argv.slice(2);
const figuresasked = argv.includes("--figures");
const shotsat = argv.indexOf("--shots");
const shots = shotsat >= 0 ? path.resolve(argv.splice(shotsat, 2)[1]) : null;
if (shots) fs.mkdirSync(shots, { recursive: true });
// The native program speaks Polish whatever the machine's locale (it reads
// LC_ALL, LC_MESSAGES and LANG), as the pages the tests open do (their
// browser's language is Polish, below) unless lang= or a test says otherwise.
for (const name of ["LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"]) delete process.env[name];
const [site, native, source] = argv.filter((a) => a !== "--figures").map((p) => path.resolve(p));
const fixtures = path.join(source, "tests", "data");
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "trendal-web-"));

// ---- PNG files: a small decoder for the 8-bit grey and indexed files both
// builds write (px: one byte a pixel), and for the browser's own screenshots
// of the page, 8-bit RGB or RGBA (rgb: 0xRRGGBB a pixel).
function decodepng(bytes) {
  const b = Buffer.from(bytes);
  let at = 8, w = 0, h = 0, type = 0, palette = [], phys = null;
  const idat = [];
  while (at < b.length) {
    const len = b.readUInt32BE(at), kind = b.toString("latin1", at + 4, at + 8), data = b.subarray(at + 8, at + 8 + len);
    if (kind === "IHDR") {
      w = data.readUInt32BE(0);
      h = data.readUInt32BE(4);
      if (data[8] !== 8) throw new Error("bit depth " + data[8]);
      type = data[9];
    } else if (kind === "PLTE") {
      for (let i = 0; i < len; i += 3) palette.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    } else if (kind === "pHYs") {
      phys = [data.readUInt32BE(0), data.readUInt32BE(4), data[8]];
    } else if (kind === "IDAT") idat.push(data);
    at += 12 + len;
  }
  const bpp = { 0: 1, 3: 1, 2: 3, 6: 4 }[type];
  if (bpp === undefined) throw new Error("colour type " + type);
  const stride = w * bpp, raw = zlib.inflateSync(Buffer.concat(idat)), out = new Uint8Array(stride * h);
  for (let y = 0; y < h; ++y) {
    const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? out[y * stride + x - bpp] : 0, up = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? out[(y - 1) * stride + x - bpp] : 0;
      let p = row[x];
      if (f === 1) p += a;
      else if (f === 2) p += up;
      else if (f === 3) p += (a + up) >> 1;
      else if (f === 4) {
        const q = a + up - c, pa = Math.abs(q - a), pb = Math.abs(q - up), pc = Math.abs(q - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      out[y * stride + x] = p & 255;
    }
  }
  if (bpp === 1) return { w, h, type, palette, phys, px: out };
  const rgb = new Uint32Array(w * h);
  for (let i = 0; i < w * h; ++i) rgb[i] = (out[i * bpp] << 16) | (out[i * bpp + 1] << 8) | out[i * bpp + 2];
  return { w, h, type, phys, rgb };
}

function nativeshot(adapter, keys, more = []) {
  const file = path.join(scratch, "native.png");
  execFileSync(native, ["--headless", "--adapter", adapter, "--keys", keys, "--screenshot", file, ...more],
               { cwd: scratch });
  return decodepng(fs.readFileSync(file));
}

// ---- The site and the fixtures, served from one origin.
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".txt": "text/plain",
                ".css": "text/css", ".json": "application/json", ".svg": "image/svg+xml" };
const served = [];  // paths the server was asked for
const sent = [];    // what it answered with a body: {url, bytes}
// Long key scripts make long addresses: the server takes request lines of some megabytes.
const server = http.createServer({ maxHeaderSize: 4 << 20 }, (req, res) => {
  served.push(req.url);
  const url = new URL(req.url, "http://localhost");
  let file = url.pathname === "/" ? "/index.html" : decodeURIComponent(url.pathname);
  let root = site;
  for (const [prefix, dir] of [["/fixtures/", fixtures], ["/scratch/", scratch]])
    if (file.startsWith(prefix)) {
      root = dir;
      file = file.slice(prefix.length - 1);
    }
  const full = path.join(root, path.normalize(file));
  if (!full.startsWith(root) || !fs.existsSync(full) || !fs.statSync(full).isFile()) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { "Content-Type": TYPES[path.extname(full)] || "application/octet-stream" });
  sent.push({ url: url.pathname, bytes: fs.statSync(full).size });
  fs.createReadStream(full).pipe(res);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const port = server.address().port;
const origin = "http://127.0.0.1:" + port;
async function stopserver() {
  await new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
}
async function startserver() {
  await new Promise((resolve) => server.listen(port, "127.0.0.1", resolve));
}

// trendal.test is this machine too, reached as a site without HTTPS (no secure context).
const INSECURE = "trendal.test";
const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--mute-audio", "--disable-dev-shm-usage",
              `--host-resolver-rules=MAP ${INSECURE} 127.0.0.1`];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const DESKTOP = { width: 1280, height: 800 };
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "chromium-not-found",
  headless: true,
  defaultViewport: DESKTOP,
  userDataDir: fs.mkdtempSync(path.join(scratch, "profile-")),
  args,
});
const page = await browser.newPage();
const cdp = await page.createCDPSession();
const requests = [];
page.on("request", (r) => requests.push(r.url()));
page.on("pageerror", (e) => console.log("page error: " + e.message));
// The service worker's own requests (what it fetches into its cache).
browser.on("targetcreated", async (target) => {
  if (target.type() !== "service_worker") return;
  const session = await target.createCDPSession();
  session.on("Network.requestWillBeSent", (e) => requests.push(e.request.url));
  await session.send("Network.enable");
});
// Every message the page shows, and every breach of its Content-Security-Policy.
const messages = [], violations = [];
page.on("console", (m) => {
  const text = m.text();
  if (text.startsWith("trendal message: ")) messages.push(text.slice(17));
  if (text.startsWith("trendal csp: ")) violations.push(text.slice(13));
});
await page.evaluateOnNewDocument(() => {
  document.addEventListener("securitypolicyviolation", (e) => console.log(`trendal csp: ${e.violatedDirective} ${e.blockedURI}`));
  document.addEventListener("DOMContentLoaded", () => {
    const m = document.getElementById("message");
    if (m) new MutationObserver(() => { if (m.textContent) console.log("trendal message: " + m.textContent); })
      .observe(m, { childList: true, characterData: true, subtree: true });
  });
});
// The browser's language, which chooses the program's when the address has
// no lang=: Polish, as the native program's locale.
async function speak(tab, language) {
  await tab.evaluateOnNewDocument((l) => {
    Object.defineProperty(navigator, "language", { get: () => l });
    Object.defineProperty(navigator, "languages", { get: () => [l] });
  }, language);
}
await speak(page, "pl-PL");
const downloadnames = [];  // every file the page offered, over the whole run

let failures = 0, checks = 0;
function check(ok, what) {
  ++checks;
  if (!ok) {
    ++failures;
    console.log("FAIL " + what);
  }
}

// Forgets the series a test before kept: the browser's, the tab's and the Recent series.
async function forgetseries(p = page) {
  if (!p.url().startsWith(origin)) return;
  await p.evaluate(() => {
    for (const key of ["trendal.series", "trendal.history"]) localStorage.removeItem(key);
    sessionStorage.removeItem("trendal.tab");
  });
}
// Opens the page with a query; the series a test before kept is forgotten first.
async function open(query, { keep = false } = {}) {
  if (!keep) await forgetseries();
  await collectdownloads();
  await page.goto(origin + "/?" + query);
  await settle();
}
// The names of the files offered on the page so far, before it is left.
async function collectdownloads() {
  if (!page.url().startsWith(origin)) return;
  const names = await page.evaluate(() => (window.trendal ? trendal.downloads.map((d) => d.name) : []));
  downloadnames.push(...names);
}
async function message(p = page) {
  return p.evaluate(() => document.getElementById("message").textContent);
}
// Until the program waits for a key (or has ended) and the page has encoded its files.
async function settle(p = page) {
  await p.waitForFunction(() => window.trendal && (trendal.state === "waiting" || trendal.state === "ended") &&
                                   trendal.encoding === 0 && trendal.telling === 0, { timeout: 60000, polling: 20 });
}

async function canvaspixels(p = page) {
  return p.evaluate(() => {
    const c = document.getElementById("screen");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    return { w: c.width, h: c.height, rgba: Array.from(d) };
  });
}

async function webshot() {
  const before = await page.evaluate(() => trendal.downloads.length);
  await page.click("#shot");
  await page.waitForFunction((n) => trendal.downloads.length > n && trendal.encoding === 0, { timeout: 20000 }, before);
  const file = await page.evaluate((n) => ({ name: trendal.downloads[n].name, bytes: Array.from(trendal.downloads[n].bytes) }), before);
  return decodepng(file.bytes);
}

// The canvas against the native screenshot: the native palette's colour of
// every pixel, colour 0 shown as one colour of that palette (the background).
function comparecanvas(c, n, what) {
  if (c.w !== n.w || c.h !== n.h) return check(false, `${what}: canvas ${c.w}x${c.h}, native ${n.w}x${n.h}`);
  let wrong = 0, first = "", background = -1;
  for (let i = 0; i < n.px.length; ++i) {
    const rgb = (c.rgba[4 * i] << 16) | (c.rgba[4 * i + 1] << 8) | c.rgba[4 * i + 2];
    let want = n.palette[n.px[i]];
    if (n.px[i] === 0 && n.palette.length === 16) {
      if (background < 0) background = rgb;
      want = background;
    }
    if (rgb !== want && wrong++ === 0) first = ` first at ${i % n.w},${Math.floor(i / n.w)}: ${rgb.toString(16)} for ${want.toString(16)}`;
  }
  check(wrong === 0, `${what}: ${wrong} canvas pixels differ${first}`);
  if (background >= 0) check(n.palette.includes(background), `${what}: background ${background.toString(16)} not a palette colour`);
}

function compareshot(s, n, what) {
  check(s.w === n.w && s.h === n.h && s.type === 3, `${what}: screenshot ${s.w}x${s.h} type ${s.type}`);
  check(JSON.stringify(s.palette) === JSON.stringify(n.palette), `${what}: screenshot palette`);
  check(JSON.stringify(s.phys) === JSON.stringify(n.phys), `${what}: screenshot pHYs ${s.phys} for ${n.phys}`);
  let wrong = 0;
  for (let i = 0; i < n.px.length && s.px.length === n.px.length; ++i) if (s.px[i] !== n.px[i]) ++wrong;
  check(wrong === 0 && s.px.length === n.px.length, `${what}: ${wrong} screenshot pixels differ`);
}

// A key-script token as a key pressed on a US keyboard: modifiers and KeyboardEvent.code.
const NAMED = { Esc: "Escape", Enter: "Enter", Tab: "Tab", Backspace: "Backspace", Space: "Space", Up: "ArrowUp",
                Down: "ArrowDown", Left: "ArrowLeft", Right: "ArrowRight", Home: "Home", End: "End",
                PgUp: "PageUp", PgDn: "PageDown", Ins: "Insert", Del: "Delete", "KP.": "NumpadDecimal" };
const SYMBOLS = { ".": "Period", ",": "Comma", "-": "Minus", "=": "Equal", "/": "Slash", ";": "Semicolon",
                  "'": "Quote", "[": "BracketLeft", "]": "BracketRight", "\\": "Backslash", "`": "Backquote" };
function keyof(token) {
  const mods = [];
  let name = token;
  for (;;) {
    const m = /^(Shift|Ctrl|Alt)-(.+)$/.exec(name);
    if (!m) break;
    mods.push(m[1] === "Ctrl" ? "Control" : m[1]);
    name = m[2];
  }
  let code;
  if (NAMED[name]) code = NAMED[name];
  else if (/^F([1-9]|10)$/.test(name)) code = name;
  else if (/^KP[0-9]$/.test(name)) code = "Numpad" + name.slice(2);
  else if (/^[a-z]$/.test(name)) code = "Key" + name.toUpperCase();
  else if (/^[A-Z]$/.test(name)) {
    code = "Key" + name;
    if (mods.length === 0) mods.push("Shift");
  } else if (/^[0-9]$/.test(name)) code = "Digit" + name;
  else if (SYMBOLS[name]) code = SYMBOLS[name];
  else throw new Error("no key for the token " + token);
  return { mods, code };
}

async function presskeys(keys, p = page) {
  for (const token of keys.split(/\s+/).filter((t) => t !== "")) {
    const { mods, code } = keyof(token);
    const waits = await p.evaluate(() => trendal.waits);
    if (/^Numpad/.test(code)) {
      // The keypad with NumLock on, as the KP tokens mean: the browser is
      // told the key the keypad gives, which is how the page reads NumLock.
      const key = code === "NumpadDecimal" ? "." : code.slice(6);
      const event = { code, key, location: 3, windowsVirtualKeyCode: code === "NumpadDecimal" ? 110 : 96 + Number(key) };
      const session = p === page ? cdp : await p.createCDPSession();
      await session.send("Input.dispatchKeyEvent", { type: "keyDown", text: key, ...event });
      await session.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
    } else {
      for (const m of mods) await p.keyboard.down(m);
      await p.keyboard.press(code);
      for (const m of mods.reverse()) await p.keyboard.up(m);
    }
    await p.waitForFunction((n) => (trendal.waits > n && trendal.state === "waiting") || trendal.state === "ended",
                            { timeout: 30000, polling: 10 }, waits);
  }
  await settle(p);
}

// clang-format off
const SCREENS = [
  { name: "start screen",       keys: "" },
  { name: "fitting run",        keys: "e s d Esc o" },
  { name: "help window paged",  keys: "Alt-H PgDn KP3 F1" },
  { name: "About box",          keys: "A" },
  { name: "quit confirmation",  keys: "Esc" },
  { name: "series editor",      keys: "e s" },
  { name: "cell editor",        keys: "e s l 3 Tab 1 . 5 Left" },
  { name: "cell editor moved",  keys: "e s l 3 Tab 7 Enter 2 Shift-Tab Up Down Home End Ctrl-Right Del Ins Backspace Right" },
];
const ADAPTERS = ["vga", "ega", "herc"];

for (const adapter of ADAPTERS) {
  for (const s of SCREENS) {
    const n = nativeshot(adapter, s.keys);
    const what = `${adapter}, ${s.name} (${s.keys || "no keys"})`;
    await open(`adapter=${adapter}&keys=${encodeURIComponent(s.keys)}`);
    comparecanvas(await canvaspixels(), n, what + " by keys=");
    compareshot(await webshot(), n, what + " by keys=");
    await open(`adapter=${adapter}`);
    await presskeys(s.keys);
    comparecanvas(await canvaspixels(), n, what + " by key presses");
  }
}

// Hercules in amber: the canvas in the mono colour, the screenshot's palette too.
{
  const n = nativeshot("herc", "A", ["--mono", "amber"]);
  await open("adapter=herc&mono=amber&keys=A");
  comparecanvas(await canvaspixels(), n, "herc amber About box");
  compareshot(await webshot(), n, "herc amber About box");
  // Ctrl-F5 takes the screenshot too, as in the window, and the program never sees it
  await presskeys("Ctrl-F5");
  const files = await page.evaluate(() => trendal.downloads.map((d) => ({ name: d.name, bytes: Array.from(d.bytes) })));
  // numbered on from the screenshots of the tests before, one after the other
  const numbers = files.map((f) => /^trendal-(\d{4})\.png$/.exec(f.name)).map((m) => (m ? Number(m[1]) : NaN));
  check(files.length === 2 && numbers[0] > 1 && numbers[1] === numbers[0] + 1,
        "screenshot names " + files.map((f) => f.name).join(" "));
  if (files.length === 2) compareshot(decodepng(files[1].bytes), n, "herc amber About box by Ctrl-F5");
  check((await page.evaluate(() => trendal.keywords.length)) === 0, "Ctrl-F5 reaches the program");
}

// A series file named in the URL fits as --series does; '+' separates tokens.
for (const adapter of ADAPTERS) {
  const n = nativeshot(adapter, "e o", ["--series", path.join(fixtures, "sample.txt")]);
  await open(`adapter=${adapter}&series=fixtures/sample.txt&keys=e+o`);
  comparecanvas(await canvaspixels(), n, `${adapter}, series= fitting run`);
}

// Keys pressed on the page give the BIOS key words of a PC keyboard. The
// help window takes them all but Esc, which comes last.
{
  // clang-format off
  const WORDS = [
    ["e", 0x1265], ["E", 0x1245], ["A", 0x1E41], ["5", 0x0635], [".", 0x342E], [",", 0x332C],
    ["Space", 0x3920], ["Enter", 0x1C0D], ["Tab", 0x0F09], ["Shift-Tab", 0x0F00], ["Backspace", 0x0E08],
    ["Ctrl-Backspace", 0x0E7F], ["F1", 0x3B00], ["F10", 0x4400], ["Shift-F1", 0x5400], ["Alt-F7", 0x6E00],
    ["Alt-H", 0x2300], ["Alt-X", 0x2D00], ["Ctrl-H", 0x2308], ["Ctrl-A", 0x1E01], ["Ctrl-Left", 0x7300],
    ["Ctrl-Right", 0x7400], ["Up", 0x4800], ["Down", 0x5000], ["Left", 0x4B00], ["Right", 0x4D00],
    ["Home", 0x4700], ["End", 0x4F00], ["PgUp", 0x4900], ["PgDn", 0x5100], ["Ins", 0x5200], ["Del", 0x5300],
    ["KP7", 0x4737], ["KP.", 0x532E], ["Esc", 0x011B],
  ];
  await open("keys=H");
  await presskeys(WORDS.map((w) => w[0]).join(" "));
  const got = await page.evaluate(() => trendal.keywords);
  WORDS.forEach(([token, word], i) =>
    check(got[i] === word, `key ${token}: ${got[i] === undefined ? "nothing" : "0x" + got[i].toString(16)} for 0x${word.toString(16)}`));
  check(got.length === WORDS.length, `${got.length} key words for ${WORDS.length} keys`);
}

// Alt with the keypad digits types a character code, queued when Alt is let
// go: Alt 6 5 is "A", the About box.
{
  await open("");
  await page.keyboard.down("Alt");
  for (const d of ["6", "5"]) {
    const event = { code: "Numpad" + d, key: d, location: 3, windowsVirtualKeyCode: 96 + Number(d), modifiers: 1 };
    await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", ...event });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
  }
  const waits = await page.evaluate(() => trendal.waits);
  await page.keyboard.up("Alt");
  await page.waitForFunction((n) => trendal.waits > n && trendal.state === "waiting", { timeout: 20000 }, waits);
  comparecanvas(await canvaspixels(), nativeshot("vga", "0x0041"), "vga, Alt 6 5 on the keypad");
}

// Refused keys in a field beep: a 1000 Hz tone for 10 ms each, and the
// program goes on when the tone's time has passed.
{
  const keys = "e s l 3 Tab Home End Del Ins 4";
  await open("keys=" + encodeURIComponent(keys));
  const tones = await page.evaluate(() => trendal.tones);
  check(JSON.stringify(tones) === JSON.stringify([[1000, 10], [1000, 10], [1000, 10], [1000, 10]]),
        "beeps " + JSON.stringify(tones));
  comparecanvas(await canvaspixels(), nativeshot("vga", keys), "vga, field after beeps");
}

// What the page refuses is said in the page's words: the parameter or the
// file by its own name, never an option, an internal path or a man page. A
// refused key, adapter or control character stops the program before it
// starts, as the native program refuses the same option (its suggestion for
// an unknown key is the page's too); a series file that cannot be read
// leaves the program starting with no points, and says why in the words the
// native program uses for the same file.
{
  fs.writeFileSync(path.join(scratch, "bad.txt"), "1 2\nx 3\n");
  const nativesays = (args) => {
    try {
      execFileSync(native, ["--headless", ...args], { stdio: "pipe" });
    } catch (e) {
      return e.stderr.toString().trim().split("\n")[0];
    }
    return "";
  };
  const badsaid = nativesays(["--series", path.join(scratch, "bad.txt")]);
  const foosaid = /\(did you mean "[^"]+"\?\)/.exec(nativesays(["--keys", "e Foo"]));
  check(foosaid !== null, "the native program suggests a key for Foo");
  // clang-format off
  const rows = [
    { name: "refused series file", query: "series=scratch/bad.txt", state: "waiting", words: ["bad.txt", "line 2", badsaid.slice(badsaid.indexOf(":2: ") + 4), "no points"] },
    { name: "blank series",        query: "series=%20",             state: "waiting", words: ["series= parameter is empty"] },
    { name: "missing series",      query: "series=fixtures/nothing.txt", state: "waiting", words: ["nothing.txt", "could not be loaded", "404"] },
    { name: "series a web page",   query: "series=./",              state: "waiting", words: ["web page"] },
    { name: "unknown key token",   query: "keys=e+Foo",             state: "ended",   words: ["keys= parameter", "\"Foo\"", foosaid ? foosaid[0] : "?"] },
    { name: "unknown adapter",     query: "adapter=cga",            state: "ended",   words: ["adapter= parameter", "\"cga\"", "vga, ega or herc"] },
    { name: "NUL in keys",         query: "keys=a%00b",             state: "ended",   words: ["keys= parameter", "control character (NUL, character 2)"] },
    { name: "bell in adapter",     query: "adapter=v%07ga",         state: "ended",   words: ["adapter= parameter", "U+0007"] },
    { name: "escape in series",    query: "series=a%1Bb",           state: "waiting", words: ["series= parameter", "U+001B"] },
  ];
  // clang-format on
  for (const r of rows) {
    await open(r.query);
    const shown = await page.evaluate(() => [trendal.state, trendal.status, trendal.keywords.length, document.getElementById("message").textContent]);
    const wanted = r.state === "ended" ? ["ended", 2] : ["waiting", null];
    check(shown[0] === wanted[0] && shown[1] === wanted[1] && shown[2] === 0 && r.words.every((w) => w.length > 2 && shown[3].includes(w)),
          `${r.name}: ${JSON.stringify(shown)}, wanted ${JSON.stringify(wanted)} and ${JSON.stringify(r.words)}`);
    if (r.state === "waiting") comparecanvas(await canvaspixels(), nativeshot("vga", ""), `${r.name}: the program started with no points`);
  }
  // Start again after a refused key script starts the program without it.
  await open("keys=a%00b");
  await page.click("#again");
  await settle();
  check(await page.evaluate(() => trendal.state === "waiting" && trendal.status === null), "started again after a refused script");
}

// Random series of up to 20 points with many digits: the fits' digits and
// curves in the page (the software extended type) equal the native ones.
{
  let seed = 12345;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  for (let k = 0; k < 6; ++k) {
    const n = 6 + Math.floor(random() * 15), lines = [];
    for (let i = 0; i < n; ++i) lines.push(`${(random() * 10).toFixed(5)} ${(random() * 10).toFixed(6)}`);
    const file = path.join(scratch, `random${k}.txt`);
    fs.writeFileSync(file, lines.join("\n") + "\n");
    const adapter = ADAPTERS[k % 3];
    await open(`adapter=${adapter}&series=scratch/random${k}.txt&keys=e+o`);
    comparecanvas(await canvaspixels(), nativeshot(adapter, "e o", ["--series", file]), `${adapter}, random series ${k} (${n} points)`);
  }
}

// A series file opened on the page starts the program again with it.
{
  await open("adapter=ega");
  const input = await page.$("#file");
  await input.uploadFile(path.join(fixtures, "sample.txt"));
  await page.waitForFunction(() => trendal.starts === 2, { timeout: 20000 });
  await settle();
  await presskeys("e o");
  const fitted = nativeshot("ega", "e o", ["--series", path.join(fixtures, "sample.txt")]);
  comparecanvas(await canvaspixels(), fitted, "ega, opened series file fitting run");
  // and a file dropped onto the page does the same
  await page.evaluate((text) => {
    const files = new DataTransfer();
    files.items.add(new File([text], "dropped.txt", { type: "text/plain" }));
    document.getElementById("screen").dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
  }, fs.readFileSync(path.join(fixtures, "sample.txt"), "utf8"));
  await page.waitForFunction(() => trendal.starts === 3, { timeout: 20000 });
  await settle();
  await presskeys("e o");
  comparecanvas(await canvaspixels(), fitted, "ega, dropped series file fitting run");
}

// The quit answered yes ends the program; the page says so and starts
// again, without typing the keys= script again and with its exit status
// forgotten.
{
  await open("keys=Esc+t");
  check(await page.evaluate(() => trendal.state === "ended" && trendal.status === 0), "Esc t ends the run");
  check(await page.evaluate(() => !document.getElementById("again").hidden), "the page offers to start again");
  await page.click("#again");
  await settle();
  const after = await page.evaluate(() => [trendal.state, trendal.status, trendal.keywords.length]);
  check(JSON.stringify(after) === JSON.stringify(["waiting", null, 0]), "started again: " + JSON.stringify(after));
  comparecanvas(await canvaspixels(), nativeshot("vga", ""), "started again");
  // a file opened later starts with that file, not with the script's sample
  await open("keys=e+s+d+Esc+Esc");
  await (await page.$("#file")).uploadFile(path.join(scratch, "random0.txt"));
  await page.waitForFunction(() => trendal.starts === 2, { timeout: 20000 });
  await settle();
  comparecanvas(await canvaspixels(), nativeshot("vga", "", ["--series", path.join(scratch, "random0.txt")]),
                "opened file after a keys= script");
}

// The printed page: the A4 job of the sample series, as the native .png
// page. Every job's sheets are named by the job and the sheet, the jobs
// numbered on over the runs of the page: a job typed ahead, one typed on the
// page, and one after the program started again.
{
  const printed = path.join(scratch, "page.png");
  execFileSync(native, ["--headless", "--series", path.join(fixtures, "sample.txt"), "--keys", "p 1",
                        "--printer", printed], { cwd: scratch });
  const files = [printed];
  for (let k = 2; fs.existsSync(printed.replace(/\.png$/, `-${k}.png`)); ++k) files.push(printed.replace(/\.png$/, `-${k}.png`));
  await open("series=fixtures/sample.txt&keys=p+1");
  await presskeys("p 1 Esc t");
  await page.click("#again");
  await settle();
  await presskeys("p 1");
  const got = await page.evaluate(() => trendal.downloads.map((d) => ({ name: d.name, bytes: Array.from(d.bytes) })));
  check(got.length === 3 * files.length, `printed ${got.length} sheets in three jobs, native ${files.length} a job`);
  const first = /^trendal-job-(\d+)-sheet-1\.png$/.exec(got.length > 0 ? got[0].name : "");
  check(first !== null, "first sheet's name " + (got.length > 0 ? got[0].name : "none"));
  for (let i = 0; i < got.length; ++i) {
    const job = Math.floor(i / files.length), k = i % files.length;
    const want = `trendal-job-${(first ? Number(first[1]) : 0) + job}-sheet-${k + 1}.png`;
    check(got[i].name === want, `sheet ${i + 1} named ${got[i].name}, wanted ${want}`);
    const a = decodepng(got[i].bytes), b = decodepng(fs.readFileSync(files[k]));
    let wrong = 0, ink = 0;
    for (let j = 0; j < b.px.length; ++j) {
      if (a.px[j] !== b.px[j]) ++wrong;
      if (b.px[j] < 128) ++ink;
    }
    check(a.w === b.w && a.h === b.h && a.type === 0 && JSON.stringify(a.phys) === JSON.stringify(b.phys),
          `sheet ${i + 1}: ${a.w}x${a.h} type ${a.type} pHYs ${a.phys}, native ${b.w}x${b.h} pHYs ${b.phys}`);
    check(wrong === 0 && ink > 1000, `sheet ${i + 1}: ${wrong} pixels differ (${ink} inked)`);
  }
}

// ---- The page as a web application.

// The keys typed on the page go to the program while the screen (or
// nothing) has the focus, Tab and Enter too; Ctrl-Up, which gives the
// program no key, takes the focus to the page's controls, where Tab and
// Enter are the page's; Esc there gives the keys back to the screen.
{
  await open("");
  const focused = () => page.evaluate(() => [document.activeElement.id || document.activeElement.tagName, trendal.keywords.length]);
  check((await focused())[0] === "screen", "the screen has the focus at the start: " + (await focused())[0]);
  await presskeys("Tab");
  await page.keyboard.down("Control");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.up("Control");
  const first = await focused();
  check(first[0] !== "screen" && first[1] === 1, "Ctrl-Up takes the focus to the page's controls: " + JSON.stringify(first));
  const seen = new Set([first[0]]);
  for (let i = 0; i < 30 && (await focused())[0] !== "padswitch"; ++i) {
    await page.keyboard.press("Tab");
    seen.add((await focused())[0]);
  }
  check(seen.has("open") && seen.has("save") && seen.has("padswitch"), "Tab goes through the page's buttons: " + [...seen].join(" "));
  await page.keyboard.press("Enter");
  check(await page.evaluate(() => !document.getElementById("pad").hidden &&
                                  document.getElementById("padswitch").getAttribute("aria-pressed") === "true"),
        "Enter on the Key pad button shows the key pad");
  await page.keyboard.press("Escape");
  const back = await focused();
  check(back[0] === "screen" && back[1] === 1, "Esc on a control gives the keys back to the screen: " + JSON.stringify(back));
  comparecanvas(await canvaspixels(), nativeshot("vga", "Tab"), "vga, only Tab reached the program");
  await presskeys("e");
  comparecanvas(await canvaspixels(), nativeshot("vga", "Tab e"), "vga, keys reach the program again");
  await page.evaluate(() => localStorage.removeItem("trendal.pad"));
}

// The picture is the largest whole multiple of the adapter's 4:3 picture
// (640 x 480, the Hercules screen's 720 x 540) that fits, or the largest 4:3
// size where not even one does. The page's controls stand beside it on a
// wide page (700 pixels or more, not upright) where the picture keeps at
// least its own size there beside the column of 22rem (352 pixels), else
// under it: at 800 x 600 the picture is 640 x 480 with the column under it.
// At twice the size every pixel of the screen is a 2 x 2 square of the page.
{
  const picture = () => page.evaluate(() => {
    const c = document.getElementById("screen").getBoundingClientRect(), s = document.getElementById("stage");
    const side = document.getElementById("side").getBoundingClientRect();
    return { x: c.x, y: c.y, w: c.width, h: c.height, aw: document.getElementById("screen").width === 720 ? 720 : 640,
             beside: side.left >= c.right - 0.5 && side.top < c.bottom, side: side.width, wide: innerWidth >= 700 && innerWidth >= innerHeight,
             inner: [innerWidth, innerHeight], stage: [s.clientWidth, s.clientHeight] };
  });
  // clang-format off
  const SIZES = [[1280, 800], [1700, 1000], [2000, 1300], [1024, 1300], [600, 500], [800, 600], [1000, 700], [844, 390]];
  // clang-format on
  for (const [width, height] of SIZES) {
    await page.setViewport({ width, height });
    for (const adapter of ADAPTERS) {
      await open(`adapter=${adapter}`);
      const p = await picture(), ah = (p.aw * 3) / 4;
      const beside = p.wide && p.inner[0] - 352 >= p.aw && p.inner[1] >= ah;
      check(p.beside === beside && (!beside || p.side === 352),
            `${width}x${height} ${adapter}: the column ${p.beside ? "beside" : "under"} the picture (${p.side} wide), wanted ${beside ? "beside" : "under"}`);
      const room = beside ? p.stage : [p.stage[0], p.inner[1]];
      const k = Math.floor(Math.min(room[0] / p.aw, room[1] / ah));
      const w = k >= 1 ? k * p.aw : Math.min(room[0], (room[1] * 4) / 3);
      check(Math.abs(p.w - w) < 0.01 && Math.abs(p.h - (w * 3) / 4) < 0.01 && (!beside || k >= 1),
            `${width}x${height} ${adapter}: picture ${p.w}x${p.h} in ${room}, wanted ${k} x ${p.aw}`);
      if (width === 800 && height === 600) check(p.w === p.aw, `800x600 ${adapter}: the picture at 1x (${p.w})`);
      if (adapter === "vga" && k === 2) {
        const shot = decodepng(await page.screenshot({ clip: { x: p.x, y: p.y, width: p.w, height: p.h } }));
        const c = await canvaspixels();
        let wrong = 0;
        for (let y = 0; y < shot.h; ++y)
          for (let x = 0; x < shot.w; ++x) {
            const i = 4 * (Math.floor(y / 2) * c.w + Math.floor(x / 2));
            if (shot.rgb[y * shot.w + x] !== ((c.rgba[i] << 16) | (c.rgba[i + 1] << 8) | c.rgba[i + 2])) ++wrong;
          }
        check(shot.w === 1280 && shot.h === 960 && wrong === 0, `${width}x${height}: ${wrong} page pixels are not their screen pixel's`);
      }
    }
  }
  await page.setViewport(DESKTOP);
}

// Full screen (Alt-Enter, or the Full screen button) keeps the 4:3 shape for
// every adapter, at a whole multiple where one fits the screen.
{
  await page.setViewport({ width: 1500, height: 1150 });
  for (const adapter of ADAPTERS) {
    await open(`adapter=${adapter}`);
    await page.keyboard.down("Alt");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Alt");
    // the picture settles at its full-screen size by the next frames
    await page.waitForFunction(() => {
      const c = document.getElementById("screen"), aw = c.width === 720 ? 720 : 640;
      const k = Math.floor(Math.min(innerWidth / aw, innerHeight / ((aw * 3) / 4)));
      return document.fullscreenElement !== null && c.getBoundingClientRect().width === k * aw;
    }, { timeout: 5000 }).catch(() => {});
    const p = await page.evaluate(() => {
      const c = document.getElementById("screen").getBoundingClientRect();
      return { full: document.fullscreenElement ? document.fullscreenElement.id : null, x: c.x, y: c.y, w: c.width, h: c.height,
               sw: innerWidth, sh: innerHeight, aw: document.getElementById("screen").width === 720 ? 720 : 640 };
    });
    const k = Math.floor(Math.min(p.sw / p.aw, p.sh / ((p.aw * 3) / 4)));
    check(p.full === "stage" && Math.abs(p.w * 3 - p.h * 4) < 0.01 && p.w === k * p.aw && Math.abs(p.x - (p.sw - p.w) / 2) < 1 &&
          Math.abs(p.y - (p.sh - p.h) / 2) < 1, `${adapter} full screen: ${JSON.stringify(p)}, wanted 4:3 at ${k} x ${p.aw}`);
    await page.keyboard.down("Alt");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Alt");
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 }).catch(() => {});
    check(await page.evaluate(() => document.fullscreenElement === null && trendal.keywords.length === 0),
          `${adapter}: Alt-Enter leaves full screen, and the program saw neither`);
  }
  await page.setViewport(DESKTOP);
}

// A whole fitting session by taps on the key pad of a phone (390 x 844,
// touch only): the count, the values, the fit, the help, a print job and the
// quit, each screen the native program's for the same keys. The key pad is
// there without asking, its keys named as a key script writes them and big
// enough for a finger; the first tap lets the beep sound.
{
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await open("");
  const layout = await page.evaluate(() => {
    const c = document.getElementById("screen").getBoundingClientRect();
    const keys = Array.from(document.querySelectorAll("#pad button"), (b) => {
      const r = b.getBoundingClientRect();
      return [b.dataset.key, Math.min(r.width, r.height)];
    });
    return { pad: !document.getElementById("pad").hidden, w: c.width, h: c.height, inner: innerWidth, keys, audio: trendal.audio };
  });
  check(layout.pad && layout.w === layout.inner && layout.w === 390 && Math.abs(layout.h - 292.5) < 0.01,
        "phone: key pad shown and the picture the width of the page: " + JSON.stringify(layout).slice(0, 200));
  check(layout.keys.length === 35 && layout.keys.every(([, size]) => size >= 44), "key pad keys of 44 pixels or more: " + JSON.stringify(layout.keys));
  for (const [token] of layout.keys) {
    const found = await page.$(`::-p-aria([name="${token}"][role="button"])`);
    const key = found ? await found.evaluate((b) => b.dataset.key) : null;
    check(key === token, `the key pad's ${token} found by its accessible name (${key})`);
  }
  check(layout.audio !== "running", "no sound before the first tap: " + layout.audio);
  async function taps(keys) {
    for (const token of keys.split(/\s+/).filter((t) => t !== "")) {
      const waits = await page.evaluate(() => trendal.waits);
      await (await page.$(`::-p-aria([name="${token}"][role="button"])`)).tap();
      await page.waitForFunction((n) => (trendal.waits > n && trendal.state === "waiting") || trendal.state === "ended",
                                 { timeout: 30000, polling: 10 }, waits);
    }
    await settle();
  }
  const fit = "e s l 3 Tab 1 Tab 2 Enter 3 . 5 Tab 5 Tab 6 Tab 4 Shift-Tab Up Down Left Right Backspace 9 Esc Esc o";
  const help = fit + " Esc h PgDn PgUp Esc F1 PgDn";
  const print = help + " Esc p 1";
  await taps(fit);
  check(await page.evaluate(() => trendal.audio) === "running", "the first tap lets the beep sound");
  comparecanvas(await canvaspixels(), nativeshot("vga", fit), "phone, fitted by taps");
  await taps(help.slice(fit.length));
  comparecanvas(await canvaspixels(), nativeshot("vga", help), "phone, help by taps");
  await taps(print.slice(help.length));
  comparecanvas(await canvaspixels(), nativeshot("vga", print, ["--printer", path.join(scratch, "unused.png")]), "phone, printed by taps");
  const printed = path.join(scratch, "tapped.png");
  execFileSync(native, ["--headless", "--keys", print, "--printer", printed], { cwd: scratch });
  const sheet = await page.evaluate(() => trendal.downloads.map((d) => ({ name: d.name, bytes: Array.from(d.bytes) })).pop());
  const a = decodepng(sheet.bytes), b = decodepng(fs.readFileSync(printed));
  check(a.w === b.w && a.h === b.h && a.px.every((v, i) => v === b.px[i]), `phone, the printed sheet ${sheet.name} is the native one`);
  // Esc n leaves the quit question unanswered; Esc t ends. (Typed ahead,
  // the native Esc would end the print job at once, so the native run of
  // these last screens leaves the print job out.)
  await taps("Esc n Esc t");
  check(await page.evaluate(() => trendal.state === "ended" && trendal.status === 0), "phone, ended by taps");
  comparecanvas(await canvaspixels(), nativeshot("vga", help + " Esc Esc n Esc t"), "phone, ended by taps");
  await page.setViewport(DESKTOP);
}

// The series typed on the page is kept in the browser as it is edited and
// is back after a reload, said so, with a way to start with no points.
{
  await open("");
  await presskeys("e s d Esc Esc");
  const kept = await page.evaluate(() => JSON.parse(localStorage.getItem("trendal.series")));
  check(kept !== null && kept.points === 11, "the sample kept in the browser: " + JSON.stringify(kept));
  await collectdownloads();
  await page.reload();
  await settle();
  const said = await message();
  check(said.includes("11 points") && said.includes("Start empty"), "after a reload the page says the series is back: " + said);
  const sample = ["--series", path.join(fixtures, "sample.txt")];
  comparecanvas(await canvaspixels(), nativeshot("vga", "", sample), "vga, the kept series after a reload");
  await presskeys("e o");
  comparecanvas(await canvaspixels(), nativeshot("vga", "e o", sample), "vga, the kept series fitted after a reload");
  await page.click("#empty");
  await page.waitForFunction(() => trendal.starts === 2, { timeout: 20000 });
  await settle();
  comparecanvas(await canvaspixels(), nativeshot("vga", ""), "vga, started empty");
  check(await page.evaluate(() => localStorage.getItem("trendal.series")) === null, "start empty forgets the kept series");
  await collectdownloads();
  await page.reload();
  await settle();
  check(await message() === "", "no series is back after starting empty: " + (await message()));
  comparecanvas(await canvaspixels(), nativeshot("vga", ""), "vga, reload after starting empty");
}

// A refused file is said so, by its own name and in the native program's
// words; the running program and its screen stay as they were, and so does
// the kept series.
{
  await open("keys=" + encodeURIComponent("e s d Esc o"));
  fs.writeFileSync(path.join(scratch, "commas.txt"), "1,5 2,5\n");
  const cases = [
    { file: path.join(scratch, "bad.txt"), line: 2 },
    { file: path.join(scratch, "commas.txt"), line: 1, drop: true },
  ];
  for (const c of cases) {
    let nativesaid = "";
    try {
      execFileSync(native, ["--fit", c.file], { stdio: "pipe" });
    } catch (e) {
      nativesaid = e.stderr.toString().trim();
    }
    const name = path.basename(c.file);
    if (c.drop) {
      await page.evaluate((text, n) => {
        const files = new DataTransfer();
        files.items.add(new File([text], n, { type: "text/plain" }));
        document.getElementById("screen").dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
      }, fs.readFileSync(c.file, "utf8"), name);
    } else {
      await (await page.$("#file")).uploadFile(c.file);
    }
    await page.waitForFunction((n) => document.getElementById("message").textContent.includes(n), { timeout: 20000 }, name);
    const said = await message(), what = nativesaid.slice(nativesaid.indexOf(`:${c.line}: `) + `:${c.line}: `.length);
    check(said.includes(`${name} was not opened: line ${c.line}: ${what}`) && said.includes("goes on as it was") && what.length > 8,
          `refused ${name}: "${said}", native "${nativesaid}"`);
    const still = await page.evaluate(() => [trendal.starts, trendal.state, JSON.parse(localStorage.getItem("trendal.series")).points]);
    check(JSON.stringify(still) === JSON.stringify([1, "waiting", 11]), `refused ${name}: the program goes on: ${JSON.stringify(still)}`);
    comparecanvas(await canvaspixels(), nativeshot("vga", "e s d Esc o"), `vga, the fitted screen after refusing ${name}`);
  }
  await presskeys("Esc");
  comparecanvas(await canvaspixels(), nativeshot("vga", "e s d Esc o Esc"), "vga, the program answers after the refusals");
}

// What the page keeps and brings back: the Recent series (recent.mjs).
const helpers = { browser, page, origin, scratch, fixtures, check, open, forgetseries, collectdownloads, settle, message,
                  canvaspixels, comparecanvas, nativeshot, presskeys, speak };
await recenttests(helpers);

// The page on a phone (phone.mjs), and for everyone (access.mjs).
const pagefigures = await phonetests({ ...helpers, shots });
Object.assign(pagefigures, await accesstests({ ...helpers, shots, native, site, sent, insecure: INSECURE }));

// Save series gives a series file that the native program reads back to
// the same numbers; Copy results gives the --fit text and Copy JSON the
// --fit --json document of the current series, as the downloads do and as
// the page shows them.
{
  await browser.defaultBrowserContext().overridePermissions(origin, ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
  const savedfile = async (button) => {
    const n = await page.evaluate(() => trendal.downloads.length);
    await page.click(button);
    await page.waitForFunction((k) => trendal.downloads.length > k, { timeout: 20000 }, n);
    const d = await page.evaluate(() => { const f = trendal.downloads[trendal.downloads.length - 1]; return { name: f.name, text: new TextDecoder().decode(f.bytes) }; });
    const file = path.join(scratch, d.name);
    fs.writeFileSync(file, d.text);
    return { ...d, file };
  };
  const clipboard = async (button) => {
    await page.evaluate(() => {
      document.getElementById("message").textContent = "";
      return navigator.clipboard.writeText("");
    });
    await page.bringToFront();
    await page.click(button);
    await page.waitForFunction(() => document.getElementById("message").textContent !== "", { timeout: 20000 });
    const said = await message();
    check(said.includes("copied"), `${button}: ${said}`);
    return page.evaluate(() => navigator.clipboard.readText());
  };
  // a typed series: the file holds the typed values
  await open("");
  await presskeys("e s l 3 Tab 1 Tab 2 Tab 3 . 5 Tab 5 Tab 6 Tab 4 Esc Esc");
  const typed = await savedfile("#save");
  check(/^trendal-series-\d+\.txt$/.test(typed.name) && JSON.stringify(typed.text.split("\n").filter((l) => l && !l.startsWith("#"))) === JSON.stringify(["1 2", "3.5 5", "6 4"]),
        `saved typed series ${typed.name}: ${JSON.stringify(typed.text)}`);
  check(await clipboard("#copy") === execFileSync(native, ["--fit", typed.file]).toString(), "copied results of the typed series");
  // series of many digits and of odd values, opened as files: the saved file gives the same numbers to the last digit
  fs.writeFileSync(path.join(scratch, "odd.txt"), "10 0.1\n1e-30 9.9999999\n7.1234567 1e-45\n0.30000001 2.5e-7\n");
  for (const k of ["random3", "random4", "odd"]) {
    const source = path.join(scratch, `${k}.txt`);
    const starts = await page.evaluate(() => trendal.starts);
    await (await page.$("#file")).uploadFile(source);
    await page.waitForFunction((n) => trendal.starts > n, { timeout: 20000 }, starts);
    await settle();
    // The page's series has no file name of its own: its JSON line is the one
    // of the series read from standard input ("file": "-").
    const fitjsonof = (file) => execFileSync(native, ["--fit", "-", "--json"], { input: fs.readFileSync(file) }).toString();
    const fittext = execFileSync(native, ["--fit", source]).toString(), fitjson = fitjsonof(source);
    const saved = await savedfile("#save");
    check(fitjsonof(saved.file) === fitjson, `${k}: the saved series fits as the opened file`);
    check(await clipboard("#copy") === fittext, `${k}: Copy results gives the --fit text`);
    check(await page.evaluate(() => document.getElementById("resultstext").textContent) === fittext, `${k}: the results shown as text`);
    check(await clipboard("#copyjson") === fitjson, `${k}: Copy JSON gives the --fit - --json line`);
    const txt = await savedfile("#download"), json = await savedfile("#downloadjson");
    check(/^trendal-results-\d+\.txt$/.test(txt.name) && txt.text === fittext, `${k}: results download ${txt.name}`);
    check(/^trendal-results-\d+\.json$/.test(json.name) && json.text === fitjson, `${k}: JSON download ${json.name}`);
  }
  // with no points there is nothing to save or copy, and the page says so
  const starts = await page.evaluate(() => trendal.starts);
  await page.click("#empty");
  await page.waitForFunction((k) => trendal.starts > k, { timeout: 20000 }, starts);
  await settle();
  const n = await page.evaluate(() => trendal.downloads.length);
  await page.click("#save");
  await page.waitForFunction(() => document.getElementById("message").textContent.startsWith("No points"), { timeout: 5000 }).catch(() => {});
  check((await message()).startsWith("No points") && (await page.evaluate(() => trendal.downloads.length)) === n, "no points to save: " + (await message()));
}

// A long key script runs without freezing the page: the page answers within
// 100 ms while it runs, shows how far it is, and the screen at its end is
// the native one. A script over the stated size is refused with a message.
{
  const unit = "e s d Esc Esc x x x x x", units = 10000;
  const script = Array(units).fill(unit).join(" ");
  const file = path.join(scratch, "long.keys");
  fs.writeFileSync(file, script + "\n");
  const nativefile = path.join(scratch, "long.png");
  execFileSync(native, ["--headless", "--keys-file", file, "--screenshot", nativefile], { cwd: scratch });
  await forgetseries();
  await collectdownloads();
  await page.evaluateOnNewDocument(() => {
    window.longtasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (window.trendal && trendal.script && trendal.script[0] < trendal.script[1]) window.longtasks.push(e.duration);
    }).observe({ type: "longtask" });
  });
  await page.goto(origin + "/?keys=" + script.split(" ").join("+"));
  const answers = [], progress = new Set();
  let shown = false;
  for (;;) {
    const t = performance.now();
    const now = await page.evaluate(() => [trendal.state, trendal.script, !document.getElementById("progressbox").hidden]);
    if (now[1] !== null && now[1][0] < now[1][1]) {
      answers.push(performance.now() - t);
      progress.add(now[1][0]);
      shown = shown || now[2];
    }
    if (now[0] !== "running") break;
  }
  answers.sort((x, y) => x - y);
  const tasks = await page.evaluate(() => window.longtasks);
  const slowest = answers.length > 0 ? answers[Math.floor(answers.length * 0.95)] : Infinity;
  check(answers.length >= 20 && slowest < 100 && Math.max(0, ...tasks) < 100,
        `long script: ${answers.length} answers, 95% within ${slowest.toFixed(1)} ms, longest task ${Math.max(0, ...tasks).toFixed(1)} ms`);
  check(progress.size >= 10 && shown, `long script: progress shown (${progress.size} steps)`);
  check(await page.evaluate(() => trendal.state === "waiting" && trendal.script[0] === trendal.script[1] &&
                                  document.getElementById("progressbox").hidden), "long script: typed to its end");
  comparecanvas(await canvaspixels(), decodepng(fs.readFileSync(nativefile)), "vga, the end of a 100,000-key script");
  await open("keys=" + "x".repeat(1000001));
  const said = await message();
  check(await page.evaluate(() => trendal.state === "ended" && trendal.status === 2) && said.includes("1,000,001 characters") &&
        said.includes("1,000,000"), "a script over the size is refused: " + said.slice(0, 200));
}

// The English edition, by lang=en: the native --lang en screens for the same
// keys (F fits, Y answers yes, and O and T still do), the key pad with F and
// Y where the Polish one has O and T, the guide quoting the program's
// English words and no Polish ones. lang=de stops the program as a refused
// option does.
{
  const english = ["--lang", "en"];
  await open("lang=en");
  comparecanvas(await canvaspixels(), nativeshot("vga", "", english), "lang=en, the start screen");
  check(await page.evaluate(() => document.getElementById("screen").width) === 640, "lang=en, the VGA screen");
  const polishstart = nativeshot("vga", "").px, englishstart = nativeshot("vga", "", english).px;
  check(englishstart.some((v, i) => v !== polishstart[i]), "the English and Polish start screens differ");
  await presskeys("e s d Esc f");
  comparecanvas(await canvaspixels(), nativeshot("vga", "e s d Esc f", english), "lang=en, fitted with F");
  comparecanvas(await canvaspixels(), nativeshot("vga", "e s d Esc o", english), "lang=en, F fits as O does");
  await presskeys("Esc Esc");
  comparecanvas(await canvaspixels(), nativeshot("vga", "e s d Esc f Esc Esc", english), "lang=en, the quit question");
  const letters = await page.evaluate(() => Array.from(document.querySelectorAll("#pad button.letter"),
                                                       (b) => b.dataset.key + b.textContent + b.getAttribute("aria-label")).join(" "));
  check(letters === "eEe sSs lLl pPp dDd fFf cCc aAa hHh yYy nNn", "lang=en, the key pad's letters: " + letters);
  const guide = await page.evaluate(() => ({
    text: document.getElementById("guide").textContent.replace(/\s+/g, " "),
    polish: document.querySelectorAll('#guide [lang="pl"]').length,
  }));
  for (const words of ["Series of points", "Demo data", "Fit and draw", "Length of series", "Clear the chart",
                       "(Y Yes; N No)", "then F fit"])
    check(guide.text.includes(words), `lang=en, the guide says "${words}"`);
  for (const words of ["Seria pomiarowa", "Dane przykladowe", "Obliczenia", "Tak", "Nie"])
    check(!guide.text.includes(words), `lang=en, the guide no longer says "${words}"`);
  check(guide.polish === 0, "lang=en, nothing in the guide marked Polish: " + guide.polish);
  const waits = await page.evaluate(() => trendal.waits);
  await page.evaluate(() => document.querySelector('#pad button[data-key="y"]').click());  // the pad's Y, tapped
  await page.waitForFunction((n) => trendal.waits > n || trendal.state === "ended", { timeout: 30000 }, waits);
  await settle();
  check(await page.evaluate(() => trendal.state === "ended" && trendal.status === 0), "lang=en, Y on the key pad ends");
  await open("lang=de");
  check(await page.evaluate(() => trendal.state === "ended" && trendal.status === 2), "lang=de stops the program");
  check((await message()).startsWith('The lang= parameter is "de"; it can be pl or en.'), "lang=de: " + await message());
}

// Without lang= the browser's language chooses, by the program's rule for
// the locale: Polish for pl, English for any other.
{
  await page.evaluate(() => localStorage.removeItem("trendal.series"));
  for (const [language, english] of [["en-US", true], ["de-DE", true], ["pl", false], ["pl-PL", false]]) {
    const tab = await browser.newPage();
    await speak(tab, language);
    await tab.goto(origin + "/");
    await tab.waitForFunction(() => window.trendal && trendal.state === "waiting", { timeout: 60000, polling: 20 });
    const shown = await tab.evaluate(() => {
      const c = document.getElementById("screen");
      return { w: c.width, h: c.height, rgba: Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data) };
    });
    comparecanvas(shown, nativeshot("vga", "", english ? ["--lang", "en"] : []), `a browser speaking ${language}`);
    const pad = await tab.evaluate(() => document.querySelector('#pad button[data-english="y"]').dataset.key);
    check(pad === (english ? "y" : "t"), `a browser speaking ${language}: the key pad's ${pad}`);
    await tab.close();
  }
}

// What assistive technology finds: the screen by its name, the messages in
// a status region, the results as text; English for the page, Polish only
// around the program's own words.
{
  await open("");
  const screen = await page.$('::-p-aria([name="TRENDAL screen"][role="application"])');
  check(screen !== null && (await screen.evaluate((e) => e.id)) === "screen", "the screen has its accessible name");
  const status = await page.$('::-p-aria([role="status"])');
  check(status !== null && (await status.evaluate((e) => e.id)) === "message", "the messages are a status region");
  await page.click("#results summary");
  const results = await page.$('::-p-aria([name="Results"])');
  check(results !== null && (await results.evaluate((e) => e.id)) === "resultstext", "the results text has its name");
  const langs = await page.evaluate(() => {
    const polish = ["Tak", "Nie", "Seria pomiarowa", "Dane przykladowe", "Obliczenia", "Liczba pomiarow", "Punkty pomiarowe",
                    "Czyszczenie ekranu", "KONIEC PRACY", "Wybierz format wydruku"];
    const found = [], wrong = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n !== null; n = walker.nextNode())
      for (const word of polish)
        if (new RegExp("\\b" + word + "\\b").test(n.textContent)) {
          found.push(word);
          if (n.parentElement.closest("[lang]").lang !== "pl") wrong.push(word);
        }
    return { page: document.documentElement.lang, found, wrong };
  });
  check(langs.page === "en" && langs.found.length >= 6 && langs.wrong.length === 0, "languages: " + JSON.stringify(langs));
}

// The Content-Security-Policy: the page runs only the site's own files; an
// inline script and a request to another origin are refused.
{
  await open("");
  const html = fs.readFileSync(path.join(site, "index.html"), "utf8");
  const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]+)">/.exec(html);
  check(policy !== null && !/'unsafe-inline'|'unsafe-eval'|\*|https?:/.test(policy[1]), "the policy: " + (policy ? policy[1] : "none"));
  check([...html.matchAll(/<script\b[^>]*>/g)].every((m) => /\bsrc="[a-z]+\.js"/.test(m[0])) && !/\bon[a-z]+="/.test(html),
        "no inline script or handler in index.html");
  const before = violations.length;
  const refused = await page.evaluate(async () => {
    const s = document.createElement("script");
    s.textContent = "window.inlineran = true;";
    document.body.appendChild(s);
    let fetched = "fetched";
    try {
      await fetch("http://example.invalid/elsewhere.txt");
    } catch (e) {
      fetched = "refused";
    }
    await new Promise((r) => setTimeout(r, 200));
    return [window.inlineran === true, fetched];
  });
  check(!refused[0] && refused[1] === "refused", "inline script and foreign request refused: " + JSON.stringify(refused));
  const breaches = violations.splice(before);
  check(breaches.some((v) => v.startsWith("script-src")) && breaches.some((v) => v.startsWith("connect-src")),
        "the policy reported both: " + JSON.stringify(breaches));
  for (let i = requests.length - 1; i >= 0; --i) if (requests[i].startsWith("http://example.invalid/")) requests.splice(i, 1);
}

// Offline and installable: after one visit the service worker has the
// site's files; a second visit with the server stopped loads and fits, and
// the browser finds nothing missing to install the page as an app.
{
  await open("");
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
  const installable = await cdp.send("Page.getInstallabilityErrors");
  check(installable.installabilityErrors.length === 0, "installable: " + JSON.stringify(installable.installabilityErrors));
  const manifest = JSON.parse(fs.readFileSync(path.join(site, "manifest.json"), "utf8"));
  check(manifest.start_url === "./" && manifest.display === "standalone" && manifest.icons.every((i) => fs.existsSync(path.join(site, i.src))),
        "the manifest's start, display and icons");
  await stopserver();
  const asked = served.length;
  await collectdownloads();
  await page.goto(origin + "/?adapter=ega");
  await settle();
  await presskeys("e s d Esc o");
  comparecanvas(await canvaspixels(), nativeshot("ega", "e s d Esc o"), "ega, fitted on a visit with the server stopped");
  // The licence and the fonts' terms travel with the site, offline too.
  const terms = await page.evaluate(async () => {
    const link = document.querySelector('#guide a[href="copyright.txt"]');
    return link === null ? "" : (await fetch(link.href)).text();
  });
  check(terms.includes("License: MIT") && terms.includes("The Hershey Fonts were originally created by"),
        "the page links the licence and the fonts' terms");
  check(served.length === asked, "nothing asked of the stopped server");
  await startserver();
}

// ---- Figures.
const figures = { ...pagefigures };
{
  let weight = 0;
  for (const f of fs.readdirSync(site)) weight += fs.statSync(path.join(site, f)).size;
  figures.siteweight = weight;
  check(weight <= 2 * 1024 * 1024, `the site weighs ${weight} bytes`);
}
if (figuresasked) {
  // time from the start of navigation to the first key wait, fresh page each time
  const times = [];
  for (let i = 0; i < 5; ++i) {
    await page.goto("about:blank");
    await open("");
    times.push(await page.evaluate(() => trendal.firstwait));
  }
  figures.firstwaitms = { best: Math.min(...times).toFixed(0), worst: Math.max(...times).toFixed(0) };
  // an A4 job typed ahead: its first key wait comes when the job is done
  await page.goto("about:blank");
  await open("series=fixtures/sample.txt&keys=p+1");
  figures.a4jobwaitms = (await page.evaluate(() => trendal.firstwait)).toFixed(0);
  // main-thread task time while the program waits for a key
  const session = cdp;
  await session.send("Performance.enable");
  const metric = async () => {
    const m = (await session.send("Performance.getMetrics")).metrics;
    return { task: m.find((x) => x.name === "TaskDuration").value, at: m.find((x) => x.name === "Timestamp").value };
  };
  await new Promise((r) => setTimeout(r, 1000));  // the load's own work (compilation, collection) done
  const a = await metric();
  await new Promise((r) => setTimeout(r, 5000));
  const b = await metric();
  figures.waitbusypercent = ((100 * (b.task - a.task)) / (b.at - a.at)).toFixed(2);
}
// Over the whole run: no breach of the policy, no download name twice, no
// message in command-line words.
await collectdownloads();
check(violations.length === 0, "breaches of the Content-Security-Policy: " + JSON.stringify(violations.slice(0, 5)));
{
  const twice = downloadnames.filter((n, i) => downloadnames.indexOf(n) !== i);
  check(downloadnames.length > 20 && twice.length === 0, `${downloadnames.length} downloads, named twice: ${twice.slice(0, 5).join(" ")}`);
  const commandline = messages.filter((m) => /--|trendal --help|man trendal|\/(series|check|fit|print|page)\b|\.txt:\d/.test(m));
  check(messages.length > 20 && commandline.length === 0, `${messages.length} messages, in command-line words: ${JSON.stringify(commandline.slice(0, 3))}`);
}
const foreign = requests.filter((u) => !u.startsWith(origin + "/") && !u.startsWith("blob:" + origin + "/"));
figures.requests = requests.length;
figures.foreignrequests = foreign.length;
check(foreign.length === 0, "requests outside the page's origin: " + foreign.slice(0, 5).join(" "));

await browser.close();
server.close();
fs.rmSync(scratch, { recursive: true, force: true });
console.log("figures: " + JSON.stringify(figures));
console.log(`${checks - failures} of ${checks} checks passed`);
process.exit(failures === 0 ? 0 : 1);
