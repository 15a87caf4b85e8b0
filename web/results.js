// The series and its results as files and text: Save series, the results
// copied, downloaded and shown under "Results as text", and the names of
// the keys under "Key scripts for the address". series is the series the
// program holds ({text, points}), null when it has no points.
import { fitresults, keynames } from "./checker.js";
import { count, download, say } from "./shared.js";
import { nextnumber } from "./storage.js";

const resultsbox = document.getElementById("results"), resultstext = document.getElementById("resultstext");
const keyhelp = document.getElementById("keyhelp");
const NOPOINTS = "No points yet: E, then S and L (or D for the sample).";

export function saveseries(series) {
  if (series === null) return say(NOPOINTS);
  const name = `trendal-series-${nextnumber("series")}.txt`;
  download(name, new Blob([series.text], { type: "text/plain" }));
  say(`The series (${count(series.points, "point", "points")}) is saved as ${name}.`);
}

async function results(series, json) {
  return series === null ? null : fitresults(series.text, json);
}

// The results shown, if "Results as text" is open.
export async function showresults(series) {
  if (!resultsbox.open) return;
  const text = await results(series, false);
  resultstext.textContent = text === null ? NOPOINTS : text;
}

export async function copyresults(series, json) {
  const text = await results(series, json);
  if (text === null) return say(NOPOINTS);
  if (!json) resultstext.textContent = text;
  resultsbox.open = true;
  const shown = "the results are shown under \"Results as text\".";
  if (!window.isSecureContext || !navigator.clipboard)
    return say("Copying needs the page served over HTTPS (or from this computer's localhost); " + shown);
  try {
    await navigator.clipboard.writeText(text);
    const lines = count(text.split("\n").length - 1, "line", "lines");
    say(`The results of the series (${count(series.points, "point", "points")}) are copied: ` +
        (json ? `the JSON line of degrees 1 to 5, their coefficients and Q.` : `degrees 1 to 5, their coefficients and Q, ${lines} of text.`));
  } catch (e) {
    say("The browser did not let the page copy; " + shown);
  }
}

export async function downloadresults(series, json) {
  const text = await results(series, json);
  if (text === null) return say(NOPOINTS);
  const name = `trendal-results-${nextnumber("results")}.${json ? "json" : "txt"}`;
  download(name, new Blob([text], { type: json ? "application/json" : "text/plain" }));
  say(`The results are saved as ${name}.`);
}

// "Key scripts for the address" opened, with the names of the keys (asked of the checker once).
let keynamesshown = false;
export function showkeynames() {
  keyhelp.open = true;
  if (keynamesshown) return;
  keynamesshown = true;
  keynames().then((names) => { document.getElementById("keynames").textContent = names; })
    .catch(() => { keynamesshown = false; });
}
