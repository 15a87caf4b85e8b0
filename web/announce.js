// What the screen shows, said in words: the canvas is one picture to
// assistive technology, so the message line (a status region, read out as
// it changes) tells the results of each fitting run in the program's own
// texts of Q, and where the results stand as text; the files the page
// offers are said by runs.js and results.js with their names.
import { fitresults } from "./checker.js";
import { count, saidcount, say, trendal } from "./shared.js";

const resultsbox = document.getElementById("results");

// The words for a fitting run of a series of n points, from the results as
// --fit --json writes them: "Fitted 11 points. Q: 1.119327, ... for degrees 1 to 5."
export function fitwords(json, n) {
  const fits = JSON.parse(json).fits;
  const q = fits.map((f) => f.text[f.text.length - 1].replace(/^Q=/, "").trim());
  const degrees = fits.length > 1 ? `degrees ${fits[0].degree} to ${fits[fits.length - 1].degree}` : `degree ${fits[0].degree}`;
  return `Fitted ${count(n, "point", "points")}. Q: ${q.join(", ")} for ${degrees}.`;
}

// A fitting run drew the results of series ({text, points}): said, and the
// results shown as text, while shown() (the run is still the one on the
// page) and unless the page said something newer meanwhile.
export async function sayfit(series, shown) {
  const asked = saidcount();
  ++trendal.telling;
  try {
    const json = await fitresults(series.text, true);
    if (json === null || !shown() || saidcount() !== asked) return;
    say(fitwords(json, series.points) + " Results as text below.");
    resultsbox.open = true;
  } catch (e) {
    /* the words stay unsaid; the screen has the results */
  } finally {
    --trendal.telling;
  }
}
