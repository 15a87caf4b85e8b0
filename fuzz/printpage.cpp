// fuzz_printpage: any byte stream to the emulated 9-pin printer. It never
// crashes or hangs and its memory stays bounded (libFuzzer's -timeout and
// -rss_limit_mb in scripts/fuzz.sh). The first byte chooses where the page
// goes: a PNG path that cannot be opened (the whole rendering but the file:
// fast, whatever the number of sheets; six in eight), a PDF file, or a PNG
// file, real only for short streams, whose sheets stay few.
#include "fuzz/fuzz.hpp"
#include "platform/printerhost.hpp"

namespace {

const size_t shortstream = 4096;  // a real PNG file of 1786 x 2525 pixels per sheet

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string path = scratchdir() + "/missing/page.png";
  switch (data[0] % 8) {
    case 2: path = scratchdir() + "/page.pdf"; break;
    case 3:
      if (size <= shortstream) path = scratchdir() + "/page.png";
      break;
    default: break;
  }
  pagebegin(path);
  for (size_t i = 1; i < size; ++i) pagebyte(data[i]);
  pageend();
  wipescratch();
  return 0;
}
