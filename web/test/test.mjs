// Browser tests of the web page: headless Chromium (Debian's, found on PATH)
// driven through the DevTools protocol. Every screen the page shows must be
// the screen the native program draws for the same keys, pixel for pixel,
// whether the keys come in the URL or as real key presses; a series= file
// must fit as --series does; a printed page must be the native page.
//
//   node test.mjs SITE_DIR NATIVE_TRENDAL SOURCE_DIR [--figures]
//
// The page's weight and its requests (none outside its origin) are checked;
// with --figures it also measures, and prints without judging, the time to
// its first key wait and the main thread's load while it waits.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";

const figuresasked = process.argv.includes("--figures");
const [site, native, source] = process.argv.slice(2).filter((a) => a !== "--figures").map((p) => path.resolve(p));
const fixtures = path.join(source, "tests", "data");
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "trendal-web-"));

// ---- PNG files: a small decoder for the 8-bit grey and indexed files both builds write.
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
  if (type !== 0 && type !== 3) throw new Error("colour type " + type);
  const raw = zlib.inflateSync(Buffer.concat(idat)), px = new Uint8Array(w * h);
  for (let y = 0; y < h; ++y) {
    const f = raw[y * (w + 1)], row = raw.subarray(y * (w + 1) + 1, (y + 1) * (w + 1));
    for (let x = 0; x < w; ++x) {
      const a = x > 0 ? px[y * w + x - 1] : 0, up = y > 0 ? px[(y - 1) * w + x] : 0;
      const c = x > 0 && y > 0 ? px[(y - 1) * w + x - 1] : 0;
      let p = row[x];
      if (f === 1) p += a;
      else if (f === 2) p += up;
      else if (f === 3) p += (a + up) >> 1;
      else if (f === 4) {
        const q = a + up - c, pa = Math.abs(q - a), pb = Math.abs(q - up), pc = Math.abs(q - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      px[y * w + x] = p & 255;
    }
  }
  return { w, h, type, palette, phys, px };
}

function nativeshot(adapter, keys, more = []) {
  const file = path.join(scratch, "native.png");
  execFileSync(native, ["--headless", "--adapter", adapter, "--keys", keys, "--screenshot", file, ...more],
               { cwd: scratch });
  return decodepng(fs.readFileSync(file));
}

// ---- The site and the fixtures, served from one origin.
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".txt": "text/plain" };
const server = http.createServer((req, res) => {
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
  fs.createReadStream(full).pipe(res);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = "http://127.0.0.1:" + server.address().port;

const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--mute-audio", "--disable-dev-shm-usage"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "chromium-not-found",
  headless: true,
  userDataDir: fs.mkdtempSync(path.join(scratch, "profile-")),
  args,
});
const page = await browser.newPage();
const cdp = await page.createCDPSession();
const requests = [];
page.on("request", (r) => requests.push(r.url()));
page.on("pageerror", (e) => console.log("page error: " + e.message));

let failures = 0, checks = 0;
function check(ok, what) {
  ++checks;
  if (!ok) {
    ++failures;
    console.log("FAIL " + what);
  }
}

async function open(query) {
  await page.goto(origin + "/?" + query);
  await settle();
}
// Until the program waits for a key (or has ended) and the page has encoded its files.
async function settle() {
  await page.waitForFunction(() => window.trendal && (trendal.state === "waiting" || trendal.state === "ended") &&
                                   trendal.encoding === 0, { timeout: 60000, polling: 20 });
}

