// The browser front end: the framebuffer on the page's canvas, the keys
// pressed on the page as BIOS key words, the speaker through Web Audio, PNG
// files offered as downloads. It stands where the window does (openwindow,
// closewindow), so the option handling and the program are the same; the
// web build links this file instead of window.cpp and picture/pngfile.cpp,
// and starts at cli/webmain.cpp.
//
// The page's side (web/keys.js) queues raw key events: the key's USB HID
// usage (the SDL scancode number) and the shift state. They become key words
// here through the window's own table (sdltobios); a tap on the key pad comes
// as its key-script token (keytoken). When the program waits for a key and
// none is queued, the run is suspended (Asyncify) on a promise that the next
// key event resolves: no polling, no timer.
//
// The page's key script (its keys= parameter, in /page/keys) is typed ahead
// as --keys is, but handed to the BIOS queue a few keys at a time, each time
// the program finds the queue empty: what the program sees is the same, and
// between two handfuls the page gets a turn now and then, so that a long
// script neither freezes the tab nor hides its progress. The page also learns
// the series whenever the program waits (to keep it and to save it) and that
// a fitting run has drawn new results (to say them aloud), and names the
// downloads itself.
//
// A second kind of instance runs no program: the page calls pageloadseries
// and pagefit in it (in a worker of its own, web/worker.js) to check a series
// file, to get the series it holds as the program writes it, and to get the
// results of a series as --fit and --fit --json write them.
#include <emscripten.h>
#include <spawn.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "approx/approx.hpp"
#include "host/batch/batch.hpp"
#include "host/files/files.hpp"
#include "host/frontend/frontend.hpp"
#include "host/keys/keys.hpp"
#include "host/picture/picture.hpp"
#include "host/printer/printer.hpp"
#include "pc/adapter.hpp"
#include "pc/convert.hpp"

// The calls into the page. The first three suspend the run until the page's
// promise settles: a key event, the end of a delay, the page's next turn.
// A run the page has replaced (pagegone) ends at its next wait.
// clang-format off
EM_ASYNC_JS(void, pagewait,  (), { await Module.page.waitevent(); });
EM_ASYNC_JS(void, pagepause, (int ms), { await Module.page.pause(ms); });
EM_ASYNC_JS(void, pageyield, (), { await Module.page.yieldnow(); });
EM_JS(int,  pagegone,  (), { return Module.page.gone ? 1 : 0; });
EM_JS(int,  pagenext,  (int32_t* ev, char* token, int size), {
  const e = Module.page.events.shift();
  if (e === undefined) return 0;
  HEAP32[ev >> 2] = e.kind; HEAP32[(ev >> 2) + 1] = e.scancode; HEAP32[(ev >> 2) + 2] = e.mods;
  stringToUTF8(e.token || "", token, size);
  return 1;
});
EM_JS(void, pageshow,  (const uint8_t* rgba, int w, int h), { Module.page.show(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h); });
EM_JS(void, pagetone,  (int hz), { Module.page.tone(hz); });
EM_JS(void, pagekey,   (int word), { Module.page.keyword(word); });
EM_JS(void, pageended, (int status), { Module.page.ended(status); });
EM_JS(double, pagenow, (), { return performance.now(); });
EM_JS(void, pageoffer, (const char* path, const uint8_t* pixels, int w, int h, int ncolours,
                        const uint32_t* palette, int perx, int pery, int metre), {
  Module.page.offer(UTF8ToString(path), HEAPU8.slice(pixels, pixels + w * h), w, h,
                    HEAPU32.slice(palette >> 2, (palette >> 2) + ncolours), perx, pery, metre);
});
EM_JS(void, pageseries,   (const char* text, int n), { Module.page.series(UTF8ToString(text), n); });
EM_JS(void, pagefitted,   (), { Module.page.fitted(); });
EM_JS(void, pageprogress, (double done, double total), { Module.page.progress(done, total); });
EM_JS(void, pagebadkey,   (const char* token, const char* nearest), {
  Module.page.badkey(UTF8ToString(token), UTF8ToString(nearest));
});
// clang-format on

