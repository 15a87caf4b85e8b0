// The browser's storage: the series kept between visits, this tab's own
// series (for a reload), the Recent series (history.js), the numbers of the
// downloads, the key pad's setting. Where the browser refuses its storage
// (private browsing) or it is full, what the page keeps lasts for this visit
// only, and the page is told so once (whenrefused).

const memory = { local: new Map(), session: new Map() };  // what the storage did not take
let refused = false, onrefused = () => {};

export function whenrefused(tell) {
  onrefused = tell;
  if (refused) tell();
}
function refusal() {
  if (refused) return;
  refused = true;
  onrefused();
}

// The browser's storage of a kind; reading the property itself throws where it is refused.
function area(kind) { return kind === "session" ? window.sessionStorage : window.localStorage; }

function read(kind, key) {
  if (memory[kind].has(key)) return memory[kind].get(key);
  try {
    return area(kind).getItem(key);
  } catch (e) {
    refusal();
    return null;
  }
}

function write(kind, key, value) {
  try {
    if (value === null) area(kind).removeItem(key);
    else area(kind).setItem(key, value);
    memory[kind].delete(key);
  } catch (e) {
    memory[kind].set(key, value);
    refusal();
  }
}

export function stored(key) { return read("local", key); }
export function store(key, value) { write("local", key, value); }

// The next number of a kind of download; on across restarts and reloads.
export function nextnumber(kind) {
  const key = "trendal.number." + kind;
  const n = (parseInt(stored(key), 10) || 0) + 1;
  store(key, String(n));
  return n;
}

// A series ({points, text}) as stored, or null; with none is {points: 0, text: ""}.
export function seriesof(value, none) {
  try {
    const s = JSON.parse(value);
    if (s && typeof s.text === "string" && Number.isInteger(s.points) && s.points >= 0) return s.points > 0 ? s : none;
  } catch (e) { /* nothing readable */ }
  return null;
}

// The series kept for the next visit ({points, text}), or null.
export function keptseries() { return seriesof(stored("trendal.series"), null); }

// Keeps the series as a series file's text; no points forget it.
export function keepseries(text, points) {
  store("trendal.series", points > 0 ? JSON.stringify({ points, text }) : null);
}

// This tab's series, which a reload brings back: {points, text}, {points: 0}
// when the tab holds none, null when the tab has held nothing yet.
export function tabseries() { return seriesof(read("session", "trendal.tab"), { points: 0, text: "" }); }

export function keeptab(text, points) {
  write("session", "trendal.tab", JSON.stringify(points > 0 ? { points, text } : { points: 0, text: "" }));
}
