// What every part of the page uses: the state it shows to tests and
// scripts, the message line, the words of its messages, and downloads.
//
// trendal (window.trendal) has state "waiting" while the program waits for
// a key with none pending, "running" while it works and "ended" after it
// ends (status its exit status); downloads lists the files offered so far
// ({name, bytes}), keywords the BIOS key words typed on the page, tones the
// beeps ([Hz, ms]), script the progress of the keys= script ([typed, total]);
// starts, waits, firstwait (the time of the run's first wait), encoding (PNG
// files being made) and audio (its state) let a test wait for the page.

export const trendal = { state: "running", status: null, downloads: [], tones: [], keywords: [], encoding: 0,
                         firstwait: null, waits: 0, starts: 0, script: null };

const message = document.getElementById("message");
export function say(text) { message.textContent = text; }
export function saying() { return message.textContent; }

// A text from the address or a file, short enough for a message.
export function quoted(text) {
  const t = Array.from(text);
  return "\"" + (t.length > 40 ? t.slice(0, 40).join("") + "…" : text) + "\"";
}
export function count(n, one, many) { return n.toLocaleString("en") + " " + (n === 1 ? one : many); }

// A file offered as a download, and listed for scripts.
export async function download(name, blob) {
  trendal.downloads.push({ name, bytes: new Uint8Array(await blob.arrayBuffer()) });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.hidden = true;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}
