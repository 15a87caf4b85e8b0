// The emulated 9-pin dot-matrix printer: an ESC/P byte stream, fed one byte
// at a time, printed as round black dots on white A4 sheets, which leave the
// printer as PNG files (sheets.cpp) or the pages of a PDF (pdf.cpp).
//
// Positions: across in 1/720 inch from the left margin (every bit-image
// density divides it), down in 1/216 inch from the top of the sheet's dot
// grid. The 8 graphics pins are 1/72 inch (3/216) apart. Bytes it does not
// know are skipped with their arguments so that the stream stays in step;
// text characters move the head one pica cell but print nothing.
//
// Each file takes its free name by an exclusive create: two runs printing
// to one page path never take the same name.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "host/printer/printer.hpp"
#include "pc/convert.hpp"

namespace {

// clang-format off
const int UNITS      = 720;                                   // across: 1/720 inch
const int LINEEND    = static_cast<int>(LINEWIDTH * UNITS);   // first position past the line
const int PICA       = UNITS / 10;                            // one text character
const int PINSTEP    = 3;                                     // 1/72 inch in 1/216
const int SHEETROWS  = static_cast<int>((PAPERHEIGHT - PAGETOP) * 216.0);  // feed that reaches the next sheet
const int DEFAULTLF  = 36;                                    // 1/6 inch

// ESC * modes of a 9-pin printer: step across in 1/720 inch.
const int modestep[8] = {
  // 0: 60   1: 120   2: 120 fast   3: 240   4: 80   5: 72   6: 90   7: 144 dpi
     12,     6,       6,            3,       9,      10,     8,      5,
};

// Argument bytes of the ESC commands that take some; everything not listed
// (ESC @, ESC 0, ESC E, ...) takes none. What follows the arguments of
// * K L Y Z ^ & ( (data), D B b (a list up to NUL) and C 0 (one byte more)
// is taken care of by runescape and pagebyte.
struct escarg { uint8_t command, count; };
const escarg escfixed[] = {
  {'3', 1}, {'A', 1}, {'J', 1}, {'j', 1}, {'+', 1}, {'!', 1}, {'-', 1}, {'/', 1},
  {'C', 1}, {'N', 1}, {'Q', 1}, {'R', 1}, {'S', 1}, {'U', 1}, {'W', 1}, {'a', 1},
  {'I', 1}, {'i', 1}, {'k', 1}, {'l', 1}, {'p', 1}, {'q', 1}, {'r', 1}, {'s', 1},
  {'t', 1}, {'w', 1}, {'x', 1}, {' ', 1}, {'%', 1}, {0x19, 1}, {'c', 2},
  {'$', 2}, {'\\', 2}, {'?', 2}, {'e', 2}, {'f', 2},
  {'*', 3}, {'^', 3}, {'K', 2}, {'L', 2}, {'Y', 2}, {'Z', 2},
  {':', 3}, {'&', 3}, {'(', 3}, {'b', 1},
};
// clang-format on

enum class phase { text, escape, args, data, skip, skipnul };

struct printerstate {
  // paper and head
  int spacing = DEFAULTLF;          // line feed, 1/216 inch
  int margin = 0;                   // left margin, 1/720 inch
  int head = 0;                     // 1/720 inch
  int row = 0;                      // top pin, 1/216 inch below the grid origin
  uint8_t kmode[4] = {0, 1, 2, 3};  // the modes of ESC K, L, Y, Z
  // parser
  phase at = phase::text;
  uint8_t command = 0;
  uint8_t args[3] = {};
  int argcount = 0, argneed = 0;
  // bit image being received
  long remaining = 0;  // data bytes still to come (or bytes to skip)
  int bytespercol = 1, step = 12, column = 0, colbyte = 0;
  bool drawn = true;  // false: a mode this printer cannot print, data skipped
  uint8_t colbytes[2] = {};
};

printerstate st;

std::map<std::string, int> filesdone;  // the last number taken for each page path in this run
paper* sheets = nullptr;               // the paper of the running job
bool jobopen = false;                  // a job is running
bool marked = false;                   // dots on the current sheet
int sheetsdone = 0;                    // sheets ejected in this job

int argsof(uint8_t command) {
  for (const escarg& e : escfixed)
    if (e.command == command) return e.count;
  return 0;
}

// The job's paper: its sheets leave as PNG files or PDF pages.
void opensheet() {
  sheets->open();
  marked = false;
}

// The sheet leaves the printer: a page of the PDF, or a PNG file of its own.
void ejectsheet() {
  sheets->eject();
  ++sheetsdone;
  marked = false;
}

void dot(int across, int down) {
  marked = true;
  sheets->dot(static_cast<double>(across) / UNITS, static_cast<double>(down) / 216.0);
}

void feed(int n) {
  st.row += n;
  if (st.row < 0) st.row = 0;
  if (st.row >= SHEETROWS) {  // past the foot of the sheet: the next sheet goes on
    st.row -= SHEETROWS;
    ejectsheet();
  }
}

void reset() {
  const int row = st.row;
  st = printerstate{};
  st.row = row;  // ESC @ does not move the paper
}

void startimage(int mode, long columns) {
  st.column = 0;
  st.colbyte = 0;
  st.bytespercol = 1;
  st.drawn = mode >= 0 && mode < 8;
  st.step = st.drawn ? modestep[mode] : 12;
  // 24-pin modes: three bytes a column, which a 9-pin printer cannot fire.
  if (mode == 32 || mode == 33 || (mode >= 38 && mode <= 40)) st.bytespercol = 3;
  st.remaining = columns * st.bytespercol;
  st.at = st.remaining > 0 ? phase::data : phase::text;
}

void ninepinimage(int mode, long columns) {
  startimage(mode == 0 ? 0 : 1, columns);
  st.bytespercol = 2;
  st.remaining = columns * 2;
  st.at = st.remaining > 0 ? phase::data : phase::text;
}

void endimage() {
  sheets->flushdots();
  st.head += st.column * st.step;
  st.at = phase::text;
}

void imagebyte(uint8_t byte) {
  if (st.colbyte < 2) st.colbytes[st.colbyte] = byte;
  if (++st.colbyte == st.bytespercol) {
    const int across = st.head + st.column * st.step;
    if (st.drawn && across < LINEEND) {  // what passes the line's end is lost
      for (int pin = 0; pin < 8; ++pin)
        if ((st.colbytes[0] & (0x80 >> pin)) != 0) dot(across, st.row + PINSTEP * pin);
      if (st.bytespercol == 2 && (st.colbytes[1] & 0x80) != 0) dot(across, st.row + PINSTEP * 8);
    }
    ++st.column;
    st.colbyte = 0;
  }
  if (--st.remaining == 0) endimage();
}

void runescape() {
  const uint8_t* a = st.args;
  const long n = a[0] + 256L * a[1];
  st.at = phase::text;
  // clang-format off
  switch (st.command) {
    case '@': reset(); break;
    case '0': st.spacing = 27; break;
    case '1': st.spacing = 21; break;
    case '2': st.spacing = 36; break;
    case '3': st.spacing = a[0]; break;
    case 'A': st.spacing = 3 * a[0]; break;
    case 'J': feed(a[0]); break;
    case 'j': feed(-a[0]); break;
    case 'l': st.margin = a[0] * PICA; st.head = std::max(st.head, st.margin); break;
    case '$': st.head = st.margin + static_cast<int>(n) * 12; break;
    case '\\': st.head = std::max(st.margin, st.head + static_cast<int16_t>(n) * 6); break;
    case '?': {
      const char* letters = "KLYZ";
      for (int i = 0; i < 4; ++i)
        if (a[0] == letters[i]) st.kmode[i] = a[1];
      break;
    }
    case '*': startimage(a[0], a[1] + 256L * a[2]); break;
    case 'K': startimage(st.kmode[0], n); break;
    case 'L': startimage(st.kmode[1], n); break;
    case 'Y': startimage(st.kmode[2], n); break;
    case 'Z': startimage(st.kmode[3], n); break;
    case '^': ninepinimage(a[0], a[1] + 256L * a[2]); break;
    // ESC & 0 n m: user characters n..m, 12 bytes each on a 9-pin printer
    case '&': st.remaining = a[2] >= a[1] ? (a[2] - a[1] + 1) * 12L : 0; break;
    case '(': st.remaining = a[1] + 256L * a[2]; break;  // ESC ( c nL nH and its data
    case 'D': case 'B': st.at = phase::skipnul; break;  // tab stops up to a NUL
    case 'b': st.at = phase::skipnul; break;            // ESC b channel, stops, NUL
    default: break;
  }
  // clang-format on
  if ((st.command == '&' || st.command == '(') && st.remaining > 0) st.at = phase::skip;
}

void textbyte(uint8_t byte) {
  switch (byte) {
    case 0x1B: st.at = phase::escape; break;
    case 0x0D: st.head = st.margin; break;
    case 0x0A:
    case 0x0B:
      st.head = st.margin;  // an ESC/P line feed also returns the head
      feed(st.spacing);
      break;
    case 0x0C:
      st.head = st.margin;
      st.row = 0;
      ejectsheet();
      break;
    case 0x08: st.head = std::max(st.margin, st.head - PICA); break;
    case 0x09: st.head = st.margin + ((st.head - st.margin) / (8 * PICA) + 1) * 8 * PICA; break;
    default:
      if (byte >= 0x20 && byte != 0x7F) st.head += PICA;  // a character: not drawn
      break;
  }
}

}  // namespace