namespace {

// clang-format off
// Raw events of the page: what pagenext fills in.
enum eventkind { KEYDOWN = 1, KEYUP = 2, SCREENSHOT = 3, KEYTOKEN = 4 };
// Shift state bits of a key event, as keys.js sets them.
constexpr int PAGESHIFT = 1, PAGECTRL = 2, PAGEALT = 4, PAGENUMLOCK = 8, PAGECAPSLOCK = 16, PAGEREPEAT = 32;
constexpr double YIELD_MS  = 30;   // a working program gives the page a turn this often
constexpr size_t HANDFUL   = 16;   // script keys handed to the empty BIOS queue at a time
const char* const SCRIPTFILE = "/page/keys";        // the page's key script, when it has one
const char* const PRINTNAME  = "/print/job-%d.png"; // job n's sheets: job-n.png, job-n-2.png, ...
// clang-format on

// The script's key words, then the keys typed while it lasts (they come after it).
std::deque<uint16_t> ahead;
size_t scripttotal = 0, scriptleft = 0;  // script words in all, and not yet handed on
int nextjob = 1;                         // the print job whose sheets the printer path names

// The series store as a series file, as --save writes it, under a comment.
std::string seriestext() { return "# TRENDAL measurement series: t y, one point a line\n" + seriesfiletext(); }

struct webfrontend : frontend {
  std::vector<uint8_t> rgba;
  keyentry keys;
  double lastyield = 0;
  // The series the page was last told of (npoints -1: none yet).
  int16_t toldn = -1;
  float toldt[20] = {}, toldy[20] = {};
  uint32_t toldsolved = 0;  // nsolved when the page was last told of a fitting run

  void show() {
    if (screen.width <= 0 || screen.height <= 0) return;
    rgba.resize(static_cast<size_t>(screen.width) * screen.height * 4);
    uint32_t shown[16];
    for (int i = 0; i < 16; ++i) shown[i] = displaycolour(static_cast<uint8_t>(i), false);
    for (size_t i = 0; i < screen.pixels.size(); ++i) {
      const uint32_t c = shown[screen.pixels[i] & 15];
      rgba[4 * i] = static_cast<uint8_t>(c >> 16);
      rgba[4 * i + 1] = static_cast<uint8_t>(c >> 8);
      rgba[4 * i + 2] = static_cast<uint8_t>(c);
      rgba[4 * i + 3] = 255;
    }
    pageshow(rgba.data(), screen.width, screen.height);
  }

  // The page keeps the series as it is edited.
  void tellseries() {
    bool same = toldn == npoints;
    for (int16_t k = 0; same && k < npoints; ++k) same = toldt[k] == tval[k] && toldy[k] == yval[k];
    if (same) return;
    toldn = npoints;
    for (int16_t k = 0; k < 20; ++k) toldt[k] = tval[k], toldy[k] = yval[k];
    pageseries(seriestext().c_str(), npoints);
  }

  // A fitting run since the last wait: the page says its results.
  void tellfit() {
    if (nsolved == toldsolved) return;
    toldsolved = nsolved;
    pagefitted();
  }

  // The same keys as the window's (the page itself takes Alt-Enter for full screen).
  void keydown(int sc, int mods) {
    const int modifiers = ((mods & PAGESHIFT) != 0 ? modshift : 0) | ((mods & PAGECTRL) != 0 ? modctrl : 0) |
                          ((mods & PAGEALT) != 0 ? modalt : 0);
    uint16_t word = 0;
    switch (keys.press(sc, modifiers, (mods & PAGENUMLOCK) != 0, (mods & PAGECAPSLOCK) != 0, (mods & PAGEREPEAT) != 0,
                       word)) {
      case keyaction::queue: typed(word); break;
      case keyaction::screenshot: screenshot(); break;
      case keyaction::fullscreen:
      case keyaction::none: break;
    }
  }

  // Queued behind what is typed ahead, and listed for the page's scripts.
  void typed(uint16_t word) {
    if (ahead.empty())
      queuekey(word);
    else
      ahead.push_back(word);
    pagekey(word);
  }

  void keyup(int sc) {
    const uint16_t code = keys.release(sc);
    if (code != 0) typed(code);
  }

  // The page names the file (trendal-0001.png upward over the browser session).
  void screenshot() {
    if (screen.width > 0) writescreenshot("/screenshot.png");
  }

  void takeevents() {
    int32_t ev[3];
    char token[16];  // a key pad tap's token: no key name is longer than 14 characters
    while (pagenext(ev, token, sizeof token) != 0) {
      switch (ev[0]) {
        case KEYDOWN: keydown(ev[1], ev[2]); break;
        case KEYUP: keyup(ev[1]); break;
        case SCREENSHOT: screenshot(); break;
        case KEYTOKEN:
          if (const auto word = keytoken(token)) typed(*word);
          break;
        default: break;
      }
    }
  }

  // The next handful of what is typed ahead into the (empty) BIOS queue.
  void handon() {
    for (size_t i = 0; i < HANDFUL && !ahead.empty(); ++i) {
      queuekey(ahead.front());
      ahead.pop_front();
      if (scriptleft > 0) --scriptleft;
    }
  }

