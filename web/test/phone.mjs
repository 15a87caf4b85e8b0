// Browser tests of the page on a phone (390 x 844 upright, 844 x 390 on
// its side, touch only) and on a desktop: the first steps in the first
// screen and the keys they name giving the fit, full screen with the key
// pad (a tap on its Esc reaching the program, a Leave full screen button),
// the desktop's full screen as it was, the layout's shift while a kept
// series comes back, and a file of 12 MB read while a timer on the page
// keeps ticking.
//
// Run by test.mjs, which hands over its page, its helpers and its check;
// the layout's shifts are handed back as figures.
import fs from "node:fs";
import path from "node:path";

export const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const LANDSCAPE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
export const DESKTOP = { width: 1280, height: 800 };
const TYPED = "e s l 3 Tab 1 Tab 2 Tab 3 . 5 Tab 5 Tab 6 Tab 4 Esc Esc";  // (1, 2) (3.5, 5) (6, 4)

// Taps on the key pad, each found by its accessible name, each waited for.
export async function taps(t, p, keys) {
  for (const token of keys.split(/\s+/).filter((k) => k !== "")) {
    const waits = await p.evaluate(() => trendal.waits);
    await (await p.$(`#pad ::-p-aria([name="${token}"][role="button"])`)).tap();
    await p.waitForFunction((n) => (trendal.waits > n && trendal.state === "waiting") || trendal.state === "ended",
                            { timeout: 30000, polling: 10 }, waits);
  }
  await t.settle(p);
}

// Where the parts of the page are: their boxes, and whether they are shown.
function boxes(p, ids) {
  return p.evaluate((ids) => {
    const out = { inner: [innerWidth, innerHeight], scroll: scrollY, full: document.fullscreenElement ? document.fullscreenElement.tagName.toLowerCase() : null };
    for (const id of ids) {
      const e = document.getElementById(id), r = e.getBoundingClientRect();
      out[id] = { top: r.top, bottom: r.bottom, left: r.left, right: r.right, w: r.width, h: r.height, shown: e.checkVisibility() && r.height > 0 };
    }
    return out;
  }, ids);
}
const inview = (b, inner) => b.shown && b.top >= -0.5 && b.left >= -0.5 && b.bottom <= inner[1] + 0.5 && b.right <= inner[0] + 0.5;

