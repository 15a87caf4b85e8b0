// What every part of the page uses: the state it shows to tests and
// scripts, the message line, the words of its messages, and downloads.
//
// trendal (window.trendal) has state "waiting" while the program waits for
// a key with none pending, "running" while it works and "ended" after it
// ends (status its exit status); downloads lists the files offered so far
// ({name, bytes}), keywords the BIOS key words typed on the page, tones the
// beeps ([Hz, ms]), script the progress of the keys= script ([typed, total]);
// starts, waits, firstwait (the time of the run's first wait), encoding (PNG
// files being made), telling (results being put into words) and audio (its
// state) let a test wait for the page.

export const trendal = { state: "running", status: null, downloads: [], tones: [], keywords: [], encoding: 0,
                         telling: 0, firstwait: null, waits: 0, starts: 0, script: null };

// The message line, a status region: what it says is read out too.
const message = document.getElementById("message");
let messages = 0;  // how many were said, so that a late one gives way to a newer one
export function say(text) {
  ++messages;
  message.textContent = text;
}
export function saying() { return message.textContent; }
export function saidcount() { return messages; }

// Characters that do not show or that turn the text around them: controls,
// the marks, embeddings, overrides and isolates of direction, zero widths,
// the byte order mark, tags, line and paragraph separators.
const UNSEEN = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}]/gu;
// Letters written from right to left.
const RIGHTTOLEFT = /[\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Syriac}\p{Script=Thaana}\p{Script=Nko}\p{Script=Samaritan}\p{Script=Mandaic}\p{Script=Adlam}\p{Script=Hanifi_Rohingya}\p{Script=Yezidi}]/u;

// A text from outside (the address, a file's name), shown as it is: cut to
// most characters, each unseen character written out as [U+202E], and a
// text with right-to-left letters set apart (first strong isolate), so that
// its direction turns nothing of the words around it.
export function outside(text, most = 40) {
  const t = Array.from(text);
  const cut = t.length > most ? t.slice(0, most).join("") + "…" : text;
  const seen = cut.replace(UNSEEN, (c) => "[U+" + c.codePointAt(0).toString(16).toUpperCase().padStart(4, "0") + "]");
  return RIGHTTOLEFT.test(seen) ? "\u2068" + seen + "\u2069" : seen;
}

// A text from the address or a file, short enough for a message, in quotes.
export function quoted(text) { return "\"" + outside(text) + "\""; }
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
