// The browser's storage: the series kept between visits, the numbers of the
// downloads, the key pad's setting. Where the storage cannot be used, what
// is stored lasts for this visit only.

const memory = new Map();  // where the storage cannot be used

export function stored(key) {
  try {
    const value = localStorage.getItem(key);
    if (value !== null) return value;
  } catch (e) { /* no storage: memory only */ }
  return memory.has(key) ? memory.get(key) : null;
}

export function store(key, value) {
  if (value === null) memory.delete(key);
  else memory.set(key, value);
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch (e) { /* kept for this visit only */ }
}

// The next number of a kind of download; on across restarts and reloads.
export function nextnumber(kind) {
  const key = "trendal.number." + kind;
  const n = (parseInt(stored(key), 10) || 0) + 1;
  store(key, String(n));
  return n;
}

// The series kept ({points, text}), or null.
export function keptseries() {
  try {
    const kept = JSON.parse(stored("trendal.series"));
    if (kept && typeof kept.text === "string" && kept.points > 0) return kept;
  } catch (e) { /* nothing readable kept */ }
  return null;
}

// Keeps the series as a series file's text; no points forget it.
export function keepseries(text, points) {
  store("trendal.series", points > 0 ? JSON.stringify({ points, text }) : null);
}
