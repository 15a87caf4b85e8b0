// fuzz_printpage: any byte stream to the emulated 9-pin printer. It never
// crashes or hangs and its memory stays bounded (libFuzzer's -timeout and
// -rss_limit_mb in scripts/fuzz.sh). The first byte chooses where the page
// goes: a PNG path that cannot be opened (the whole rendering but the file,
// six in eight), a PDF file, or a PNG file. Every sheet fed out is a PNG of
// 1786 x 2525 pixels, some 0.1 s under the sanitizers, and a form feed or a
// few bytes of line feeds feed one out, so real PNG files are written only
// for streams too short to feed out more than some tens of sheets.
#include "fuzz/fuzz.hpp"
#include "host/printer/printer.hpp"

namespace {

// clang-format off
const size_t shortstream = 512;  // bytes: a line feed moves at most 255/216 inch,
const int    fewfeeds    = 4;    // so 512 of them and 4 form feeds feed out < 60 sheets
// clang-format on

bool fewsheets(const uint8_t* data, size_t size) {
  if (size > shortstream) return false;
  int feeds = 0;
  for (size_t i = 0; i < size; ++i) feeds += data[i] == 0x0C;
  return feeds <= fewfeeds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string path = scratchdir() + "/missing/page.png";
  switch (data[0] % 8) {
    case 2: path = scratchdir() + "/page.pdf"; break;
    case 3:
      if (fewsheets(data + 1, size - 1)) path = scratchdir() + "/page.png";
      break;
    default: break;
  }
  pagebegin(path);
  for (size_t i = 1; i < size; ++i) pagebyte(data[i]);
  pageend();
  wipescratch();
  return 0;
}
