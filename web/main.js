// The page's side of the browser edition: starts the program (trendal.js,
// built from the same sources as the native program with host/web.cpp as
// its front end), feeds it the page's key events and the key pad's taps,
// shows its screen on the canvas, sounds its beep, offers its PNG files as
// downloads, keeps its series in the browser's storage with the Recent
// series it held, and gives the results of the series as text. This file
// wires the page's controls to the parts that do so: shared.js (what all
// use, window.trendal for tests and scripts), storage.js, history.js (the
// Recent series), recent.js (their list on the page), png.js, sound.js,
// params.js (the URL's parameters), checker.js (the compiled program and
// the instance that checks files, in worker.js), results.js, announce.js
// (the fits said aloud), link.js (a link to the series), runs.js (the runs
// of the program), starts.js (the page's starts of it), layout.js (the
// picture, the column, full screen) and keys.js (keyboard and key pad).
import { wasmmodule } from "./checker.js";
import { givekeys, followlayout, layout, leavefullscreen, togglefullscreen } from "./layout.js";
import { copylink } from "./link.js";
import { listenkeys, screenshot } from "./keys.js";
import { KEYSMOST, pagelanguage } from "./params.js";
import { copyresults, downloadresults, saveseries, showkeynames, showresults } from "./results.js";
import { listenrecent } from "./recent.js";
import { currentseries } from "./runs.js";
import { trendal } from "./shared.js";
import { audiostate, wakeaudio } from "./sound.js";
import { boot, bringback, openfile, openlink, startempty, startown } from "./starts.js";
import { whenrefused } from "./storage.js";

const $ = (id) => document.getElementById(id);

window.trendal = trendal;
Object.defineProperty(trendal, "audio", { get: audiostate });

// A button of the page; clicked or tapped, the keys go back to the screen.
function button(id, action) {
  $(id).addEventListener("click", (e) => {
    wakeaudio();
    if (e.detail > 0) givekeys();
    action();
  });
}

function listenbuttons() {
  button("again", () => startown(""));
  button("open", () => $("file").click());
  button("save", () => saveseries(currentseries()));
  button("empty", startempty);
  button("shot", screenshot);
  button("full", togglefullscreen);
  button("leave", leavefullscreen);
  button("link", () => copylink(currentseries()));
  button("copy", () => copyresults(currentseries(), false));
  button("copyjson", () => copyresults(currentseries(), true));
  button("download", () => downloadresults(currentseries(), false));
  button("downloadjson", () => downloadresults(currentseries(), true));
  $("results").addEventListener("toggle", () => showresults(currentseries()));
  $("keyhelp").addEventListener("toggle", () => { if ($("keyhelp").open) showkeynames(); });
  $("keysmost").textContent = KEYSMOST.toLocaleString("en");
}

// A series file opened or dropped on the page.
function listenfiles() {
  const picker = $("file");
  picker.addEventListener("change", () => {
    if (picker.files.length > 0) openfile(picker.files[0]);
    picker.value = "";
  });
  document.addEventListener("dragover", (e) => {
    e.preventDefault();
    document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    document.body.classList.remove("dragging");
    if (e.dataTransfer.files.length > 0) openfile(e.dataTransfer.files[0]);
  });
}

// Said once, where the browser keeps nothing for the page: the visit goes on in memory.
whenrefused(() => {
  const note = $("storagenote");
  note.textContent = "This browser does not let the page keep its series (private browsing, or its storage is full): " +
    "your series and Recent series last for this visit only. Save series keeps the series as a file.";
  note.hidden = false;
});


// The page in the program's language: in English the key pad has F and Y
// (data-english) where the Polish one has O and T, and the guide quotes the
// program's English words (data-en).
function showlanguage(lang) {
  if (lang !== "en") return;
  for (const key of document.querySelectorAll("#pad button[data-english]")) {
    key.dataset.key = key.dataset.english;
    key.setAttribute("aria-label", key.dataset.english);
    key.textContent = key.dataset.english.toUpperCase();
  }
  for (const words of document.querySelectorAll("#guide [data-en]")) {
    words.textContent = words.dataset.en;
    words.removeAttribute("lang");
  }
}

showlanguage(pagelanguage());
listenbuttons();
listenfiles();
listenrecent(bringback);
listenkeys();
followlayout();
$("screen").addEventListener("pointerdown", () => {
  wakeaudio();
  givekeys();
});
// Offline and installable: the service worker keeps the site's files. It
// runs only where the page is served over HTTPS or from localhost; the page
// says it works offline only where it runs.
if ("serviceWorker" in navigator && window.isSecureContext) {
  window.addEventListener("load", () => navigator.serviceWorker.register("sw.js").catch(() => {}));
  navigator.serviceWorker.ready.then(() => { $("offline").hidden = false; });
}
// A link to a series opened in this tab: only the fragment changed.
window.addEventListener("hashchange", () => {
  wakeaudio();
  openlink();
});

layout();
givekeys();
wasmmodule();  // fetched and compiled while the page reads its parameters
boot();
