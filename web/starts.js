// The starts the page makes: the first one, as the address asks (a link
// with the series in its fragment, a series= link, a keys= script, else the
// series this tab held before a reload or the one kept in this browser),
// Start again, a file opened or dropped, a series link opened in this tab,
// Start empty and a series brought back from the Recent series. Whatever the
// screen held before is in the Recent series each time, and the message
// says what is on the screen and where the other series is. Every series is
// checked first (in the checker's worker), and a run starts with the series
// as the program writes it.
import { checkseries, refusal } from "./checker.js";
import { describe, entry, same, setaside } from "./history.js";
import { expectscreen } from "./layout.js";
import { forgetfragment, islink, linkedseries, linkrefusal } from "./link.js";
import { fetchseries, readparams } from "./params.js";
import { showrecent } from "./recent.js";
import { currentseries, nofirststart, scriptahead, setoptions, start } from "./runs.js";
import { count, outside, say, trendal } from "./shared.js";
import { keepseries, keeptab, keptseries, tabseries } from "./storage.js";

const FILEMOST = 16 * 1024 * 1024;  // bytes of a series file the page reads
const FILELONG = 1024 * 1024;       // a file that takes a moment to read: the page says it is reading it
const again = document.getElementById("again");

function points(n) { return count(n, "point", "points"); }

// The series a start is given: the checked series as the program writes it.
function checkedseries(name, checked) { return { name, bytes: new TextEncoder().encode(checked.text) }; }

// The series this tab held (null when it held none), else the one kept in this browser.
function ownseries() {
  const mine = tabseries();
  if (mine !== null) return mine.points > 0 ? mine : null;
  return keptseries();
}

// Starts with a series the page kept ({text, points}), checked first; the
// program counts as running from here, since it starts whatever the check says.
async function startwith(series, note, origin) {
  trendal.state = "running";
  let checked;
  try {
    checked = await checkseries(new TextEncoder().encode(series.text));
  } catch (e) {  // no checker to be had: the page's own text, which the program wrote, as it is
    checked = series;
  }
  if (checked.points === undefined) {
    if (same(series.text, (keptseries() || { text: "" }).text)) keepseries("", 0);
    return start(null, "The series kept in this browser could not be read; the program started with no points.");
  }
  return start(checkedseries("kept", checked), note, origin);
}

// Start again: with the series of this tab, or of this browser.
export async function startown(note) {
  const own = ownseries();
  if (own === null) return start(null, note);
  return startwith(own, note || `The series of your last visit (${points(own.points)}) is back. Start empty starts without it.`,
                   { kind: "kept" });
}

// A plain visit or a reload; other is a series another tab kept since this tab's.
function startvisit(own, other) {
  if (own === null)
    return start(null, other ? `Another tab kept a series (${points(other.points)}); Recent series brings it here.` : "");
  const yours = points(own.points);
  let note = `The series of your last visit (${yours}) is back. Start empty starts without it.`;
  if (scriptahead()) note = `The keys= script is typed over the series of your last visit (${yours}), which Recent series brings back.`;
  else if (other)
    note = `This tab's series (${yours}) is back; another tab kept another one (${points(other.points)}), which Recent series ` +
           "brings here. Start empty starts without it.";
  return startwith(own, note, { kind: "kept" });
}

// A series= link that failed (why): the series of the visit stays.
function startinstead(own, why) {
  if (own === null) return start(null, why + " The program started with no points.");
  const script = scriptahead() ? " The keys= script is typed over it." : "";
  return startwith(own, `${why} Your series (${points(own.points)}) is on the screen as it was.${script}`, { kind: "kept" });
}

