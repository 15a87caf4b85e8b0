// The URL's parameters, which stand for the options: adapter=vga|ega|herc,
// mono=white|green|amber, lang=pl|en (without it the browser's language:
// Polish for pl, English for any other, as the program reads the locale),
// keys=SCRIPT (the --keys syntax, typed at the first start only),
// series=URL (a series file of this site, loaded as --series loads one).
import { count, outside, quoted } from "./shared.js";

export const KEYSMOST = 1000000;  // characters of a keys= script the page types
const CHOICES = { adapter: ["vga", "ega", "herc"], mono: ["white", "green", "amber"], lang: ["pl", "en"] };

// Why a parameter's value is refused, or "".
function refusal(name, value) {
  const chars = Array.from(value);
  const bad = chars.findIndex((c) => /[\u0000-\u001f\u007f-\u009f]/.test(c));
  if (bad >= 0) {
    const code = chars[bad].codePointAt(0);
    const what = code === 0 ? "NUL" : "U+" + code.toString(16).toUpperCase().padStart(4, "0");
    return `The ${name}= parameter holds a control character (${what}, character ${bad + 1}), which no key or name has.`;
  }
  if (CHOICES[name] && !CHOICES[name].includes(value))
    return `The ${name}= parameter is ${quoted(value)}; it can be ${CHOICES[name].join(", ").replace(/, (\w+)$/, " or $1")}.`;
  if (name === "keys" && value.length > KEYSMOST)
    return `The keys= parameter is ${count(value.length, "character", "characters")} long; ` +
           `the page types scripts of up to ${count(KEYSMOST, "character", "characters")}.`;
  return "";
}

// The program's language: lang= when it is pl or en, else the browser's.
export function pagelanguage() {
  const asked = new URLSearchParams(location.search).get("lang");
  if (CHOICES.lang.includes(asked)) return asked;
  return /^pl\b/i.test(navigator.language || "pl") ? "pl" : "en";
}

// The parameters that were not refused (options, with lang always), and
// what was said of those that were: a refused adapter, colour, language or
// key script (stop) stops the program before it starts, as the option
// would; a refused series (series) leaves it starting with no points.
export function readparams() {
  const params = new URLSearchParams(location.search), said = { options: { lang: pagelanguage() }, stop: [], series: "" };
  for (const name of ["adapter", "mono", "lang", "keys", "series"]) {
    if (!params.has(name)) continue;
    const value = params.get(name), why = refusal(name, value);
    if (why === "") said.options[name] = value;
    else if (name === "series") said.series = why;
    else said.stop.push(why);
  }
  return said;
}

// The address without its keys= and series= parameters, once the program has
// started: a reload or a restart types no script and loads no link again.
export function forgetlink() {
  const url = new URL(location.href);
  if (!url.searchParams.has("keys") && !url.searchParams.has("series")) return;
  url.searchParams.delete("keys");
  url.searchParams.delete("series");
  history.replaceState(history.state, "", url);
}

// The series file of a series= parameter: {name, bytes}; an Error says why not.
export async function fetchseries(address) {
  if (address.trim() === "") throw new Error("The series= parameter is empty; it names a series file of this site.");
  let url;
  try {
    url = new URL(address, location.href);
  } catch (e) {
    throw new Error(`The series= parameter ${quoted(address)} is not an address.`);
  }
  if (url.origin !== location.origin)
    throw new Error(`The series= parameter leads to another site (${url.origin}); the page reads series files of its own site only.`);
  let name = url.pathname.slice(url.pathname.lastIndexOf("/") + 1);
  try { name = decodeURIComponent(name); } catch (e) { /* the name as it stands */ }
  if (name === "") name = address;
  const said = outside(name);
  let response;
  try {
    response = await fetch(url, { credentials: "same-origin" });
  } catch (e) {
    throw new Error(`The series file ${said} could not be loaded: the site does not answer.`);
  }
  if (!response.ok) throw new Error(`The series file ${said} could not be loaded (${response.status} ${response.statusText}).`.replace(" )", ")"));
  if (/^text\/html/i.test(response.headers.get("Content-Type") || ""))
    throw new Error(`The series= parameter leads to a web page, not a series file (${said}).`);
  return { name, bytes: new Uint8Array(await response.arrayBuffer()) };
}
