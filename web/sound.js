// The speaker through Web Audio: its square tone. A browser lets a page
// sound only after a key or a tap, so each of those wakes the audio.

const BEEPLEVEL = 0.08;
let audio = null;  // undefined where the browser has none to give

export function wakeaudio() {
  if (audio === null && typeof AudioContext === "function") {
    try { audio = new AudioContext(); } catch (e) { audio = undefined; }
  }
  if (audio && audio.state === "suspended") audio.resume();
}

// "running", "suspended", ... or "none".
export function audiostate() { return audio ? audio.state : "none"; }

// The tone of hz for ms milliseconds, if the audio may sound.
export function beep(hz, ms) {
  if (!audio || audio.state !== "running") return;
  const osc = audio.createOscillator(), gain = audio.createGain();
  osc.type = "square";
  osc.frequency.value = hz;
  gain.gain.value = BEEPLEVEL;
  osc.connect(gain).connect(audio.destination);
  const t = audio.currentTime;
  osc.start(t);
  osc.stop(t + ms / 1000);
}