// The first start, as the address asks.
export async function boot() {
  const said = readparams();
  setoptions(said.options);
  expectscreen(said.stop.length > 0 ? "vga" : said.options.adapter);
  if (said.stop.length > 0) {
    nofirststart();
    trendal.state = "ended";
    trendal.status = 2;
    say(said.stop.join(" ") + " Start again starts the program without it.");
    again.hidden = false;
    return;
  }
  const mine = tabseries(), kept = keptseries();
  const own = mine !== null ? (mine.points > 0 ? mine : null) : kept;
  const other = mine !== null && kept !== null && !same(kept.text, mine.text) ? kept : null;
  for (const s of [kept, own]) if (s !== null) setaside(s.text, s.points, { kind: "kept" });
  showrecent(null);
  if (islink(location.hash)) return startlinked(own);
  if (said.series) return startinstead(own, said.series);
  if (said.options.series === undefined) return startvisit(own, other);
  let why = "";
  try {
    const series = await fetchseries(said.options.series);
    const checked = await checkseries(series.bytes);
    if (checked.points !== undefined) {
      const before = own === null ? "" : ` Your previous series (${points(own.points)}) is one tap away, under Recent series.`;
      return start(checkedseries(series.name, checked), `Started with ${outside(series.name)} from the link (${points(checked.points)}).${before}`,
                   { kind: "link", name: series.name });
    }
    why = refusal(outside(series.name), checked);
  } catch (e) {
    why = e.message;
  }
  return startinstead(own, why);
}

// The series of a link's fragment, read and checked: {series, count} or {why}.
async function readlink() {
  const linked = linkedseries(location.hash);
  forgetfragment();
  if (linked.why !== undefined) return { why: linked.why };
  let checked;
  try {
    checked = await checkseries(new TextEncoder().encode(linked.text));
  } catch (e) {
    return { why: `The link's series could not be read (${e.message}).` };
  }
  if (checked.points === undefined) return { why: linkrefusal(checked) };
  return { series: checkedseries("link", checked), count: checked.points };
}

// The first start with a link to a series: that series, else the series of the visit, and why.
async function startlinked(own) {
  const linked = await readlink();
  if (linked.why !== undefined) return startinstead(own, linked.why);
  const before = own === null ? "" : ` Your previous series (${points(own.points)}) is one tap away, under Recent series.`;
  return start(linked.series, `Started with the series of the link (${points(linked.count)}).${before}`, { kind: "link", name: "" });
}

// A link to a series opened in this tab (only its fragment changed): as a file opened.
export async function openlink() {
  if (!islink(location.hash)) return;
  const linked = await readlink();
  if (linked.why !== undefined) return say(linked.why + " The program goes on as it was.");
  const where = setasidenow();
  return start(linked.series, `Started with the series of the link (${points(linked.count)}).${where}`, { kind: "link", name: "" });
}

// What the screen held, listed before another series replaces it; the words that say where it is.
function setasidenow() {
  const was = currentseries();
  if (was === null) return "";
  setaside(was.text, was.points, { kind: "typed" });
  return ` The series that was on the screen (${points(was.points)}) is under Recent series.`;
}

// Start empty: the series set aside, kept in the Recent series only.
export function startempty() {
  const was = currentseries();
  setasidenow();
  keepseries("", 0);
  keeptab("", 0);
  return start(null, was === null ? "Started with no points."
    : `Started with no points. Your series (${points(was.points)}) is under Recent series: one tap brings it back.`);
}

// An entry of the Recent series brought back.
export async function bringback(id) {
  const e = entry(id);
  if (e === null) return showrecent();  // removed meanwhile, in another tab
  const was = currentseries();
  const where = was !== null && !same(was.text, e.text) ? setasidenow() : "";
  return startwith(e, `Brought back: ${describe(e)}.${where}`, { kind: e.origin, name: e.name });
}

// A file opened or dropped: checked first, so that a refused one leaves
// the running program as it is.
export async function openfile(file) {
  const name = outside(file.name);
  if (file.size > FILEMOST) {
    say(`The file ${name} was not opened: ${count(file.size, "byte", "bytes")} is more than a series file of 20 points needs. The program goes on as it was.`);
    return;
  }
  if (file.size > FILELONG) say(`Reading ${name} (${count(file.size, "byte", "bytes")})…`);
  let checked;
  try {
    checked = await checkseries(new Uint8Array(await file.arrayBuffer()));
  } catch (e) {
    say(`The file ${name} could not be read (${e.message}). The program goes on as it was.`);
    return;
  }
  if (checked.points === undefined) {
    say(refusal(name, checked) + " The program goes on as it was.");
    return;
  }
  const where = setasidenow();
  start(checkedseries(file.name, checked), `Started with ${name} (${points(checked.points)}).${where}`, { kind: "opened", name: file.name });
}
