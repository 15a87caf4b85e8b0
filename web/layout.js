// The screen on the page: the picture a whole multiple of the adapter's 4:3
// picture that fits, else the largest 4:3 size that does; full screen; the
// keys given to the screen.
import { say } from "./shared.js";

const canvas = document.getElementById("screen"), stage = document.getElementById("stage");
const wide = matchMedia("(min-width: 700px) and (min-aspect-ratio: 1/1)");  // side by side

export function layout() {
  const full = document.fullscreenElement === stage;
  const w = stage.clientWidth, h = full || wide.matches ? stage.clientHeight : window.innerHeight;
  const aw = canvas.width === 720 ? 720 : 640, ah = (aw * 3) / 4;
  const k = Math.floor(Math.min(w / aw, h / ah));
  const cw = k >= 1 ? k * aw : Math.min(w, (h * 4) / 3);
  canvas.style.width = cw + "px";
  canvas.style.height = (cw * 3) / 4 + "px";
}

export function givekeys() { canvas.focus({ preventScroll: true }); }

export function togglefullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  if (!stage.requestFullscreen) {
    say("This browser shows no full screen here.");
    return;
  }
  stage.requestFullscreen().then(() => {
    // Esc stays the program's key; held down, it leaves full screen.
    if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
    givekeys();
  }).catch(() => say("The browser did not let the page go full screen."));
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
