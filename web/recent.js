// The Recent series beside the screen: a button an entry, named by the
// series, where it came from and when, which brings that series back (the
// program starts again with it, as with a kept series), and a Remove button,
// the only way an entry goes. The list follows the other tabs of the page
// through the storage event, and the page says when another tab kept
// another series than the one on this tab's screen.
import { givekeys } from "./layout.js";
import { describe, entry, forget, recentseries, same } from "./history.js";
import { count, say, saying } from "./shared.js";
import { seriesof } from "./storage.js";

const section = document.getElementById("recent"), list = document.getElementById("recentlist");
let onscreen = null;     // {text, points}: the series on this tab's screen, null when none
let shown = "";          // what the list shows, so that an unchanged list is left as it is
let bring = () => {};    // brings an entry back (wired by main.js)

function button(kind, id, text) {
  const b = document.createElement("button");
  b.type = "button";
  b.className = kind;
  b.dataset.id = id;
  b.textContent = text;
  return b;
}

function item(e, here) {
  const li = document.createElement("li"), words = describe(e);
  const back = button("bring", e.id, words), remove = button("remove", e.id, "Remove");
  if (here) {
    back.setAttribute("aria-current", "true");
    back.append(" (on the screen)");
  }
  remove.setAttribute("aria-label", "Remove " + words);
  li.append(back, remove);
  return li;
}

// The list drawn afresh; series is the series now on the screen (left out: as it was).
export function showrecent(series) {
  if (series !== undefined) onscreen = series;
  const entries = recentseries();
  const here = entries.map((e) => onscreen !== null && same(onscreen.text, e.text));
  const now = JSON.stringify([entries.map((e) => [e.id, describe(e)]), here]);
  if (now === shown) return;
  shown = now;
  const active = list.contains(document.activeElement) ? document.activeElement : null;
  const focus = active ? [active.dataset.id, active.className] : null;
  list.replaceChildren(...entries.map((e, i) => item(e, here[i])));
  section.hidden = entries.length === 0;
  if (focus) {
    const again = Array.from(list.querySelectorAll("button")).find((b) => b.dataset.id === focus[0] && b.className === focus[1]);
    if (again) again.focus();
  }
}

// The user removes an entry; by keyboard the focus goes on to the next one.
function remove(id, bykeys) {
  const e = entry(id);
  if (e === null) return showrecent();
  const buttons = Array.from(list.querySelectorAll("button.remove")), at = buttons.findIndex((b) => b.dataset.id === id);
  forget(id);
  showrecent();
  say(`Removed from Recent series: ${describe(e)}.`);
  const next = list.querySelectorAll("button.remove");
  if (!bykeys) givekeys();
  else if (next.length > 0) next[Math.min(at, next.length - 1)].focus();
  else givekeys();
}

// Another tab kept a series: said, where it is not the one on this screen.
function anothertab(other) {
  if (other === null || (onscreen !== null && same(onscreen.text, other.text))) return;
  const theirs = count(other.points, "point", "points");
  const text = onscreen === null ? `Another tab kept a series (${theirs}); Recent series brings it here.`
    : `Another tab kept another series (${theirs}). This tab's series (${count(onscreen.points, "point", "points")}) ` +
      "stays on the screen; Recent series has both.";
  if (saying() !== text) say(text);
}

export function listenrecent(bringback) {
  bring = bringback;
  list.addEventListener("click", (e) => {
    const b = e.target instanceof Element ? e.target.closest("button[data-id]") : null;
    if (b === null) return;
    if (b.className === "remove") return remove(b.dataset.id, e.detail === 0);
    if (e.detail > 0) givekeys();
    bring(b.dataset.id);
  });
  window.addEventListener("storage", (e) => {
    if (e.key === null || e.key === "trendal.history") showrecent();
    if (e.key === "trendal.series" && e.newValue !== null) anothertab(seriesof(e.newValue, null));
  });
}
