// Browser tests of the page for everyone, at phone and desktop size: the
// results of each fit said aloud in the program's own words, and every file
// the page offers and everything it copies said by name; a link to the
// series, copied and opened in a fresh browser with the same points, and
// refused when it is malformed or over the page's limits; the light scheme
// and the dark, with axe-core finding nothing and the contrast of borders
// and focus rings, Lighthouse's accessibility score 100; text from outside shown with its unseen characters
// written out; a first visit costing the site once; the offline words only
// where a service worker runs, and copying where the page is not served
// over HTTPS.
//
// Run by test.mjs, which hands over its page, its helpers and its check.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { DESKTOP, PHONE, taps } from "./phone.mjs";

const axesource = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const TYPED = "e s l 3 Tab 1 Tab 2 Tab 3 . 5 Tab 5 Tab 6 Tab 4 Esc Esc";  // (1, 2) (3.5, 5) (6, 4)
const SIZES = [["phone", PHONE], ["desktop", DESKTOP]];
const CLIPBOARD = ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"];

// The native program's words for a refused series file: what follows "FILE:LINE: ".
function refused(native, file) {
  try {
    execFileSync(native, ["--fit", file], { stdio: "pipe" });
  } catch (e) {
    const said = e.stderr.toString().trim();
    return said.slice(said.indexOf(": ", said.indexOf(file) + file.length) + 2);
  }
  return "";
}

