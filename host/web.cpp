// The browser front end: the framebuffer on the page's canvas, the keys
// pressed on the page as BIOS key words, the speaker through Web Audio, PNG
// files offered as downloads. It stands where the window does (openwindow,
// closewindow), so the option handling and the program are the same; the
// web build links this file instead of window.cpp, pngfile.cpp and
// host/main.cpp.
//
// The page's side (web/page.js) queues raw key events: the key's USB HID
// usage (the SDL scancode number) and the shift state. They become key words
// here through the window's own table (sdltobios). When the program waits
// for a key and none is queued, the run is suspended (Asyncify) on a promise
// that the next key event resolves: no polling, no timer.
#include <emscripten.h>
#include <spawn.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/keymap.hpp"
#include "pc/adapter.hpp"

// The calls into the page. The first three suspend the run until the page's
// promise settles: a key event, the end of a delay, the page's next turn.
// clang-format off
EM_ASYNC_JS(void, pagewait,  (), { await Module.page.waitevent(); });
EM_ASYNC_JS(void, pagepause, (int ms), { await Module.page.pause(ms); });
EM_ASYNC_JS(void, pageyield, (), { await Module.page.yieldnow(); });
EM_JS(int,  pagenext,  (int32_t* ev), {
  const e = Module.page.events.shift();
  if (e === undefined) return 0;
  HEAP32[ev >> 2] = e.kind; HEAP32[(ev >> 2) + 1] = e.scancode; HEAP32[(ev >> 2) + 2] = e.mods;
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
// clang-format on

namespace {

// clang-format off
// Raw events of the page: what pagenext fills in.
enum eventkind { KEYDOWN = 1, KEYUP = 2, SCREENSHOT = 3 };
// Shift state bits of a key event, as page.js sets them.
constexpr int PAGESHIFT = 1, PAGECTRL = 2, PAGEALT = 4, PAGENUMLOCK = 8, PAGECAPSLOCK = 16, PAGEREPEAT = 32;
constexpr double YIELD_MS = 50;   // a working program gives the page a turn this often
// clang-format on

struct webfrontend : frontend {
  std::vector<uint8_t> rgba;
  keyentry keys;
  int shots = 0;
  double lastyield = 0;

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

  // The same keys as the window's (the page itself takes Alt-Enter for full screen).
  void keydown(int sc, int mods) {
    const int modifiers = ((mods & PAGESHIFT) != 0 ? modshift : 0) | ((mods & PAGECTRL) != 0 ? modctrl : 0) |
                          ((mods & PAGEALT) != 0 ? modalt : 0);
    uint16_t word = 0;
    switch (keys.press(sc, modifiers, (mods & PAGENUMLOCK) != 0, (mods & PAGECAPSLOCK) != 0,
                       (mods & PAGEREPEAT) != 0, word)) {
      case keyaction::queue: typed(word); break;
      case keyaction::screenshot: screenshot(); break;
      case keyaction::fullscreen:
      case keyaction::none: break;
    }
  }

  // Queued, and listed for the page's scripts.
  void typed(uint16_t word) {
    queuekey(word);
    pagekey(word);
  }

  void keyup(int sc) {
    const uint16_t code = keys.release(sc);
    if (code != 0) typed(code);
  }

  void screenshot() {
    if (screen.width <= 0) return;
    writescreenshot("trendal-" + std::to_string(10000 + ++shots).substr(1) + ".png");
  }

  void takeevents() {
    int32_t ev[3];
    while (pagenext(ev) != 0) {
      switch (ev[0]) {
        case KEYDOWN: keydown(ev[1], ev[2]); break;
        case KEYUP: keyup(ev[1]); break;
        case SCREENSHOT: screenshot(); break;
        default: break;
      }
    }
  }

  bool waitkey() override {
    show();
    for (takeevents(); !keyswaiting(); takeevents()) pagewait();
    lastyield = pagenow();
    return true;
  }

  // A program that works and polls gets the page a turn now and then, so
  // that the canvas shows its progress and Esc can reach it.
  void pollkeys() override {
    if (pagenow() - lastyield >= YIELD_MS) {
      show();
      pageyield();
      lastyield = pagenow();
    }
    takeevents();
  }

  void tone(uint16_t hz) override { pagetone(hz); }
  void pause(uint16_t ms) override {
    show();
    pagepause(ms);
    lastyield = pagenow();
    takeevents();
  }
};

webfrontend* current = nullptr;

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

// The web build's start-up: the page learns when the run is over (a refused
// series file ends it before anything starts, with its message).
int main(int argc, char** argv) {
  const int status = hostmain(argc, argv);
  pageended(status);
  return status;
}

bool writepngfile(const std::string& path, const pngimage& image, bool) {
  pageoffer(path.c_str(), image.pixels, image.width, image.height, image.ncolours, image.palette,
            static_cast<int>(image.perx), static_cast<int>(image.pery), image.metre ? 1 : 0);
  return true;
}

// A page starts no programs: a print command is never ready here.
extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
  return ENOSYS;
}
