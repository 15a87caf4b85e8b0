// fuzz_helpfile: any help file, shown by the help viewer on the framebuffer
// of an adapter chosen by the first byte, paged with PgDn, PgUp and Esc.
// Nothing may be drawn outside the window, closing it restores every pixel
// of the screen, and the far heap is back to nothing held.
#include <cstring>
#include <vector>

#include "display/display.hpp"
#include "fuzz/fuzz.hpp"
#include "host/frontend/frontend.hpp"
#include "pc/adapter.hpp"
#include "pc/machine.hpp"
#include "ui/ui.hpp"

namespace {

// clang-format off
const uint16_t PGDN = 0x5100, PGUP = 0x4900, ESC = 0x011B;
// Past the last page, back past the first, and forward again: every page
// of the longest file the viewer takes (199 lines) is drawn at least twice.
const struct { uint16_t key; int times; } paging[] = {
  {PGDN, 24}, {PGUP, 3}, {PGDN, 2}, {PGUP, 24}, {PGDN, 5}, {ESC, 1},
};
// clang-format on

const adapterkind adapters[3] = {adapterkind::vga, adapterkind::ega, adapterkind::herc};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string path = scratchfile("help.hlp", data + 1, size - 1);
  // The display profile as the program's start-up sets it.
  detectedadapter = adapters[data[0] % 3];
  colordisplay = 1;
  xscale = 1.0;
  yscale = 1.0;
  initgraphics(colordisplay, xscale, yscale);
  computelayout();
  // A screen of many colours under the window, so that a pixel not put back
  // shows; Hercules keeps 0 and 1 only.
  static std::vector<uint8_t> pattern[3];
  std::vector<uint8_t>& before = pattern[data[0] % 3];
  if (before.size() != screen.pixels.size()) {
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x) plot(x, y, (x * 7 + y * 13 + (x >> 4)) % 16);
    before = screen.pixels;
  }
  screen.pixels = before;

  static headlessfrontend quiet;
  setfrontend(&quiet);
  clearkeys();
  for (const auto& p : paging)
    for (int k = 0; k < p.times; ++k) queuekey(p.key);
  bool ended = false;
  try {
    helpwindow(colordisplay, width, height, xscale, yscale, path.c_str(), "TRENDAL - HELP");
  } catch (const runended&) {
    ended = true;  // the viewer asked for more keys than Esc closes it with
  }
  fuzzcheck(!ended);
  clearkeys();
  fuzzcheck(screen.pixels.size() == before.size());
  // The window: what the viewer saves under and puts back.
  const int left = width / 4, top = height / 6, right = 3 * width / 4, bottom = 5 * height / 6;
  if (screen.pixels != before) {
    for (int y = 0; y < screen.height; ++y)
      for (int x = 0; x < screen.width; ++x) {
        const size_t i = static_cast<size_t>(y) * screen.width + x;
        const bool outside = x < left || x > right || y < top || y > bottom;
        if (outside) fuzzcheck(screen.pixels[i] == before[i]);  // drawn outside the window
      }
    fuzzcheck(screen.pixels == before);  // the window's area not restored
  }
  fuzzcheck(heapused() == 0);
  return 0;
}
