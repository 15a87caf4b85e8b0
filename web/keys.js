// Keys for the program. While the screen (or nothing) has the focus every
// key the program knows goes to it as a raw key event (the key's USB HID
// usage and the shift state, which host/web.cpp turns into BIOS key words
// through the window's own table), Tab and Enter too; Ctrl-Up, which gives
// the program nothing, takes the focus to the page's controls, and Esc there
// brings it back. A tap on the key pad sends its key-script token (the
// button's data-key), which the program reads as a key script's token.
import { givekeys, togglefullscreen } from "./layout.js";
import { current } from "./runs.js";
import { trendal } from "./shared.js";
import { wakeaudio } from "./sound.js";
import { store, stored } from "./storage.js";

// KeyboardEvent.code -> USB HID usage of the keyboard page (= the SDL
// scancode number), which host/keymap.cpp turns into BIOS key words.
// prettier-ignore
const USAGE = {
  KeyA: 4, KeyB: 5, KeyC: 6, KeyD: 7, KeyE: 8, KeyF: 9, KeyG: 10, KeyH: 11, KeyI: 12, KeyJ: 13,
  KeyK: 14, KeyL: 15, KeyM: 16, KeyN: 17, KeyO: 18, KeyP: 19, KeyQ: 20, KeyR: 21, KeyS: 22, KeyT: 23,
  KeyU: 24, KeyV: 25, KeyW: 26, KeyX: 27, KeyY: 28, KeyZ: 29,
  Digit1: 30, Digit2: 31, Digit3: 32, Digit4: 33, Digit5: 34, Digit6: 35, Digit7: 36, Digit8: 37,
  Digit9: 38, Digit0: 39,
  Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46, BracketLeft: 47,
  BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54, Period: 55,
  Slash: 56, CapsLock: 57,
  F1: 58, F2: 59, F3: 60, F4: 61, F5: 62, F6: 63, F7: 64, F8: 65, F9: 66, F10: 67, F11: 68, F12: 69,
  PrintScreen: 70, ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77,
  PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82,
  NumLock: 83, NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87,
  NumpadEnter: 88, Numpad1: 89, Numpad2: 90, Numpad3: 91, Numpad4: 92, Numpad5: 93, Numpad6: 94,
  Numpad7: 95, Numpad8: 96, Numpad9: 97, Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100,
  ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, MetaLeft: 227,
  ControlRight: 228, ShiftRight: 229, AltRight: 230, MetaRight: 231,
};
// Keys the browser keeps: full screen, its tools, and lone shift keys.
const BROWSERKEYS = new Set(["F11", "F12", "ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight",
                             "MetaLeft", "MetaRight"]);
// Shift state bits and the kinds of event, as host/web.cpp reads them.
const SHIFT = 1, CTRL = 2, ALT = 4, NUMLOCK = 8, CAPSLOCK = 16, REPEAT = 32;
const KEYDOWN = 1, KEYUP = 2, SCREENSHOT = 3, KEYTOKEN = 4;

const canvas = document.getElementById("screen"), side = document.getElementById("side");
const pad = document.getElementById("pad"), padswitch = document.getElementById("padswitch");
const touchonly = matchMedia("(hover: none) and (pointer: coarse)");

function oncontrol(target) {
  return target instanceof Element && target !== canvas &&
         target.closest("button, input, select, textarea, summary, a[href], pre[tabindex]") !== null;
}
function firstcontrol() {
  return Array.from(side.querySelectorAll("button, summary")).find((b) => b.offsetParent !== null);
}
function plain(e) { return !e.altKey && !e.ctrlKey && !e.shiftKey && !e.metaKey; }

// The shift state of a key event; the keypad says what NumLock does in the key it reports.
function modifiers(e) {
  let numlock = e.getModifierState("NumLock");
  if (/^Numpad[0-9]$|^NumpadDecimal$/.test(e.code)) numlock = /^[0-9.,]$/.test(e.key);
  return (e.shiftKey ? SHIFT : 0) | (e.ctrlKey ? CTRL : 0) | (e.altKey ? ALT : 0) |
         (numlock ? NUMLOCK : 0) | (e.getModifierState("CapsLock") ? CAPSLOCK : 0) | (e.repeat ? REPEAT : 0);
}

function keydown(e) {
  if (oncontrol(e.target)) {
    if (e.code === "Escape" && plain(e)) {
      e.preventDefault();
      givekeys();
    }
    return;
  }
  if (e.code === "ArrowUp" && e.ctrlKey && !e.altKey && !e.shiftKey && !e.metaKey && !document.fullscreenElement) {
    e.preventDefault();
    const control = firstcontrol();
    if (control) control.focus();
    return;
  }
  if (current === null || trendal.state === "ended") return;
  const usage = USAGE[e.code];
  if (usage === undefined || BROWSERKEYS.has(e.code)) return;
  if (e.altKey && (e.code === "Enter" || e.code === "NumpadEnter")) {  // full screen, as in the window
    e.preventDefault();
    if (!e.repeat) togglefullscreen();
    return;
  }
  e.preventDefault();
  wakeaudio();
  current.push({ kind: KEYDOWN, scancode: usage, mods: modifiers(e) });
}

function keyup(e) {
  const usage = USAGE[e.code];
  if (current === null || usage === undefined) return;
  if (e.code === "AltLeft" || e.code === "AltRight") e.preventDefault();  // no menu bar focus
  current.push({ kind: KEYUP, scancode: usage, mods: 0 });
}

// The pad is shown on a device that is only touched, and wherever asked for.
function showpad() {
  const wanted = stored("trendal.pad");
  const on = wanted === null ? touchonly.matches : wanted === "on";
  pad.hidden = !on;
  padswitch.setAttribute("aria-pressed", String(on));
}

// A tap types its key through the same queue as a key press.
function padtap(e) {
  const key = e.target instanceof Element ? e.target.closest("button[data-key]") : null;
  if (key === null) return;
  wakeaudio();
  if (current !== null && trendal.state !== "ended")
    current.push({ kind: KEYTOKEN, scancode: 0, mods: 0, token: key.dataset.key });
  if (e.detail > 0) givekeys();  // a tap or a click: the keys stay with the screen
}

export function listenkeys() {
  document.addEventListener("keydown", keydown);
  document.addEventListener("keyup", keyup);
  pad.addEventListener("click", padtap);
  touchonly.addEventListener("change", showpad);
  padswitch.addEventListener("click", () => {
    store("trendal.pad", pad.hidden ? "on" : "off");
    showpad();
  });
  showpad();
}

// The Screenshot button: the program writes its screen as for Ctrl-F5.
export function screenshot() {
  if (current !== null) current.push({ kind: SCREENSHOT, scancode: 0, mods: 0 });
}
