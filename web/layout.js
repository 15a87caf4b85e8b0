// The screen on the page: the picture a whole multiple of the adapter's 4:3
// picture that fits, else the largest 4:3 size that does; the column of the
// page's controls beside it on a wide page where the picture keeps at least
// its own size (1x) there, else under it; full screen; the keys given to the
// screen. Full screen takes the picture alone, as the window does, or the
// picture and the key pad where the pad is shown (a phone): the pad beside
// the picture in landscape, under it in portrait, with a Leave full screen
// button, since a finger cannot hold Esc down.
import { say } from "./shared.js";

const canvas = document.getElementById("screen"), stage = document.getElementById("stage");
const main = document.querySelector("main"), pad = document.getElementById("pad");
const wide = matchMedia("(min-width: 700px) and (min-aspect-ratio: 1/1)");  // room for a column beside
const SIDE = 22;  // rem: the column beside the picture (style.css's --side)

// The adapter's picture at 1x: 640 x 480, the Hercules screen's 720 x 540.
function picture() {
  const w = canvas.width === 720 ? 720 : 640;
  return [w, (w * 3) / 4];
}

function besidefits(aw, ah) {
  const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  return wide.matches && window.innerWidth - SIDE * rem >= aw && window.innerHeight >= ah;
}

export function layout() {
  const full = document.fullscreenElement !== null && document.fullscreenElement !== undefined;
  const [aw, ah] = picture();
  const beside = !full && besidefits(aw, ah);
  main.classList.toggle("beside", beside);
  const w = stage.clientWidth, h = full || beside ? stage.clientHeight : window.innerHeight;
  const k = Math.floor(Math.min(w / aw, h / ah));
  const cw = k >= 1 ? k * aw : Math.min(w, (h * 4) / 3);
  canvas.style.width = cw + "px";
  canvas.style.height = (cw * 3) / 4 + "px";
}

// The canvas at the size of the adapter's screen (vga, ega, herc) before the
// program draws it, so that the picture's room is the same from the start.
export function expectscreen(adapter) {
  const [w, h] = adapter === "herc" ? [720, 348] : adapter === "ega" ? [640, 350] : [640, 480];
  if (canvas.width === w && canvas.height === h) return;
  canvas.width = w;
  canvas.height = h;
  layout();
}

export function givekeys() { canvas.focus({ preventScroll: true }); }

export function togglefullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  const target = pad.hidden ? stage : main;
  if (!target.requestFullscreen) {
    say("This browser shows no full screen here.");
    return;
  }
  target.requestFullscreen({ navigationUI: "hide" }).then(() => {
    // Esc stays the program's key; held down, it leaves full screen.
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
    givekeys();
  }).catch(() => say("The browser did not let the page go full screen."));
}

export function leavefullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
}

// The picture follows the page's size and full screen.
export function followlayout() {
  window.addEventListener("resize", layout);
  wide.addEventListener("change", layout);
  if (typeof ResizeObserver === "function") new ResizeObserver(layout).observe(stage);  // full screen settling, say
  document.addEventListener("fullscreenchange", () => {
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    layout();
  });
}