  // A turn for the page: the screen and the script's progress shown, its events taken.
  // False when the page has replaced this run.
  bool giveturn() {
    show();
    if (scripttotal > 0) pageprogress(static_cast<double>(scripttotal - scriptleft), static_cast<double>(scripttotal));
    tellseries();
    tellfit();
    pageyield();
    lastyield = pagenow();
    if (pagegone() != 0) return false;
    takeevents();
    return true;
  }

  bool waitkey() override {
    takeevents();
    if (!ahead.empty()) {
      if (pagenow() - lastyield >= YIELD_MS && !giveturn()) return false;
      if (!keyswaiting()) handon();
      return true;
    }
    if (scripttotal > 0) {  // the script is used up: the page hides its progress
      pageprogress(static_cast<double>(scripttotal), static_cast<double>(scripttotal));
      scripttotal = 0;
    }
    show();
    tellseries();
    tellfit();
    for (takeevents(); !keyswaiting(); takeevents()) {
      pagewait();
      if (pagegone() != 0) return false;
    }
    lastyield = pagenow();
    return true;
  }

  // A program that works and polls gets the page a turn now and then, so
  // that the canvas shows its progress and Esc can reach it.
  void pollkeys() override {
    if (pagenow() - lastyield >= YIELD_MS && !giveturn()) throw runended{0};
    takeevents();
    if (!keyswaiting()) handon();
  }

  void tone(uint16_t hz) override { pagetone(hz); }
  void pause(uint16_t ms) override {
    show();
    pagepause(ms);
    if (pagegone() != 0) throw runended{0};
    lastyield = pagenow();
    takeevents();
  }
};

webfrontend* current = nullptr;

// The page's key script, read before the run starts; false (the page told
// which token) when a token is unknown.
bool readscript() {
  std::ifstream file(SCRIPTFILE, std::ios::binary);
  if (!file) return true;
  std::ostringstream text;
  text << file.rdbuf();
  std::vector<uint16_t> words;
  std::string bad;
  if (!parsekeys(text.str(), words, bad)) {
    pagebadkey(escapedtext(bad, QUOTED_MOST).c_str(), nearestkey(bad).c_str());
    return false;
  }
  ahead.assign(words.begin(), words.end());
  scripttotal = scriptleft = words.size();
  return true;
}

}  // namespace

frontend* openwindow(std::string& error) {
  (void)error;
  current = new webfrontend;
  return current;
}

void closewindow() {
  if (current != nullptr) current->show();
  delete current;
  current = nullptr;
}

bool pagescript() { return readscript(); }

void pagedone(int status) { pageended(status); }

bool writepngfile(const std::string& path, const pngimage& image, bool) {
  pageoffer(path.c_str(), image.pixels, image.width, image.height, image.ncolours, image.palette,
            static_cast<int>(image.perx), static_cast<int>(image.pery), image.metre ? 1 : 0);
  // A sheet of job n: the next job that starts takes the name of job n + 1.
  int job = 0;
  if (std::sscanf(path.c_str(), "/print/job-%d", &job) == 1 && job >= nextjob) {
    nextjob = job + 1;
    char next[40];
    std::snprintf(next, sizeof next, PRINTNAME, nextjob);
    setprinterpath(next);
  }
  return true;
}

// A page starts no programs: a print command is never ready here.
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
  return ENOSYS;
}

// What the page asks of an instance that runs no program.
extern "C" {
// A series file checked as --series reads it: 0, or 2 with "FILE:LINE: what" on standard error.
EMSCRIPTEN_KEEPALIVE int pageloadseries(const char* path) { return loadseriesfile(path); }
// The number of points in the series store (of the file just checked).
EMSCRIPTEN_KEEPALIVE int pagepoints() { return npoints; }
// The series store as a series file, as the program writes it for the page:
// what a run is started with, however long the file that was checked.
EMSCRIPTEN_KEEPALIVE const char* pageseriestext() {
  static std::string text;
  text = seriestext();
  return text.c_str();
}
// The results of a series file on standard output, as `trendal --fit -` (json 0) or
// `trendal --fit - --json` (json 1) write them for it: 0, or 2 when it is refused.
EMSCRIPTEN_KEEPALIVE int pagefit(const char* path, int json) {
  if (loadseriesfile(path) != 0) return 2;
  const std::string results = fitresults(json != 0 ? fitformat::json : fitformat::text);
  std::fwrite(results.data(), 1, results.size(), stdout);
  std::fflush(stdout);
  return 0;
}
// The names of the keys of a key script, for the page's own list.
EMSCRIPTEN_KEEPALIVE const char* pagekeynames() {
  static const std::string names = keynames();
  return names.c_str();
}
}
