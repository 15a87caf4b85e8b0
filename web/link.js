// A link to the series: its points in the address's fragment, which no
// server sees, as #series=T,Y;T,Y;... with each number as the program
// writes it (shortest decimals that read back to the same single), e.g.
// #series=0,2;1,1;2,1. Copy link writes the link of the series on the
// screen, copies it and shows it for copying by hand; a page opened with
// such a link starts with its series (starts.js), or says why not.
import { pointsof } from "./history.js";
import { count, quoted, say } from "./shared.js";

export const LINKMOST = 2000;  // characters of a link's series
const POINTSMOST = 20;
const NUMBER = "[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?";
const POINT = new RegExp(`^(${NUMBER}),(${NUMBER})$`);
const FORM = "as Copy link writes it (#series=0,2;1,1;2,1: t,y for each point)";

const box = document.getElementById("linkbox"), field = document.getElementById("linktext");

// The fragment of a series file's text.
function fragmentof(text) {
  return "series=" + pointsof(text).split("\n").map((line) => line.split(/\s+/).join(",")).join(";");
}

// The address of the page with the series in its fragment; the keys= and
// series= parameters left out, the others (the screen's) kept.
export function linkto(text) {
  const url = new URL(location.href);
  url.searchParams.delete("keys");
  url.searchParams.delete("series");
  url.hash = fragmentof(text);
  return url.href;
}

// Whether a fragment is a series link.
export function islink(hash) { return hash.startsWith("#series="); }

// The series of a link's fragment: {text, points}, a series file's text
// for the checker to read as the program does; or {why}, said to the user.
export function linkedseries(hash) {
  const raw = hash.slice("#series=".length);
  if (raw.length > LINKMOST)
    return { why: `The link's series is ${count(raw.length, "character", "characters")} long; the page reads links of up to ${count(LINKMOST, "character", "characters")}.` };
  let written;
  try {
    written = decodeURIComponent(raw).trim();
  } catch (e) {
    return { why: `The link's series is not written ${FORM}: it has a stray "%".` };
  }
  if (written === "") return { why: "The link holds no series: nothing follows #series=." };
  const items = written.split(";");
  if (items[items.length - 1].trim() === "") items.pop();  // a closing ";"
  if (items.length > POINTSMOST)
    return { why: `The link's series has ${count(items.length, "point", "points")}; a series has at most ${POINTSMOST}.` };
  const lines = [];
  for (let k = 0; k < items.length; ++k) {
    const point = POINT.exec(items[k].replace(/\s+/g, ""));
    if (point === null) return { why: `The link's series is not written ${FORM}: point ${k + 1} is ${quoted(items[k])}.` };
    lines.push(point[1] + " " + point[2]);
  }
  return { text: lines.join("\n") + "\n", points: lines.length };
}

// What the page says of a link's series the checker refused (its lines are the points).
export function linkrefusal(r) {
  return "The link's series was not opened: " + (r.line > 0 ? `point ${r.line}: ` : "") + r.what + ".";
}

// The fragment taken off the address, so that a reload or a restart does not open the link again.
export function forgetfragment() {
  if (location.hash === "") return;
  const url = new URL(location.href);
  url.hash = "";
  history.replaceState(history.state, "", url.href.replace(/#$/, ""));
}

// Copy link: the link of series ({text, points}, null when there is none)
// copied and shown, selected, for copying by hand.
export async function copylink(series) {
  if (series === null) return say("No points yet to link to: E, then S and L (or D for the sample).");
  const url = linkto(series.text), points = count(series.points, "point", "points");
  field.value = url;
  box.hidden = false;
  const byhand = (why) => {
    say(`${why} The link to this series (${points}) is shown under Copy link, selected, to copy by hand.`);
    field.focus();
    field.select();
  };
  if (!window.isSecureContext || !navigator.clipboard)
    return byhand("Copying needs the page served over HTTPS (or from this computer's localhost).");
  try {
    await navigator.clipboard.writeText(url);
    say(`The link to this series (${points}, ${count(url.length, "character", "characters")}) is copied; it is shown under Copy link too.`);
  } catch (e) {
    byhand("The browser did not let the page copy.");
  }
}