export async function phonetests(t) {
  const { page, check, scratch, fixtures, shots } = t;
  const figures = {};
  const samplefile = path.join(fixtures, "sample.txt");
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);  // the screenshots' scheme

  // The first steps: one line naming the keys of a first fit (E, S, D, Esc,
  // O, Esc), in the first screen without scrolling, above the pad on a
  // phone, with the results text right under the pad; tapped as it says,
  // the keys give the fitted screen with all five results in view. The
  // guide says that Esc closes the Edit menu after O.
  for (const [name, view] of [["phone", PHONE], ["desktop", DESKTOP]]) {
    await page.setViewport(view);
    await t.open("");
    const b = await boxes(page, ["firststeps", "pad", "screen", "results", "message"]);
    const words = await page.evaluate(() => {
      const hint = document.getElementById("firststeps");
      return { keys: Array.from(hint.querySelectorAll("kbd"), (k) => k.textContent), lines: hint.getClientRects().length,
               height: hint.getBoundingClientRect().height, line: parseFloat(getComputedStyle(hint).lineHeight),
               guide: document.getElementById("guide").textContent.replace(/\s+/g, " ") };
    });
    check(inview(b.firststeps, b.inner) && b.scroll === 0 && JSON.stringify(words.keys) === JSON.stringify(["E", "S", "D", "Esc", "O", "Esc"]) &&
          (name !== "phone" || words.height < 1.5 * words.line), `${name}: the first steps in the first screen${name === "phone" ? ", on one line" : ""}: ${JSON.stringify([b.firststeps, words.keys, words.height])}`);
    check(/O fit \(Obliczenia\); the Edit menu stays open over the last results until Esc closes it/.test(words.guide),
          `${name}: the guide says Esc closes the Edit menu after O`);
    if (name === "phone") {
      check(b.pad.shown && b.firststeps.top >= b.screen.bottom && b.firststeps.bottom <= b.pad.top && inview(b.pad, b.inner),
            "phone: the first steps between the picture and the pad, the pad in view: " + JSON.stringify([b.screen, b.firststeps, b.pad]));
      check(b.results.top - b.pad.bottom >= 0 && b.results.top - b.pad.bottom <= 12 && inview(b.results, b.inner),
            "phone: the results text right under the pad: " + JSON.stringify([b.pad, b.results]));
      await taps(t, page, "e s d Esc o Esc");
      await page.evaluate(() => scrollTo(0, 0));
      if (shots) await page.screenshot({ path: path.join(shots, "phone-portrait.png") });
    } else {
      check(!b.pad.shown && b.firststeps.top >= b.message.bottom, "desktop: the first steps under the message, no pad");
      await t.presskeys("e s d Esc o Esc");
      if (shots) await page.screenshot({ path: path.join(shots, "desktop.png") });
    }
    t.comparecanvas(await t.canvaspixels(), t.nativeshot("vga", "e s d Esc o Esc"), `${name}: the first steps' keys give the fit`);
  }
  await page.setViewport(LANDSCAPE);
  await t.open("");
  await taps(t, page, "e s d Esc o Esc");
  await page.evaluate(() => scrollTo(0, 0));
  if (shots) await page.screenshot({ path: path.join(shots, "phone-landscape.png") });

  // Full screen on a phone takes the picture and the pad: under it upright,
  // beside it on its side, every key in view, and a visible Leave full
  // screen button. A tap on the pad's Esc reaches the program (the quit
  // question), N answers it, and Leave full screen gives the page back.
  for (const [name, view, beside] of [["upright", PHONE, false], ["on its side", LANDSCAPE, true]]) {
    await page.setViewport(view);
    await t.open("");
    await (await page.$("#full")).tap();
    await page.waitForFunction(() => {
      const c = document.getElementById("screen").getBoundingClientRect(), s = document.getElementById("stage");
      return document.fullscreenElement !== null && (Math.abs(c.width - s.clientWidth) < 1 || Math.abs(c.height - s.clientHeight) < 1);
    }, { timeout: 5000 }).catch(() => {});
    const b = await boxes(page, ["screen", "pad", "leave", "bar", "guide", "stage"]);
    const keys = await page.evaluate(() => Array.from(document.querySelectorAll("#pad button"), (k) => {
      const r = k.getBoundingClientRect();
      return [r.left, r.top, r.right, r.bottom, Math.min(r.width, r.height)];
    }));
    const where = beside ? b.pad.left >= b.screen.right - 0.5 : b.pad.top >= b.screen.bottom - 0.5;
    const fills = Math.abs(b.screen.w - b.stage.w) < 1 || Math.abs(b.screen.h - b.stage.h) < 1;
    check(b.full === "main" && where && Math.abs(b.screen.w * 3 - b.screen.h * 4) < 0.1 && fills && inview(b.screen, b.inner),
          `full screen ${name}: the picture and the pad ${beside ? "beside" : "under"} it: ${JSON.stringify([b.full, b.screen, b.pad, b.stage])}`);
    check(keys.length === 35 && keys.every(([l, tp, r, bt, size]) => size >= 44 && l >= 0 && tp >= 0 && r <= b.inner[0] + 0.5 && bt <= b.inner[1] + 0.5),
          `full screen ${name}: every key in view and 44 pixels or more: ${JSON.stringify(keys.slice(-3))}`);
    check(inview(b.leave, b.inner) && !b.bar.shown && !b.guide.shown, `full screen ${name}: Leave full screen shown, the rest of the page not: ${JSON.stringify(b.leave)}`);
    if (shots) await page.screenshot({ path: path.join(shots, `fullscreen-${beside ? "landscape" : "portrait"}.png`) });
    await taps(t, page, "Esc");
    const reached = await page.evaluate(() => [trendal.keywords, document.fullscreenElement !== null]);
    check(JSON.stringify(reached) === JSON.stringify([[0x011b], true]), `full screen ${name}: the pad's Esc reached the program and full screen stays: ${JSON.stringify(reached)}`);
    t.comparecanvas(await t.canvaspixels(), t.nativeshot("vga", "Esc"), `full screen ${name}: Esc tapped`);
    await taps(t, page, "n");
    t.comparecanvas(await t.canvaspixels(), t.nativeshot("vga", "Esc n"), `full screen ${name}: N tapped`);
    await (await page.$("#leave")).tap();
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 }).catch(() => {});
    const after = await boxes(page, ["screen", "bar", "leave"]);
    check(after.full === null && after.bar.shown && !after.leave.shown && (beside || Math.abs(after.screen.w - 390) < 0.01),
          `full screen ${name}: left by its button: ${JSON.stringify([after.full, after.screen.w])}`);
  }

  // On a desktop, full screen is the picture alone as before; with the key
  // pad asked for, it takes the pad too, beside the picture.
  {
    await page.setViewport(DESKTOP);
    await t.open("");
    for (const [pad, wanted] of [[false, "div"], [true, "main"]]) {
      if (pad) await page.click("#padswitch");
      await page.click("#full");
      await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 }).catch(() => {});
      const b = await boxes(page, ["screen", "pad", "leave"]);
      const ok = pad ? b.pad.shown && b.pad.left >= b.screen.right - 0.5 && inview(b.leave, b.inner) : !b.pad.shown && !b.leave.shown;
      check(b.full === wanted && ok, `desktop full screen ${pad ? "with" : "without"} the pad: ${JSON.stringify([b.full, b.pad.shown, b.leave.shown])}`);
      await page.evaluate(() => document.exitFullscreen());
      await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 }).catch(() => {});
    }
    await page.evaluate(() => localStorage.removeItem("trendal.pad"));
  }

  // The page's layout hardly shifts while it starts with a kept series: the
  // picture's room and the message's are there from the start. Every shift
  // counts (nothing is typed or tapped in that tab, and Chrome marks the
  // shifts of the first half second after a navigation as after input).
  for (const [name, view] of [["phone", PHONE], ["desktop", DESKTOP]]) {
    await page.setViewport(view);
    await t.open("");
    await t.presskeys(TYPED);
    const p = await t.browser.newPage();
    await t.speak(p, "pl-PL");  // the native program's edition, as the first tab
    await p.setViewport(view);
    await p.evaluateOnNewDocument(() => {
      window.shifts = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.shifts.push(e.value);
      }).observe({ type: "layout-shift", buffered: true });
    });
    await p.goto(t.origin + "/");
    await t.settle(p);
    await new Promise((r) => setTimeout(r, 500));
    const shown = await p.evaluate(() => [window.shifts, document.getElementById("message").textContent]);
    const sum = shown[0].reduce((a, b) => a + b, 0);
    figures[`layoutshift${name}`] = Number(sum.toFixed(4));
    check(shown[1].includes("(3 points) is back") && sum <= 0.1, `${name}: the layout shifts ${sum.toFixed(3)} (${shown[0].length} shifts) while the kept series comes back: ${shown[1]}`);
    await p.close();
  }

  // A valid series file of 12 MB (its points, then six million lines of
  // comment, seconds of reading) is read in the checker's worker: the page
  // goes on answering (a timer on it ticks every 20 ms, no task runs 200 ms),
  // says it is reading, and starts with the file's series as --series does.
  // A file over the 16 MB limit is refused before it is read.
  {
    const big = path.join(scratch, "big.txt"), over = path.join(scratch, "over.txt");
    const points = fs.readFileSync(samplefile, "utf8").replace(/\n*$/, "\n");
    fs.writeFileSync(big, points + "#\n".repeat(Math.ceil((12 * 1024 * 1024 - points.length) / 2)));
    fs.writeFileSync(over, Buffer.alloc(16 * 1024 * 1024 + 1, "#"));
    const native = t.nativeshot("vga", "", ["--series", big]);
    for (const [name, view] of [["phone", PHONE], ["desktop", DESKTOP]]) {
      await page.setViewport(view);
      await t.open("");
      await page.evaluate(() => {
        window.gaps = [];
        window.tasks = [];
        window.readingsaid = false;
        let last = performance.now();
        window.ticker = setInterval(() => {
          const now = performance.now();
          window.gaps.push(now - last);
          last = now;
          if (document.getElementById("message").textContent.startsWith("Reading big.txt")) window.readingsaid = true;
        }, 20);
        new PerformanceObserver((list) => { for (const e of list.getEntries()) window.tasks.push(e.duration); }).observe({ type: "longtask" });
      });
      const starts = await page.evaluate(() => trendal.starts);
      await (await page.$("#file")).uploadFile(big);
      await page.waitForFunction((n) => trendal.starts > n, { timeout: 60000 }, starts);
      await t.settle(page);
      const timing = await page.evaluate(() => {
        clearInterval(window.ticker);
        return { gaps: window.gaps.length, slowest: Math.max(...window.gaps), task: Math.max(0, ...window.tasks), said: window.readingsaid };
      });
      check(timing.gaps >= 20 && timing.slowest < 200 && timing.task < 200 && timing.said,
            `${name}: a 12 MB file read while the page answers: ${JSON.stringify(timing)}`);
      t.comparecanvas(await t.canvaspixels(), native, `${name}: started with the 12 MB file`);
      const n = await page.evaluate(() => trendal.starts);
      await (await page.$("#file")).uploadFile(over);
      await page.waitForFunction(() => document.getElementById("message").textContent.includes("over.txt"), { timeout: 20000 });
      const said = await t.message();
      check(said.includes("16,777,217 bytes") && said.includes("goes on as it was") && (await page.evaluate(() => trendal.starts)) === n,
            `${name}: a file over 16 MB refused: ${said}`);
    }
  }
  await page.emulateMediaFeatures([]);
  await page.setViewport(DESKTOP);
  return figures;
}
