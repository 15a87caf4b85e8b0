// Browser tests of what the page keeps: nothing the user typed is lost, and
// the Recent series brings it back. A series= link that fails (a missing
// file, a web page, an empty answer) and one that works, a keys= link then a
// reload after the user's own edit, Start empty, two tabs, a browser that
// refuses its storage or has it full; in each the user's series is on the
// screen or one tap away, the messages say which, and what the screen
// shows is the native program's screen for that series. Then the list
// itself: ten distinct series at most, by keyboard too, and its Remove.
//
// Run by test.mjs, which hands over its page, its helpers and its check.
import fs from "node:fs";
import path from "node:path";

// clang-format off
const TYPED = "e s l 3 Tab 1 Tab 2 Tab 3 . 5 Tab 5 Tab 6 Tab 4 Esc Esc";  // (1, 2) (3.5, 5) (6, 4)
const OTHER = "e s l 2 Tab 4 Tab 4 Tab 8 Tab 8 Esc Esc";                  // (4, 4) (8, 8)
// clang-format on

export async function recenttests(t) {
  const { browser, page, origin, scratch, fixtures, check } = t;
  const typedfile = path.join(scratch, "typed.txt"), otherfile = path.join(scratch, "other.txt");
  const samplefile = path.join(fixtures, "sample.txt");
  fs.writeFileSync(typedfile, "1 2\n3.5 5\n6 4\n");
  fs.writeFileSync(otherfile, "4 4\n8 8\n");
  fs.writeFileSync(path.join(scratch, "empty.txt"), "");

  // The screen of a tab against the native start screen with that series file (or none).
  const shows = async (p, file, what) =>
    t.comparecanvas(await t.canvaspixels(p), t.nativeshot("vga", "", file ? ["--series", file] : []), what);
  const kept = (p) => p.evaluate(() => JSON.parse(localStorage.getItem("trendal.series")));
  const address = (p) => p.evaluate(() => location.search);
  // The Recent series as the page lists them: each entry's button name, and whether it is the screen's.
  const listed = (p) => p.evaluate(() => Array.from(document.querySelectorAll("#recentlist .bring"),
                                                     (b) => ({ name: b.textContent, here: b.getAttribute("aria-current") === "true" })));
  const named = async (p, start) => (await listed(p)).find((e) => e.name.startsWith(start)) || null;
  const starts = (p) => p.evaluate(() => trendal.starts);
  async function restarted(p, before) {
    await p.waitForFunction((n) => trendal.starts > n, { timeout: 20000 }, before);
    await t.settle(p);
  }
  // One tap on an entry, found by its accessible name.
  async function bring(p, start, what) {
    const e = await named(p, start);
    const b = e ? await p.$(`::-p-aria([name="${e.name}"][role="button"])`) : null;
    check(b !== null, `${what}: Recent series has "${start}…": ${JSON.stringify(await listed(p))}`);
    if (b === null) return;
    const n = await starts(p);
    await b.click();
    await restarted(p, n);
  }
  async function newtab(query, setup) {
    const p = await browser.newPage();
    await t.speak(p, "pl-PL");  // the native program's edition, as the first tab
    const errors = [];
    p.on("pageerror", (e) => errors.push(e.message));
    if (setup) await p.evaluateOnNewDocument(setup);
    await p.goto(origin + "/" + (query ? "?" + query : ""));
    await t.settle(p);
    return { p, errors };
  }

  // A series= link that fails leaves the series kept as it was, on the
  // screen, and says why; a later plain visit still has it.
  {
    await t.open("");
    await t.presskeys(TYPED);
    const before = await kept(page);
    check(before !== null && before.points === 3, "the typed series is kept: " + JSON.stringify(before));
    // clang-format off
    const LINKS = [
      { name: "a missing file",   query: "series=fixtures/nothing.txt", words: ["nothing.txt", "could not be loaded", "404"] },
      { name: "a web page",       query: "series=./",                   words: ["web page"] },
      { name: "an empty answer",  query: "series=scratch/empty.txt",    words: ["empty.txt", "no points"] },
    ];
    // clang-format on
    for (const l of LINKS) {
      const { p, errors } = await newtab(l.query);
      const said = await t.message(p);
      check(l.words.every((w) => said.includes(w)) && said.includes("Your series (3 points) is on the screen as it was."),
            `${l.name}: ${said}`);
      await shows(p, typedfile, `${l.name}: the kept series on the screen`);
      check(JSON.stringify(await kept(p)) === JSON.stringify(before), `${l.name}: the kept series is as it was`);
      check((await address(p)) === "" && errors.length === 0, `${l.name}: the link left the address, no errors: ${errors}`);
      await p.close();
    }
    const { p } = await newtab("");
    check((await t.message(p)).includes("(3 points) is back"), "a plain visit after the failed links: " + (await t.message(p)));
    await shows(p, typedfile, "a plain visit after the failed links");
    await p.close();
  }

  // A series= link that works opens its series, and the one before is a
  // tap away; a reload opens neither the link nor the script again.
  {
    await t.open("series=fixtures/sample.txt", { keep: true });
    const said = await t.message();
    check(said === "Started with sample.txt from the link (11 points). Your previous series (3 points) is one tap away, under Recent series.",
          "a working link: " + said);
    await shows(page, samplefile, "a working link: its series");
    check((await address(page)) === "", "the link left the address: " + (await address(page)));
    const link = await named(page, "11 points, from a link to sample.txt, today");
    check(link !== null && link.here && (await named(page, "3 points, typed, today")) !== null,
          "a working link: both series listed: " + JSON.stringify(await listed(page)));
    await bring(page, "3 points, typed", "after a working link");
    check((await t.message()).startsWith("Brought back: 3 points, typed, today"), "brought back: " + (await t.message()));
    await shows(page, typedfile, "after a working link: the series before, brought back");
    await t.collectdownloads();
    await page.reload();
    await t.settle();
    check((await t.message()).startsWith("The series of your last visit (3 points) is back."), "reload after a link: " + (await t.message()));
    await shows(page, typedfile, "reload after a link: no link opened again");
  }

  // A keys= link typed over the kept series, the user's own edit, a reload:
  // the edit is on the screen, the script is not typed again, and both the
  // series it was typed over and the sample it typed are a tap away.
  {
    await t.open("");
    await t.presskeys(TYPED);
    await t.open("keys=e+s+d+Esc+Esc", { keep: true });
    check((await t.message()) === "The keys= script is typed over the series of your last visit (3 points), which Recent series brings back.",
          "a keys= link over the kept series: " + (await t.message()));
    t.comparecanvas(await t.canvaspixels(), t.nativeshot("vga", "e s d Esc Esc", ["--series", typedfile]), "a keys= link over the kept series");
    check((await address(page)) === "", "the script left the address: " + (await address(page)));
    await t.presskeys(OTHER);
    await t.collectdownloads();
    await page.reload();
    await t.settle();
    const said = await t.message();
    check(said.startsWith("The series of your last visit (2 points) is back.") && (await page.evaluate(() => trendal.script)) === null,
          "reload after the user's edit, no script typed: " + said);
    await shows(page, otherfile, "reload after a keys= link: the user's edit");
    const sample = await named(page, "11 points, the sample, today"), mine = await named(page, "2 points, typed, today");
    check(sample !== null && !sample.here && mine !== null && mine.here && (await named(page, "3 points, typed, today")) !== null,
          "the series before, the sample and the edit listed: " + JSON.stringify(await listed(page)));
    await bring(page, "11 points, the sample", "after a keys= link");
    await shows(page, samplefile, "the sample brought back");
    await bring(page, "3 points, typed", "after a keys= link");
    await shows(page, typedfile, "the series the script was typed over brought back");
    await bring(page, "2 points, typed", "after a keys= link");
    await shows(page, otherfile, "the user's edit brought back again");
  }

  // Start empty sets the series aside in the Recent series, and says so;
  // it comes back by keyboard: Ctrl-Up, Tab to the entry, Enter.
  {
    await t.open("");
    await t.presskeys(TYPED);
    const n = await starts(page);
    await page.click("#empty");
    await restarted(page, n);
    check((await t.message()) === "Started with no points. Your series (3 points) is under Recent series: one tap brings it back.",
          "Start empty: " + (await t.message()));
    await shows(page, null, "Start empty");
    check((await kept(page)) === null && (await named(page, "3 points, typed")) !== null, "Start empty: listed, not kept");
    await page.keyboard.down("Control");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.up("Control");
    const focused = () => page.evaluate(() => [document.activeElement.className, document.activeElement.textContent]);
    for (let i = 0; i < 30 && (await focused())[0] !== "bring"; ++i) await page.keyboard.press("Tab");
    const at = await focused(), m = await starts(page);
    check(at[0] === "bring" && at[1].startsWith("3 points, typed"), "Tab reaches the Recent series: " + JSON.stringify(at));
    await page.keyboard.press("Enter");
    await restarted(page, m);
    await shows(page, typedfile, "brought back by keyboard after Start empty");
    check((await kept(page)).points === 3, "brought back: kept again");
    await page.keyboard.press("Escape");
  }

  // Two tabs: each hears when the other kept another series and says so;
  // both series are listed in both; a reload of either brings back its own.
  {
    await t.open("");
    await t.presskeys(TYPED);
    const { p: other, errors } = await newtab("");
    await shows(other, typedfile, "a second tab opens with the kept series");
    await other.bringToFront();
    const n = await starts(other);
    await other.click("#empty");
    await restarted(other, n);
    await t.presskeys(OTHER, other);
    await page.waitForFunction(() => document.getElementById("message").textContent.startsWith("Another tab"),
                               { timeout: 10000, polling: 50 }).catch(() => {});
    check((await t.message()) === "Another tab kept another series (2 points). This tab's series (3 points) stays on the screen; Recent series has both.",
          "the first tab hears of the second: " + (await t.message()));
    t.comparecanvas(await t.canvaspixels(), t.nativeshot("vga", TYPED), "the first tab's screen stays as the user left it");
    check((await named(page, "2 points, typed")) !== null && (await named(page, "3 points, typed")).here,
          "the first tab lists both: " + JSON.stringify(await listed(page)));
    await page.bringToFront();
    await t.collectdownloads();
    await page.reload();
    await t.settle();
    check((await t.message()).startsWith("This tab's series (3 points) is back; another tab kept another one (2 points)"),
          "the first tab reloaded: " + (await t.message()));
    await shows(page, typedfile, "the first tab reloaded: its own series");
    await other.reload();
    await t.settle(other);
    await shows(other, otherfile, "the second tab reloaded: its own series");
    check((await named(other, "3 points, typed")) !== null && errors.length === 0, "the second tab lists the first's: " + errors);
    await other.close();
    await bring(page, "2 points, typed", "the other tab's series");
    await shows(page, otherfile, "the other tab's series brought back");
  }

  // A browser that refuses its storage (private browsing) or has it full:
  // said once, and the visit goes on in memory, Recent series too.
  {
    // clang-format off
    const BROWSERS = [
      { name: "storage refused", setup: () => {
        for (const name of ["localStorage", "sessionStorage"])
          Object.defineProperty(window, name, { get() { throw new DOMException("The page may not use storage.", "SecurityError"); } });
      } },
      { name: "storage full", setup: () => {
        Storage.prototype.setItem = () => { throw new DOMException("The quota has been exceeded.", "QuotaExceededError"); };
      } },
    ];
    // clang-format on
    for (const b of BROWSERS) {
      const { p, errors } = await newtab("", b.setup);
      check(await p.evaluate(() => { try { localStorage.setItem("trendal.try", "1"); } catch (e) { return true; } return false; }),
            `${b.name}: the storage throws`);
      let n = await starts(p);
      await p.click("#empty");
      await restarted(p, n);
      await t.presskeys(TYPED, p);
      n = await starts(p);
      await p.click("#empty");
      await restarted(p, n);
      await bring(p, "3 points, typed", b.name);
      await shows(p, typedfile, `${b.name}: the series brought back from memory`);
      await t.presskeys(OTHER, p);
      const note = await p.evaluate(() => [document.getElementById("storagenote").hidden, document.getElementById("storagenote").textContent,
                                           document.getElementById("message").textContent]);
      check(!note[0] && note[1].split("this visit only").length === 2 && !note[2].includes("this visit only") && errors.length === 0,
            `${b.name}: said once: ${JSON.stringify(note)} ${errors}`);
      await p.close();
    }
  }

  // The list: ten distinct series at most, the newest first; a series
  // opened twice is listed once; Remove takes one off, and nothing else does.
  {
    await t.open("");
    const files = [];
    for (let k = 1; k <= 11; ++k) {
      files.push(path.join(scratch, `one${k}.txt`));
      fs.writeFileSync(files[k - 1], `${k % 10} ${k / 2}\n`);
    }
    for (const f of [...files, files[10]]) {
      const n = await starts(page);
      await (await page.$("#file")).uploadFile(f);
      await restarted(page, n);
    }
    const names = (await listed(page)).map((e) => e.name.replace(/, today .*/, ""));
    const wanted = files.slice(1).reverse().map((f) => "1 point, opened from " + path.basename(f));
    check(JSON.stringify(names) === JSON.stringify(wanted), "ten distinct series, the newest first: " + JSON.stringify(names));
    const remove = await page.$(`::-p-aria([name="Remove ${(await listed(page))[3].name}"][role="button"])`);
    check(remove !== null, "the fourth entry's Remove button found by its name");
    if (remove) await remove.click();
    const left = (await listed(page)).map((e) => e.name.replace(/, today .*/, ""));
    check(JSON.stringify(left) === JSON.stringify(wanted.filter((w, i) => i !== 3)) &&
          (await t.message()).startsWith("Removed from Recent series: 1 point, opened from one8.txt"),
          "Remove takes one entry off: " + JSON.stringify(left) + " " + (await t.message()));
    await t.collectdownloads();
    await page.reload();
    await t.settle();
    check((await listed(page)).length === 9, "the list after a reload: " + JSON.stringify(await listed(page)));
    await t.forgetseries();
  }
}