bool ispagepath(const std::string& path) {
  if (path.size() < 5) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = asciilower(c);
  return tail == ".png" || tail == ".pdf";
}

bool ispdfpath(const std::string& path) { return ispagepath(path) && asciilower(path[path.size() - 2]) == 'd'; }

bool pagesupported(const std::string& path) { return !ispdfpath(path) || pdfpaper(path) != nullptr; }

bool pagesready(const std::string& path, std::string& why) { return !ispdfpath(path) || loadpdf(why); }

std::string pagefile(const std::string& path, int k) {
  if (k <= 1) return path;
  return path.substr(0, path.size() - 4) + "-" + std::to_string(k) + path.substr(path.size() - 4);
}

int& lastpagefile(const std::string& path) { return filesdone[path]; }

void lostpage(const std::string& path, const std::string& file, const std::string& why) {
  std::fprintf(stderr, "trendal: printer %s: cannot write %s: %s\n", path.c_str(), file.c_str(), why.c_str());
}

void pagebegin(const std::string& path) {
  if (jobopen) pageend();
  // Without PDF pages a .pdf path is refused at the start; one that reaches
  // a job all the same gets PNG sheets.
  sheets = ispdfpath(path) && pdfpaper(path) != nullptr ? pdfpaper(path) : pngpaper(path);
  st = printerstate{};
  sheetsdone = 0;
  jobopen = true;
  opensheet();
}

void pagebyte(uint8_t byte) {
  if (!jobopen) return;
  switch (st.at) {
    case phase::text: textbyte(byte); break;
    case phase::escape:
      st.command = byte;
      st.argcount = 0;
      st.argneed = argsof(byte);
      if (st.argneed == 0)
        runescape();
      else
        st.at = phase::args;
      break;
    case phase::args:
      st.args[st.argcount++] = byte;
      // ESC C 0 n: the page length in inches has one byte more
      if (st.command == 'C' && st.argcount == 1 && byte == 0) st.argneed = 2;
      if (st.argcount == st.argneed) runescape();
      break;
    case phase::data: imagebyte(byte); break;
    case phase::skip:
      if (--st.remaining <= 0) st.at = phase::text;
      break;
    case phase::skipnul:
      if (byte == 0) st.at = phase::text;
      break;
  }
}

void pageend() {
  if (!jobopen) return;
  // The last sheet comes out when something is on it, or when it is the
  // job's only sheet (a job of line feeds gives a blank page).
  sheets->close(marked || sheetsdone == 0);
  jobopen = false;
}
