// PNG sheets of the emulated printer: round black dots on white paper, one
// 8-bit grey PNG file per sheet at 216 pixels per inch. The sheet is
// stamped here dot by dot, the same in every build (the browser's too).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "host/picture/picture.hpp"
#include "host/printer/printer.hpp"
#include "host/system/system.hpp"

namespace {

// PNG: the ink coverage of the sheet (0 paper, 255 black). A dot is stamped
// from one of PHASES x PHASES images of a dot, made once for each fraction
// of a pixel its centre can lie at, which costs a few bytes instead of a stroke.
const int SHEETW = static_cast<int>(std::lround(PAPERWIDTH * PAGEDPI));
const int SHEETH = static_cast<int>(std::lround(PAPERHEIGHT * PAGEDPI));
const int PHASES = 10;  // 1/10 pixel: every 1/720 inch position at 216 dpi
const int STAMP = 5;    // a 3-pixel dot at any phase lies within 5 x 5 pixels
std::vector<uint8_t> ink;
uint8_t stamps[PHASES][PHASES][STAMP][STAMP];
bool stamped = false;

// The share of each stamp pixel that a round dot covers, its centre fx/10,
// fy/10 of a pixel past the middle pixel's corner. The area is summed over
// thin vertical strips, each cut exactly by the circle and the pixel rows;
// only + - * / and the square root enter, all exactly rounded in IEEE double,
// so every build computes the same stamps bit for bit.
void makestamps() {
  const int STRIPS = 1024;  // per pixel column
  const double r = DOTSIZE * PAGEDPI / 2;
  for (int fy = 0; fy < PHASES; ++fy)
    for (int fx = 0; fx < PHASES; ++fx) {
      const double cx = STAMP / 2 + fx / static_cast<double>(PHASES);
      const double cy = STAMP / 2 + fy / static_cast<double>(PHASES);
      double area[STAMP][STAMP] = {};
      for (int i = 0; i < STAMP; ++i)
        for (int k = 0; k < STRIPS; ++k) {
          const double dx = i + (k + 0.5) / STRIPS - cx;
          if (dx * dx >= r * r) continue;
          const double h = std::sqrt(r * r - dx * dx), top = cy - h, bottom = cy + h;
          for (int j = 0; j < STAMP; ++j) {
            const double covered = std::min(bottom, j + 1.0) - std::max(top, static_cast<double>(j));
            if (covered > 0) area[j][i] += covered / STRIPS;
          }
        }
      for (int j = 0; j < STAMP; ++j)
        for (int i = 0; i < STAMP; ++i)
          stamps[fy][fx][j][i] = static_cast<uint8_t>(std::min(255.0, std::floor(area[j][i] * 255 + 0.5)));
    }
  stamped = true;
}

void stampdot(double xinch, double yinch) {
  const double cx = (PAGELEFT + xinch) * PAGEDPI, cy = (PAGETOP + yinch) * PAGEDPI;
  int ix = static_cast<int>(std::floor(cx)), iy = static_cast<int>(std::floor(cy));
  int fx = static_cast<int>(std::lround((cx - ix) * PHASES)), fy = static_cast<int>(std::lround((cy - iy) * PHASES));
  if (fx == PHASES) fx = 0, ++ix;
  if (fy == PHASES) fy = 0, ++iy;
  for (int j = 0; j < STAMP; ++j) {
    const int y = iy - STAMP / 2 + j;
    if (y < 0 || y >= SHEETH) continue;
    for (int i = 0; i < STAMP; ++i) {
      const int x = ix - STAMP / 2 + i;
      if (x < 0 || x >= SHEETW) continue;
      // ink over ink, as cairo's OVER puts one dot over another
      uint8_t& v = ink[static_cast<size_t>(y) * SHEETW + x];
      const int a = stamps[fy][fx][j][i];
      v = static_cast<uint8_t>(v + a - (v * a + 127) / 255);
    }
  }
}

bool writepng(const std::string& file) {
  std::vector<uint8_t> grey(ink.size());
  for (size_t i = 0; i < ink.size(); ++i) grey[i] = static_cast<uint8_t>(255 - ink[i]);
  pngimage image;
  image.width = SHEETW;
  image.height = SHEETH;
  image.pixels = grey.data();
  image.perx = image.pery = static_cast<uint32_t>(std::lround(PAGEDPI / 0.0254));
  image.metre = true;
  image.fast = true;                       // mostly white paper: the fastest deflate loses little on it
  return writepngfile(file, image, true);  // only as a new file
}

// The sheets of one page path.
struct pngsheets : paper {
  std::string path;

  void open() override {
    if (!stamped) makestamps();
    ink.assign(static_cast<size_t>(SHEETW) * SHEETH, 0);
  }
  void dot(double x, double y) override { stampdot(x, y); }
  void eject() override {
    write();
    open();
  }
  void close(bool lastsheet) override {
    if (lastsheet) write();
    std::vector<uint8_t>().swap(ink);
  }

  // The sheet as the next PNG file of the page path, in the first free
  // name of its series, NAME.png, NAME-2.png, ...: a page never replaces a
  // file that is there, from this run or an earlier one (a link that leads
  // nowhere counts as there).
  void write() {
    std::string file;
    if (!takefreename([this](int k) { return pagefile(path, k); }, writepng, lastpagefile(path), file))
      lostpage(path, file, std::strerror(errno));
  }
};

pngsheets thesheets;

}  // namespace

paper* pngpaper(const std::string& path) {
  thesheets.path = path;
  return &thesheets;
}
