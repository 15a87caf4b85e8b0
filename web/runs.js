// The runs of the program. Each start is a fresh instance of the compiled
// module (checker.js); the run shown is current, and a newer run retires it.
// A run is what the program's front end calls (Module.page, host/web.cpp):
// its key events, its waits and pauses, its screen, beeps, PNG files (said
// with their names), series, fitting runs (said aloud, announce.js), the
// progress of the keys= script and its end. The series a run holds is
// kept as it changes: for the next visit, for a reload of this tab and in
// the Recent series (keepheld). The starts themselves are in starts.js.
import { sayfit } from "./announce.js";
import { instance } from "./checker.js";
import { remember, rewrite, issample } from "./history.js";
import { forgetlink } from "./params.js";
import { encodepng } from "./png.js";
import { layout } from "./layout.js";
import { showrecent } from "./recent.js";
import { showkeynames, showresults } from "./results.js";
import { download, quoted, say, saying, trendal } from "./shared.js";
import { beep } from "./sound.js";
import { keepseries, keeptab, nextnumber } from "./storage.js";

const PRINTSHEET = /^\/print\/job-(\d+)(?:-(\d+))?\.png$/;  // sheet k of job n (web.cpp's names)

const canvas = document.getElementById("screen"), context = canvas.getContext("2d", { alpha: false });
const again = document.getElementById("again");
const progressbox = document.getElementById("progressbox"), progressbar = document.getElementById("progress");

export let current = null;  // the run of the program that is shown now
let options = {};           // the URL's parameters that were not refused
let firststart = true;      // the keys= script is typed at the first start only

export function setoptions(o) { options = o; }
export function scriptahead() { return firststart && options.keys !== undefined; }
export function nofirststart() { firststart = false; }

class run {
  constructor(origin, settled, asopened) {
    this.events = [];          // key events for the program, taken by host/web.cpp
    this.waiter = null;
    this.frequency = 0;
    this.jobs = new Map();     // the run's print jobs: their numbers over the session
    this.held = null;          // {text, points}: the series as the program holds it
    this.gone = false;         // replaced by a newer run: it ends at its next wait
    this.origin = origin;      // where its next new entry of Recent series comes from ({kind, name})
    this.settled = settled;    // that entry stays as it is listed (a series it started with, or a script's)
    this.asopened = asopened;  // that entry is the series it started with, the sample or not
    this.entry = null;         // the entry its edits go on writing, if any
    this.told = 0;             // how often the program told the series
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
    if (this.gone) return Promise.resolve();
    if (this.frequency > 0) {
      trendal.tones.push([this.frequency, ms]);
      beep(this.frequency, ms);
    }
    return new Promise((resolve) => setTimeout(resolve, ms));
  }
  // A PNG file of the program: a sheet of a print job, or a screenshot.
  offer(path, pixels, w, h, palette, perx, pery, metre) {
    if (this.gone) return;
    const sheet = PRINTSHEET.exec(path);
    let name, words;
    if (sheet) {
      if (!this.jobs.has(sheet[1])) this.jobs.set(sheet[1], nextnumber("job"));
      const job = this.jobs.get(sheet[1]), k = sheet[2] || 1;
      name = `trendal-job-${job}-sheet-${k}.png`;
      words = `Sheet ${k} of print job ${job} is saved as ${name}.`;
    } else {
      name = "trendal-" + String(nextnumber("screenshot")).padStart(4, "0") + ".png";
      words = `The screenshot is saved as ${name}.`;
    }
    ++trendal.encoding;
    encodepng(pixels, w, h, Array.from(palette), perx, pery, metre)
      .then((blob) => download(name, blob))
      .then(() => { if (!this.gone) say(words); })
      .finally(() => { --trendal.encoding; });
  }
  series(text, points) {
    if (this.gone) return;
    this.held = { text, points };
    keepheld(this, text, points);
    showrecent(currentseries());
    showresults(currentseries());
  }
  // A fitting run drew new results.
  fitted() {
    const series = currentseries();
    if (!this.gone && series !== null) sayfit(series, () => current === this);
  }
  progress(done, total) {
    if (this.gone) return;
    trendal.script = [done, total];
    progressbox.hidden = done >= total;
    progressbar.max = total;
    progressbar.value = done;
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
    progressbox.hidden = true;
    if (status === 0) say("The program has ended. Start again starts it once more, with your series.");
    else if (saying() === "") say("The program stopped.");
    again.hidden = false;
    again.focus();
  }
}

// The series the program shown holds, null when it has no points.
export function currentseries() {
  return current !== null && current.held !== null && current.held.points > 0 ? current.held : null;
}

// A new run replaces the one shown; the page's state starts afresh.
function newrun(origin, settled, asopened) {
  if (current !== null) current.retire();
  current = new run(origin, settled, asopened);
  ++trendal.starts;
  trendal.state = "running";
  trendal.status = null;
  trendal.firstwait = null;
  trendal.tones = [];
  trendal.keywords = [];
  trendal.script = null;
  again.hidden = true;
  progressbox.hidden = true;
  return current;
}

// The series of a run kept as the program tells it: the first series of a
// run that started with one (or with a script) is listed as it came, and
// its edits make a typed entry of their own; the series of a run that
// started empty is one entry edited on. The sample is an entry of its own.
// No points forget the kept series (the entries stay), except at the first
// telling of a run, which is what it started with.
function keepheld(r, text, points) {
  const first = r.told++ === 0;
  keeptab(text, points);
  if (points === 0) {
    r.entry = null;
    if (!first) keepseries("", 0);
    return;
  }
  const sample = !r.asopened && issample(text);
  if (r.entry === null || sample || !rewrite(r.entry, text, points)) {
    const listed = remember(text, points, sample ? { kind: "sample" } : r.origin);
    r.entry = listed.created && !sample && !r.settled ? listed.id : null;
    r.origin = { kind: "typed" };
    r.settled = r.asopened = false;
  }
  keepseries(text, points);
}

// Starts the program afresh: with series ({name, bytes}) or with no points;
// origin ({kind, name}) is where the series comes from.
export async function start(series, note, origin = { kind: "typed" }) {
  const script = firststart ? options.keys : undefined;
  if (firststart) forgetlink();
  firststart = false;
  const linked = { kind: "link", name: origin.kind === "link" ? origin.name : "" };  // a keys= script's series
  const r = newrun(script ? linked : origin, Boolean(series) || script !== undefined, Boolean(series));
  say(note || "");
  const args = ["--printer", "/print/job-1.png"];
  for (const name of ["adapter", "mono", "lang"]) if (options[name]) args.push("--" + name, options[name]);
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