async function canvaspixels() {
  return page.evaluate(() => {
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

async function presskeys(keys) {
  for (const token of keys.split(/\s+/).filter((t) => t !== "")) {
    const { mods, code } = keyof(token);
    const waits = await page.evaluate(() => trendal.waits);
    if (/^Numpad/.test(code)) {
      // The keypad with NumLock on, as the KP tokens mean: the browser is
      // told the key the keypad gives, which is how the page reads NumLock.
      const key = code === "NumpadDecimal" ? "." : code.slice(6);
      const event = { code, key, location: 3, windowsVirtualKeyCode: code === "NumpadDecimal" ? 110 : 96 + Number(key) };
      await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", text: key, ...event });
      await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...event });
    } else {
      for (const m of mods) await page.keyboard.down(m);
      await page.keyboard.press(code);
      for (const m of mods.reverse()) await page.keyboard.up(m);
    }
    await page.waitForFunction((n) => (trendal.waits > n && trendal.state === "waiting") || trendal.state === "ended",
                               { timeout: 30000, polling: 10 }, waits);
  }
  await settle();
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
  check(files.length === 2 && files[0].name === "trendal-0001.png" && files[1].name === "trendal-0002.png",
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

// What the options refuse ends the run before anything starts, with the
// message the native program gives (a series file's after the file's name).
{
  fs.writeFileSync(path.join(scratch, "bad.txt"), "1 2\nx 3\n");
  const rows = [
    { name: "refused series file", query: "series=scratch/bad.txt", args: ["--series", path.join(scratch, "bad.txt")], from: "bad.txt" },
    { name: "unknown key token",   query: "keys=e+Foo",             args: ["--keys", "e Foo"],                         from: "" },
    { name: "unknown adapter",     query: "adapter=cga",            args: ["--adapter", "cga"],                        from: "" },
  ];
  for (const r of rows) {
    let said = "";
    try {
      execFileSync(native, ["--headless", ...r.args], { stdio: "pipe" });
    } catch (e) {
      said = e.stderr.toString().trim().split("\n")[0];
    }
    await open(r.query);
    const shown = await page.evaluate(() => [trendal.state, trendal.status, document.getElementById("message").textContent]);
    const tail = said.slice(said.indexOf(r.from));
    check(shown[0] === "ended" && shown[1] === 2 && tail.length > 8 && shown[2].includes(tail),
          `${r.name}: ${JSON.stringify(shown)}, native "${said}"`);
  }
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

// The quit answered yes ends the program; the page says so and starts again.
{
  await open("keys=Esc+t");
  check(await page.evaluate(() => trendal.state) === "ended", "Esc t ends the run");
  check(await page.evaluate(() => !document.getElementById("again").hidden), "the page offers to start again");
  await page.click("#again");
  await settle();
  comparecanvas(await canvaspixels(), nativeshot("vga", ""), "started again");
}

// The printed page: the A4 job of the sample series, as the native .png page.
{
  const printed = path.join(scratch, "page.png");
  execFileSync(native, ["--headless", "--series", path.join(fixtures, "sample.txt"), "--keys", "p 1",
                        "--printer", printed], { cwd: scratch });
  const files = [printed];
  for (let k = 2; fs.existsSync(printed.replace(/\.png$/, `-${k}.png`)); ++k) files.push(printed.replace(/\.png$/, `-${k}.png`));
  await open("series=fixtures/sample.txt&keys=p+1");
  const got = await page.evaluate(() => trendal.downloads.map((d) => ({ name: d.name, bytes: Array.from(d.bytes) })));
  check(got.length === files.length, `printed ${got.length} pages, native ${files.length}`);
  for (let k = 0; k < Math.min(got.length, files.length); ++k) {
    check(got[k].name === `trendal-page-${k + 1}.png`, "page name " + got[k].name);
    const a = decodepng(got[k].bytes), b = decodepng(fs.readFileSync(files[k]));
    let wrong = 0, ink = 0;
    for (let i = 0; i < b.px.length; ++i) {
      if (a.px[i] !== b.px[i]) ++wrong;
      if (b.px[i] < 128) ++ink;
    }
    check(a.w === b.w && a.h === b.h && a.type === 0 && JSON.stringify(a.phys) === JSON.stringify(b.phys),
          `page ${k + 1}: ${a.w}x${a.h} type ${a.type} pHYs ${a.phys}, native ${b.w}x${b.h} pHYs ${b.phys}`);
    check(wrong === 0 && ink > 1000, `page ${k + 1}: ${wrong} pixels differ (${ink} inked)`);
  }
}

// ---- Figures.
const figures = {};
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