export async function accesstests(t) {
  const { browser, page, check, scratch, fixtures, native, origin, shots } = t;
  const figures = {};
  const samplefile = path.join(fixtures, "sample.txt"), typedfile = path.join(scratch, "typed.txt");
  fs.writeFileSync(typedfile, "1 2\n3.5 5\n6 4\n");
  const fittext = (file) => execFileSync(native, ["--fit", file]).toString();
  const fitjson = (file) => execFileSync(native, ["--fit", "-", "--json"], { input: fs.readFileSync(file) }).toString();
  const act = async (p, id, phone) => (phone ? (await p.$("#" + id)).tap() : p.click("#" + id));
  const clear = (p) => p.evaluate(() => { document.getElementById("message").textContent = ""; });
  const said = (p) => p.waitForFunction(() => document.getElementById("message").textContent !== "", { timeout: 20000 }).then(() => t.message(p));
  const lastdownload = (p) => p.evaluate(() => trendal.downloads[trendal.downloads.length - 1].name);
  await browser.defaultBrowserContext().overridePermissions(origin, CLIPBOARD);

  // Said aloud: after each fit the status region has the Q texts of the
  // program's own results and points to the results as text, which are
  // open; a second O says it again; a screenshot, a print sheet, a saved
  // series and copied results are said with their file names or what was
  // copied.
  {
    const q = fittext(samplefile).split("\n").filter((l) => l.startsWith("Q=")).map((l) => l.slice(2).trim());
    const fitted = `Fitted 11 points. Q: ${q.join(", ")} for degrees 1 to 5. Results as text below.`;
    for (const [name, view] of SIZES) {
      const phone = name === "phone", press = (keys) => (phone ? taps(t, page, keys) : t.presskeys(keys));
      await page.setViewport(view);
      await t.open("");
      await press("e s d Esc o");
      const shown = await page.evaluate(() => [document.getElementById("message").getAttribute("role"), document.getElementById("message").textContent,
                                               document.getElementById("results").open, document.getElementById("resultstext").textContent]);
      check(shown[0] === "status" && shown[1] === fitted, `${name}: the fit said aloud: ${shown[1]}`);
      check(shown[2] && shown[3] === fittext(samplefile), `${name}: the results as text open after the fit`);
      await clear(page);
      await press("o");
      check((await t.message()) === fitted, `${name}: a second fit said again: ${await t.message()}`);
      await press("Esc");
      await clear(page);
      await act(page, "shot", phone);
      const shot = await said(page);
      check(shot === `The screenshot is saved as ${await lastdownload(page)}.`, `${name}: the screenshot said: ${shot}`);
      await press("p 1");
      const sheet = await t.message(), sheetname = await lastdownload(page);
      check(/^trendal-job-\d+-sheet-1\.png$/.test(sheetname) && sheet.includes(`is saved as ${sheetname}.`), `${name}: the print sheet said: ${sheet}`);
      await press("Esc");
      await clear(page);
      const before = await page.evaluate(() => trendal.downloads.length);
      await act(page, "save", phone);
      const saved = await said(page);
      await page.waitForFunction((n) => trendal.downloads.length > n, { timeout: 20000 }, before);
      check(saved === `The series (11 points) is saved as ${await lastdownload(page)}.`, `${name}: the saved series said: ${saved}`);
      for (const [button, what] of [["copy", `${fittext(samplefile).split("\n").length - 1} lines of text`], ["copyjson", "the JSON line"]]) {
        await clear(page);
        if (button === "copyjson" && !(await page.evaluate(() => document.getElementById("results").open))) await page.click("#results summary");
        await page.bringToFront();
        await act(page, button, phone);
        const copied = await said(page);
        check(copied.includes("copied") && copied.includes("11 points") && copied.includes(what), `${name}: ${button} said what it copied: ${copied}`);
      }
    }
    // a fit typed ahead in the address is said too
    await page.setViewport(DESKTOP);
    await t.open("keys=e+s+d+Esc+o");
    check((await t.message()) === fitted, "a keys= fit said aloud: " + (await t.message()));
  }

  // A link to the series: Copy link copies the address with the series in
  // its fragment and shows it; opened in a fresh browser it starts with the
  // same points (the screen, the fit and the results as text are those of
  // the series file), also for numbers of many digits, and Recent series
  // lists it as from a link.
  {
    const digits = path.join(scratch, "digits.txt");
    fs.writeFileSync(digits, "10 0.1\n1e-30 9.9999999\n7.1234567 1e-45\n0.30000001 2.5e-7\n3.3333333 6.6666667\n");
    for (const [name, view, file] of [["desktop", DESKTOP, typedfile], ["phone", PHONE, digits]]) {
      const phone = name === "phone";
      await page.setViewport(view);
      await t.open("");
      if (phone) {
        await (await page.$("#file")).uploadFile(file);
        await page.waitForFunction(() => trendal.starts === 2, { timeout: 20000 });
        await t.settle();
      } else {
        await t.presskeys(TYPED);
      }
      await page.bringToFront();
      await clear(page);
      await act(page, "link", phone);
      const copiedsaid = await said(page);
      const link = await page.evaluate(() => navigator.clipboard.readText());
      const box = await page.evaluate(() => [!document.getElementById("linkbox").hidden, document.getElementById("linktext").value]);
      check(copiedsaid.includes("is copied") && box[0] && box[1] === link && new URL(link).hash.startsWith("#series=") && !link.includes("keys="),
            `${name}: Copy link copied and shows ${link}: ${copiedsaid}`);
      if (!phone) check(new URL(link).hash === "#series=1,2;3.5,5;6,4", "the typed series' link: " + link);
      const fresh = await browser.createBrowserContext();
      const p = await fresh.newPage();
      await t.speak(p, "pl-PL");  // the native program's edition, as the first tab
      await p.setViewport(view);
      await p.goto(link);
      await t.settle(p);
      const opened = await p.evaluate(() => [document.getElementById("message").textContent, location.hash,
                                             Array.from(document.querySelectorAll("#recentlist .bring"), (b) => b.textContent)]);
      const n = fs.readFileSync(file, "utf8").trim().split("\n").length;
      check(opened[0].startsWith(`Started with the series of the link (${n} points).`) && opened[1] === "" &&
            opened[2].length === 1 && opened[2][0].startsWith(`${n} points, from a link`), `${name}: the link opened in a fresh browser: ${JSON.stringify(opened)}`);
      t.comparecanvas(await t.canvaspixels(p), t.nativeshot("vga", "", ["--series", file]), `${name}: the link's series on the screen`);
      await t.presskeys("e o", p);
      t.comparecanvas(await t.canvaspixels(p), t.nativeshot("vga", "e o", ["--series", file]), `${name}: the link's series fitted`);
      check(await p.evaluate(() => document.getElementById("resultstext").textContent) === fittext(file), `${name}: the link's results as text are the file's`);
      await p.click("#save");
      await p.waitForFunction(() => trendal.downloads.length > 0, { timeout: 20000 });
      const back = path.join(scratch, "fromlink.txt");
      fs.writeFileSync(back, Buffer.from(await p.evaluate(() => Array.from(trendal.downloads[0].bytes))));
      check(fitjson(back) === fitjson(file), `${name}: the link's series saved gives the same numbers as the file`);
      await fresh.close();
    }
  }

  // A link that is malformed or over the page's limits is refused with a
  // message; the series of the visit stays on the screen, and the fragment
  // leaves the address. A link opened in the same tab (only the fragment
  // changes) starts with its series, the one on the screen set aside.
  {
    const toofar = path.join(scratch, "toofar.txt");
    fs.writeFileSync(toofar, "1 2\n11 3\n");
    const far = refused(native, toofar);
    // clang-format off
    const LINKS = [
      { name: "a word",        hash: "series=1,2;x,3",                         words: ["point 2 is \"x,3\"", "as Copy link writes it"] },
      { name: "one number",    hash: "series=1,2;3",                           words: ["point 2 is \"3\""] },
      { name: "21 points",     hash: "series=" + Array(21).fill("1,1").join(";"), words: ["21 points", "at most 20"] },
      { name: "out of range",  hash: "series=1,2;11,3",                        words: ["point 2: " + far] },
      { name: "too long",      hash: "series=1," + "2".padEnd(1999, "0"),      words: ["2,001 characters", "2,000"] },
      { name: "empty",         hash: "series=",                                words: ["no series"] },
      { name: "a stray %",     hash: "series=1,2;%E0%A4%A",                    words: ["stray"] },
    ];
    // clang-format on
    check(far.length > 8, "the native program refuses 11: " + far);
    await page.setViewport(DESKTOP);
    await t.open("");
    await t.presskeys(TYPED);
    for (const l of LINKS) {
      await page.goto("about:blank");
      await page.goto(origin + "/#" + l.hash);
      await t.settle();
      const shown = await page.evaluate(() => [document.getElementById("message").textContent, location.hash, trendal.state]);
      check(l.words.every((w) => shown[0].includes(w)) && shown[0].includes("Your series (3 points) is on the screen as it was.") &&
            shown[1] === "" && shown[2] === "waiting", `link with ${l.name}: ${JSON.stringify(shown)}`);
      t.comparecanvas(await t.canvaspixels(), t.nativeshot("vga", "", ["--series", typedfile]), `link with ${l.name}: the kept series stays`);
    }
    const sample = fs.readFileSync(samplefile, "utf8").trim().split("\n").filter((l) => !l.startsWith("#"))
      .map((l) => l.trim().split(/\s+/).join(",")).join(";");
    const starts = await page.evaluate(() => trendal.starts);
    await page.evaluate((h) => { location.hash = h; }, "series=" + sample);
    await page.waitForFunction((n) => trendal.starts > n, { timeout: 20000 }, starts);
    await t.settle();
    const here = await page.evaluate(() => [document.getElementById("message").textContent, location.hash]);
    check(here[0] === "Started with the series of the link (11 points). The series that was on the screen (3 points) is under Recent series." &&
          here[1] === "", "a link opened in the same tab: " + JSON.stringify(here));
    t.comparecanvas(await t.canvaspixels(), t.nativeshot("vga", "", ["--series", samplefile]), "a link opened in the same tab: its series");
    await page.evaluate(() => { location.hash = "series=1,2;x"; });
    await page.waitForFunction(() => document.getElementById("message").textContent.includes("goes on as it was"), { timeout: 20000 });
    check(await page.evaluate(() => trendal.starts) === starts + 1, "a refused link in the same tab: the program goes on: " + (await t.message()));
  }

  // The two schemes: the light one under prefers-color-scheme: light, the
  // dark one else; in both, at both sizes, with the results, Recent series,
  // the link and the key names shown, axe-core finds no violation, every
  // button's border and the focus ring stand out 3:1 from what is behind
  // them, and the link to the licence is legible.
  {
    const contrast = (p) => p.evaluate(() => {
      const rgb = (c) => (c.match(/[\d.]+/g) || []).map(Number);
      const lum = ([r, g, b]) => [r, g, b].map((v) => (v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4)
        .reduce((s, v, i) => s + v * [0.2126, 0.7152, 0.0722][i], 0);
      const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);
      const behind = (e) => {
        for (let n = e.parentElement; n; n = n.parentElement) {
          const c = rgb(getComputedStyle(n).backgroundColor);
          if (c.length === 3 || c[3] > 0) return c.slice(0, 3);
        }
        return [255, 255, 255];
      };
      const page = rgb(getComputedStyle(document.body).backgroundColor);
      const focus = rgb(getComputedStyle(document.documentElement).getPropertyValue("--focus").trim().replace(/^#(..)(..)(..)$/, (m, r, g, b) => `rgb(${parseInt(r, 16)},${parseInt(g, 16)},${parseInt(b, 16)})`));
      const weakest = Array.from(document.querySelectorAll("button"), (b) => b.checkVisibility() ? ratio(rgb(getComputedStyle(b).borderTopColor), behind(b)) : 99);
      const link = document.querySelector('#guide a[href="copyright.txt"]');
      return { page: lum(page), focus: ratio(focus, page), border: Math.min(...weakest), link: ratio(rgb(getComputedStyle(link).color), behind(link)) };
    });
    for (const scheme of ["dark", "light"]) {
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      for (const [name, view] of SIZES) {
        await page.setViewport(view);
        await t.open("");
        await t.presskeys("e s d Esc o Esc");
        await page.click("#link");
        await page.click("#keyhelp summary");
        await t.settle();
        await page.evaluate(() => { scrollTo(0, 0); document.getElementById("side").scrollTop = 0; });
        if (shots && name === "phone") await page.screenshot({ path: path.join(shots, `phone-${scheme}.png`) });
        if (shots && name === "desktop" && scheme === "light") await page.screenshot({ path: path.join(shots, "desktop-light.png") });
        const c = await contrast(page);
        check((scheme === "light" ? c.page > 0.8 : c.page < 0.05) && c.focus >= 3 && c.border >= 3 && c.link >= 4.5,
              `${scheme} scheme, ${name}: ${JSON.stringify(c)}`);
        await page.evaluate(axesource);
        const found = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] })
          .then((r) => r.violations.map((v) => `${v.id}: ${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ")}`)));
        check(found.length === 0, `axe-core, ${scheme} scheme, ${name}: ${JSON.stringify(found)}`);
      }
    }
    await page.emulateMediaFeatures([]);
    await page.setViewport(DESKTOP);
  }

  // Lighthouse's accessibility audit (its own run of axe-core and its
  // checks besides) gives the page 100 on a phone (390 x 844) and on a
  // desktop, each in a fresh browser.
  {
    const { default: lighthouse } = await import("lighthouse");
    const { default: desktop } = await import("lighthouse/core/config/desktop-config.js");
    const phone = { formFactor: "mobile", screenEmulation: { mobile: true, width: 390, height: 844, deviceScaleFactor: 3, disabled: false } };
    for (const [name, flags, config] of [["phone", phone, undefined], ["desktop", {}, desktop]]) {
      const fresh = await browser.createBrowserContext();
      const p = await fresh.newPage();
      await t.speak(p, "pl-PL");  // the native program's edition, as the first tab
      const { lhr } = await lighthouse(origin + "/", { onlyCategories: ["accessibility"], output: "json", logLevel: "error", ...flags }, config, p);
      const a11y = lhr.categories.accessibility;
      const short = a11y.auditRefs.filter((r) => r.weight > 0 && lhr.audits[r.id].score !== null && lhr.audits[r.id].score < 1).map((r) => r.id);
      check(a11y.score === 1 && lhr.configSettings.formFactor === (name === "phone" ? "mobile" : "desktop"),
            `Lighthouse accessibility, ${name}: ${Math.round(a11y.score * 100)} (${short.join(", ")})`);
      figures[`lighthouse${name}`] = Math.round(a11y.score * 100);
      await fresh.close();
    }
  }

  // Text from outside (parameters, file names) is shown with its unseen
  // characters written out (a right-to-left override, an isolate, a zero
  // width) and right-to-left words set apart, so nothing turns the words
  // after it; the key script's names as the native program writes them.
  {
    const unseen = /[\p{Cc}\p{Cf}]/gu;
    const clean = (text) => Array.from(text.matchAll(unseen), (m) => m[0]).every((c) => c === "\u2068" || c === "\u2069");
    // clang-format off
    const ROWS = [
      { name: "override in series=",  query: "series=" + encodeURIComponent("\u202Eevil.txt"), words: ["[U+202E]evil.txt"] },
      { name: "isolate in adapter=",  query: "adapter=" + encodeURIComponent("vga\u2066"),     words: ["\"vga[U+2066]\""] },
      { name: "zero width in mono=",  query: "mono=" + encodeURIComponent("a\u200Bmber"),       words: ["\"a[U+200B]mber\""] },
      { name: "override in keys=",    query: "keys=e+" + encodeURIComponent("\u202E"),          words: ["\"\\xE2\\x80\\xAE\""] },
    ];
    // clang-format on
    for (const r of ROWS) {
      await t.open(r.query);
      const shown = await t.message();
      check(r.words.every((w) => shown.includes(w)) && clean(shown), `${r.name}: ${JSON.stringify(shown)}`);
    }
    for (const [name, view] of SIZES) {
      await page.setViewport(view);
      await t.open("");
      const drop = (text, file) => page.evaluate((text, file) => {
        const files = new DataTransfer();
        files.items.add(new File([text], file, { type: "text/plain" }));
        document.getElementById("screen").dispatchEvent(new DragEvent("drop", { dataTransfer: files, bubbles: true, cancelable: true }));
      }, text, file);
      await drop("x\n", "\u202Etxt.exe");
      await page.waitForFunction(() => document.getElementById("message").textContent.includes("not opened"), { timeout: 20000 });
      const bad = await t.message();
      check(bad.startsWith("The file [U+202E]txt.exe was not opened") && clean(bad), `${name}: a file name with an override: ${JSON.stringify(bad)}`);
      await drop(fs.readFileSync(samplefile, "utf8"), "\u05E1\u05D3\u05E8\u05D4\u202E.txt");
      await page.waitForFunction(() => trendal.starts === 2, { timeout: 20000 });
      await t.settle();
      const good = await page.evaluate(() => [document.getElementById("message").textContent, document.querySelector("#recentlist .bring").textContent]);
      const set = "\u2068\u05E1\u05D3\u05E8\u05D4[U+202E].txt\u2069";
      check(good[0].startsWith(`Started with ${set} (11 points).`) && good[1].includes(`opened from ${set},`) && good.every(clean),
            `${name}: a right-to-left file name set apart: ${JSON.stringify(good)}`);
    }
    await page.setViewport(DESKTOP);
  }

  // A first visit costs the site once: a fresh browser opens a link (the
  // checker's worker starts at once), fits, and its service worker keeps
  // the site; the server has sent each of the site's files at most once.
  // There, with a service worker running, the page says it works offline.
  for (const [name, view] of SIZES) {
    const names = fs.readdirSync(t.site), weight = names.reduce((s, f) => s + fs.statSync(path.join(t.site, f)).size, 0);
    const fresh = await browser.createBrowserContext();
    const p = await fresh.newPage();
    await t.speak(p, "pl-PL");  // the native program's edition, as the first tab
    await p.setViewport(view);
    const from = t.sent.length;
    await p.goto(origin + "/#series=1,2;3.5,5;6,4");
    await t.settle(p);
    await p.evaluate(async () => { await navigator.serviceWorker.ready; });
    await p.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
    const kept = await p.evaluate(async (n) => {
      const cache = await caches.open((await caches.keys()).find((k) => k.startsWith("trendal-")));
      return (await Promise.all(n.map(async (f) => (await cache.match(f)) !== undefined))).filter(Boolean).length;
    }, names.filter((f) => f !== "sw.js"));
    await t.presskeys("e o", p);
    const sent = t.sent.slice(from).filter((s) => s.url === "/" || names.includes(s.url.slice(1)));
    const times = new Map();
    for (const s of sent) times.set(s.url === "/" ? "/index.html" : s.url, (times.get(s.url === "/" ? "/index.html" : s.url) || 0) + 1);
    const twice = [...times].filter(([, n]) => n > 1), bytes = sent.reduce((s, x) => s + x.bytes, 0);
    check(kept === names.length - 1 && twice.length === 0 && bytes <= weight,
          `${name}: a first visit: ${bytes} bytes sent for a site of ${weight}, ${kept} files kept, twice: ${JSON.stringify(twice)}`);
    check(await p.evaluate(() => !document.getElementById("offline").hidden && (document.getElementById("message").textContent.startsWith("Fitted 3 points"))),
          `${name}: with a service worker the page says it works offline`);
    await fresh.close();
  }

  // Served without HTTPS away from localhost there is no service worker and
  // no clipboard: the page does not say it works offline, and Copy results
  // and Copy link say why they cannot copy, the link shown selected.
  for (const [name, view] of SIZES) {
    const fresh = await browser.createBrowserContext();
    const p = await fresh.newPage();
    await t.speak(p, "pl-PL");  // the native program's edition, as the first tab
    await p.setViewport(view);
    await p.goto(`http://${t.insecure}:${new URL(origin).port}/`);
    await t.settle(p);
    await t.presskeys("e s d Esc Esc", p);
    const state = await p.evaluate(() => [window.isSecureContext, "serviceWorker" in navigator, document.getElementById("offline").hidden,
                                          document.getElementById("guide").innerText.includes("offline")]);
    check(JSON.stringify(state) === JSON.stringify([false, false, true, false]), `${name}: without HTTPS, no offline words: ${JSON.stringify(state)}`);
    await clear(p);
    await act(p, "copy", name === "phone");
    const copysaid = await said(p);
    await clear(p);
    await act(p, "link", name === "phone");
    const linksaid = await said(p);
    const selected = await p.evaluate(() => { const f = document.getElementById("linktext"); return document.activeElement === f && f.selectionStart === 0 && f.selectionEnd === f.value.length && f.value.includes("#series="); });
    check(copysaid.includes("HTTPS") && copysaid.includes("Results as text") && linksaid.includes("HTTPS") && linksaid.includes("copy by hand") && selected,
          `${name}: without HTTPS the copies say why: ${copysaid} / ${linksaid} / selected ${selected}`);
    await fresh.close();
  }
  return figures;
}
