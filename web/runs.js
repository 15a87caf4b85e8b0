// The runs of the program. Each start is a fresh instance of the compiled
// module (checker.js); the run shown is current, and a newer run retires it.
// A run is what the program's front end calls (Module.page, host/web.cpp):
// its key events, its waits and pauses, its screen, beeps, PNG files, series,
// the progress of the keys= script and its end. Then the starts: at load
// (with the address's series or the one kept in the browser), from a file
// opened or dropped, with no points, and again after an end.
import { checkseries, instance, refusal } from "./checker.js";
import { fetchseries, readparams } from "./params.js";
import { encodepng } from "./png.js";
import { layout } from "./layout.js";
import { showkeynames, showresults } from "./results.js";
import { count, download, quoted, say, saying, trendal } from "./shared.js";
import { beep } from "./sound.js";
import { keepseries, keptseries, nextnumber } from "./storage.js";

const FILEMOST = 16 * 1024 * 1024;  // bytes of a series file the page reads
const PRINTSHEET = /^\/print\/job-(\d+)(?:-(\d+))?\.png$/;  // sheet k of job n (web.cpp's names)

const canvas = document.getElementById("screen"), context = canvas.getContext("2d", { alpha: false });
const again = document.getElementById("again");
const progressbox = document.getElementById("progressbox"), progressbar = document.getElementById("progress");

export let current = null;  // the run of the program that is shown now
let options = {};           // the URL's parameters that were not refused
let firststart = true;      // the keys= script is typed at the first start only

class run {
  constructor() {
    this.events = [];       // key events for the program, taken by host/web.cpp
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
    showresults(currentseries());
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
function newrun() {
  if (current !== null) current.retire();
  current = new run();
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

// Starts the program afresh: with series ({name, bytes}) or with no points.
export async function start(series, note) {
  const r = newrun();
  say(note || "");
  const args = ["--printer", "/print/job-1.png"];
  for (const name of ["adapter", "mono", "lang"]) if (options[name]) args.push("--" + name, options[name]);
  const script = firststart ? options.keys : undefined;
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
export async function startkept(note) {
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

// The first start, as the address asks.
export async function boot() {
  const said = readparams();
  options = said.options;
  if (said.stop.length > 0) {
    firststart = false;
    trendal.state = "ended";
    trendal.status = 2;
    say(said.stop.join(" ") + " Start again starts the program without it.");
    again.hidden = false;
    return;
  }
  if (said.series) return start(null, said.series + " The program started with no points.");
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
export async function openfile(file) {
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
