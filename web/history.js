// The Recent series: the last ten distinct series the page held, the newest
// first, each with the time it was last held and where it came from: typed,
// opened from a file, from a link (series= or keys=), the sample, or kept in
// this browser before the page listed its series. Kept in the browser's
// storage, shared by the tabs of the page; only the user removes an entry
// (forget), and an eleventh series pushes out the oldest.
//
// An entry is {id, text, points, time, origin, name}: text is a series
// file's text as the program writes it, name the file or link's file.
import { count, outside } from "./shared.js";
import { store, stored } from "./storage.js";

const KEY = "trendal.history", MOST = 10;
// The points of the program's sample series (D in the series menu), as it writes them.
const SAMPLE = "0 2\n1 1\n2 1\n3 2\n4 4\n5 4\n6 3\n7 5\n8 8\n9 9\n10 8";

// The points of a series file's text, one line a point, comments left out:
// two texts of one series have the same points.
export function pointsof(text) {
  return text.split("\n").map((l) => l.trim()).filter((l) => l !== "" && !l.startsWith("#")).join("\n");
}
export function issample(text) { return pointsof(text) === SAMPLE; }
export function same(a, b) { return a !== null && b !== null && pointsof(a) === pointsof(b); }

function valid(e) {
  return e && typeof e.id === "string" && typeof e.text === "string" && Number.isInteger(e.points) && e.points > 0 &&
         typeof e.time === "number" && typeof e.origin === "string";
}

// The entries, the newest first.
export function recentseries() {
  try {
    const list = JSON.parse(stored(KEY));
    if (Array.isArray(list)) return list.filter(valid);
  } catch (e) { /* none readable */ }
  return [];
}

function save(list) { store(KEY, JSON.stringify(list.slice(0, MOST))); }

let made = 0;
function newid() { return Date.now().toString(36) + "-" + (++made).toString(36) + "-" + Math.random().toString(36).slice(2, 8); }

export function entry(id) { return recentseries().find((e) => e.id === id) || null; }

// A series the page holds, listed: the entry that has its points already,
// moved to the top and its time renewed, or a new one from origin ({kind,
// name}). Returns the entry's id and whether it is new.
export function remember(text, points, origin) {
  const list = recentseries(), at = list.findIndex((e) => same(e.text, text));
  if (at >= 0) {
    const [e] = list.splice(at, 1);
    save([{ ...e, time: Date.now() }, ...list]);
    return { id: e.id, created: false };
  }
  const e = { id: newid(), text, points, time: Date.now(), origin: origin.kind, name: origin.name || "" };
  save([e, ...list]);
  return { id: e.id, created: true };
}

// The series of entry id edited on: false, and nothing changed, when the
// entry is gone or another entry has these points.
export function rewrite(id, text, points) {
  const list = recentseries(), at = list.findIndex((e) => e.id === id);
  if (at < 0 || list.some((e) => e.id !== id && same(e.text, text))) return false;
  const [e] = list.splice(at, 1);
  save([{ ...e, text, points, time: Date.now() }, ...list]);
  return true;
}

// A series set aside (Start empty, another series started): listed where it is not yet.
export function setaside(text, points, origin) {
  if (points > 0 && !recentseries().some((e) => same(e.text, text))) remember(text, points, origin);
}

// The user removes an entry.
export function forget(id) { save(recentseries().filter((e) => e.id !== id)); }

function whence(e) {
  switch (e.origin) {
    case "opened": return `opened from ${outside(e.name)}`;
    case "link": return e.name ? `from a link to ${outside(e.name)}` : "from a link";
    case "sample": return "the sample";
    case "kept": return "kept in this browser";
    default: return "typed";
  }
}

function when(time) {
  const d = new Date(time), hm = d.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
  if (d.toDateString() === new Date().toDateString()) return "today " + hm;
  return d.toLocaleDateString([], { day: "numeric", month: "short", year: "numeric" }) + " " + hm;
}

// An entry in words: "3 points, typed, today 14:05".
export function describe(e) { return `${count(e.points, "point", "points")}, ${whence(e)}, ${when(e.time)}`; }
