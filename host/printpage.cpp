// The emulated 9-pin dot-matrix printer: an ESC/P byte stream, fed one byte
// at a time, printed as round black dots on white A4 sheets and written as a
// PNG (one file per sheet, 216 pixels per inch, 8-bit grey) or a PDF (one file
// per job, one page per sheet, vector dots).
//
// Positions: across in 1/720 inch from the left margin (every bit-image
// density divides it), down in 1/216 inch from the top of the sheet's dot
// grid. The 8 graphics pins are 1/72 inch (3/216) apart. Bytes it does not
// know are skipped with their arguments so that the stream stays in step;
// text characters move the head one pica cell but print nothing.
//
// The PNG page is stamped here dot by dot, the same in every build (the
// browser's too); cairo draws only the PDF, where it is there (TRENDAL_PDF).
// cairo is loaded when the first PDF job is checked for, not at start, so
// that a run that prints no PDF never maps it nor the libraries it brings.
//
// Each file takes its free name by an exclusive create: two runs printing
// to one page path never take the same name.
#ifdef TRENDAL_PDF
#include <cairo-pdf.h>
#include <cairo.h>
#endif
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/loadcalls.hpp"
#include "host/printpage.hpp"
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
  int spacing = DEFAULTLF;  // line feed, 1/216 inch
  int margin = 0;           // left margin, 1/720 inch
  int head = 0;             // 1/720 inch
  int row = 0;              // top pin, 1/216 inch below the grid origin
  uint8_t kmode[4] = {0, 1, 2, 3};  // the modes of ESC K, L, Y, Z
  // parser
  phase at = phase::text;
  uint8_t command = 0;
  uint8_t args[3] = {};
  int argcount = 0, argneed = 0;
  // bit image being received
  long remaining = 0;       // data bytes still to come (or bytes to skip)
  int bytespercol = 1, step = 12, column = 0, colbyte = 0;
  bool drawn = true;        // false: a mode this printer cannot print, data skipped
  uint8_t colbytes[2] = {};
};

printerstate st;
std::string pagepath;                 // the page path of the running job
std::map<std::string, int> filesdone;  // the last number taken for each page path in this run
bool jobopen = false;       // a job is running
bool pdf = false;
bool marked = false;        // dots on the current sheet
int sheetsdone = 0;         // sheets ejected in this job

#ifdef TRENDAL_PDF
// The shared library of Debian's libcairo2, and the calls of it used here.
const char* const CAIROLIBRARY = "libcairo.so.2";
// clang-format off
#define CAIROCALLS(X) \
  X(create) X(destroy) X(line_to) X(move_to) X(pdf_surface_create_for_stream) X(scale) X(set_line_cap) \
  X(set_line_width) X(set_source_rgba) X(show_page) X(status_to_string) X(stroke) X(surface_destroy) \
  X(surface_finish) X(surface_status) X(translate) X(pdf_surface_set_metadata)
// clang-format on
struct cairocalls {
#define CAIROFIELD(name) decltype(&cairo_##name) name = nullptr;
  CAIROCALLS(CAIROFIELD)
#undef CAIROFIELD
};
cairocalls cairo;

// Loads cairo once; false with the reason when it or one of its calls is missing.
bool loadcairo(std::string& why) {
  static bool loaded = false;
  if (loaded) return true;
  cairocalls found;
  loaded = loadcalls(
      CAIROLIBRARY,
      [&found](void* lib) -> const char* {
#define CAIROLOOKUP(name) LOOKUPCALL(lib, found, "cairo_", name)
        CAIROCALLS(CAIROLOOKUP)
#undef CAIROLOOKUP
        return nullptr;
      },
      why);
  if (loaded) cairo = found;
  return loaded;
}

// PDF: vector dots, one stroke for many.
cairo_surface_t* surface = nullptr;
cairo_t* cr = nullptr;
#endif
long pending = 0;           // dots in the path not yet stroked

// PNG: the ink coverage of the sheet (0 paper, 255 black). A dot is stamped
// from one of PHASES x PHASES images of a dot, made once for each fraction
// of a pixel its centre can lie at, which costs a few bytes instead of a stroke.
const int SHEETW = static_cast<int>(std::lround(PAPERWIDTH * PAGEDPI));
const int SHEETH = static_cast<int>(std::lround(PAPERHEIGHT * PAGEDPI));
const int PHASES = 10;      // 1/10 pixel: every 1/720 inch position at 216 dpi
const int STAMP = 5;        // a 3-pixel dot at any phase lies within 5 x 5 pixels
std::vector<uint8_t> ink;
uint8_t stamps[PHASES][PHASES][STAMP][STAMP];
bool stamped = false;

int argsof(uint8_t command) {
  for (const escarg& e : escfixed)
    if (e.command == command) return e.count;
  return 0;
}

#ifdef TRENDAL_PDF
// Round dots with the pen of a 9-pin printer: a sub-path of one point
// stroked with round caps is a round dot.
void dotpen(cairo_t* c) {
  cairo.set_source_rgba(c, 0, 0, 0, 1);
  cairo.set_line_width(c, DOTSIZE);
  cairo.set_line_cap(c, CAIRO_LINE_CAP_ROUND);
}
#endif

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
  image.fast = true;  // mostly white paper: the fastest deflate loses little on it
  return writepngfile(file, image, true);  // only as a new file
}

// A page file that could not be written (a full disk) is lost: the user is
// told which, in one line on standard error, as for a printer not ready.
void lostpage(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "trendal: printer %s: cannot write %s: %s\n", pagepath.c_str(), file.c_str(), why.c_str());
}

// The sheet as the next PNG file of the page path, in the first free name
// of its series, NAME.png, NAME-2.png, ...: a page never replaces a file
// that is there, from this run or an earlier one (a link that leads nowhere
// counts as there).
void writesheet() {
  int& k = filesdone[pagepath];
  for (;;) {
    const std::string file = pagefile(pagepath, ++k);
    if (writepng(file)) return;
    if (errno != EEXIST) {
      lostpage(file, std::strerror(errno));
      return;
    }
  }
}

#ifdef TRENDAL_PDF
const bool PDFPAGES = true;

std::string pdffile;  // the file of the running PDF job
int pdffd = -1;
int pdferror = 0;     // errno of a write to it that failed

cairo_status_t pdfwrite(void*, const unsigned char* data, unsigned int length) {
  for (unsigned int done = 0; done < length;) {
    const ssize_t n = write(pdffd, data + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      pdferror = n < 0 ? errno : EIO;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    done += static_cast<unsigned int>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

void flushdots() {
  if (pending > 0 && cr != nullptr) cairo.stroke(cr);
  pending = 0;
}

// The creation date of the document: cairo stamps the time of the run,
// unless SOURCE_DATE_EPOCH (seconds since 1970, as reproducible builds set
// it) gives the date, so that one job gives the same bytes every time. A
// value that is no such count is said and left aside.
void pdfdate() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr) return;
  char* end = nullptr;
  errno = 0;
  const long long count = std::strtoll(epoch, &end, 10);
  if (!std::isdigit(static_cast<unsigned char>(*epoch)) || *end != '\0' || errno != 0 || count > 253402300799LL) {
    std::fprintf(stderr, "trendal: SOURCE_DATE_EPOCH is not a count of seconds up to the year 9999: %s; the PDF gets "
                 "today's date\n", escapedtext(epoch).c_str());
    return;
  }
  // The calendar of <chrono>, not time_t, which has 32 bits on some machines.
  using namespace std::chrono;
  const sys_seconds when{seconds{count}};
  const sys_days day = floor<days>(when);
  const year_month_day date{day};
  const hh_mm_ss<seconds> time{when - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  cairo.pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, text);
}

// The job's file, in the first free name of the page path's series; a job
// whose file cannot be made is lost (said once), its dots drawn nowhere.
void pdfopen() {
  if (surface != nullptr || pdffd >= 0) return;
  std::string why;
  if (!loadcairo(why)) {
    lostpage(pagepath, "PDF pages need " + why);
    return;
  }
  int& k = filesdone[pagepath];
  do {
    pdffile = pagefile(pagepath, ++k);
    pdffd = open(pdffile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  } while (pdffd < 0 && errno == EEXIST);
  if (pdffd < 0) {
    lostpage(pdffile, std::strerror(errno));
    return;
  }
  pdferror = 0;
  surface = cairo.pdf_surface_create_for_stream(pdfwrite, nullptr, PAPERWIDTH * 72.0, PAPERHEIGHT * 72.0);
  pdfdate();
  cr = cairo.create(surface);
  cairo.scale(cr, 72.0, 72.0);  // user space in inches
  cairo.translate(cr, PAGELEFT, PAGETOP);
  dotpen(cr);
}

void pdfdot(double x, double y) {
  if (cr == nullptr) return;
  cairo.move_to(cr, x, y);
  cairo.line_to(cr, x, y);
  if (++pending >= 4096) flushdots();
}

void pdfpage() {
  flushdots();
  if (cr != nullptr) cairo.show_page(cr);
}

void pdfclose(bool lastpage) {
  flushdots();
  bool lost = false;
  if (cr != nullptr) {
    if (lastpage) cairo.show_page(cr);
    cairo.destroy(cr);
    cairo.surface_finish(surface);
    const cairo_status_t status = cairo.surface_status(surface);
    lost = status != CAIRO_STATUS_SUCCESS;
    if (lost) lostpage(pdffile, pdferror != 0 ? std::strerror(pdferror) : cairo.status_to_string(status));
    cairo.surface_destroy(surface);
  }
  surface = nullptr;
  cr = nullptr;
  if (pdffd >= 0 && close(pdffd) != 0 && !lost) lostpage(pdffile, std::strerror(errno));
  pdffd = -1;
}

bool pdfready(std::string& why) { return loadcairo(why); }
#else
// Without cairo a .pdf path is refused by setprinterpath (pagesupported);
// one that reaches a job all the same gets PNG sheets.
const bool PDFPAGES = false;
void flushdots() {}
void pdfopen() {}
void pdfdot(double, double) {}
void pdfpage() {}
void pdfclose(bool) {}
bool pdfready(std::string&) { return true; }
#endif

void opensheet() {
  if (pdf) {
    pdfopen();
  } else {
    if (!stamped) makestamps();
    ink.assign(static_cast<size_t>(SHEETW) * SHEETH, 0);
  }
  marked = false;
}

// The sheet leaves the printer: a page of the PDF, or a PNG file of its own.
void ejectsheet() {
  if (pdf) {
    pdfpage();
  } else {
    writesheet();
    opensheet();
  }
  ++sheetsdone;
  marked = false;
}

void dot(int across, int down) {
  const double x = static_cast<double>(across) / UNITS, y = static_cast<double>(down) / 216.0;
  marked = true;
  if (!pdf) {
    stampdot(x, y);
    return;
  }
  pdfdot(x, y);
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
  flushdots();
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
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png" || tail == ".pdf";
}

bool pagesupported(const std::string& path) {
  const bool pdfpath = ispagepath(path) && std::tolower(static_cast<unsigned char>(path[path.size() - 2])) == 'd';
  return PDFPAGES || !pdfpath;
}

bool pagesready(const std::string& path, std::string& why) {
  const bool pdfpath = ispagepath(path) && std::tolower(static_cast<unsigned char>(path[path.size() - 2])) == 'd';
  return !PDFPAGES || !pdfpath || pdfready(why);
}

std::string pagefile(const std::string& path, int k) {
  if (k <= 1) return path;
  return path.substr(0, path.size() - 4) + "-" + std::to_string(k) + path.substr(path.size() - 4);
}

void pagebegin(const std::string& path) {
  if (jobopen) pageend();
  pagepath = path;
  pdf = PDFPAGES && ispagepath(path) && std::tolower(static_cast<unsigned char>(path[path.size() - 2])) == 'd';
  st = printerstate{};
  sheetsdone = 0;
  pending = 0;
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
      if (st.argneed == 0) runescape();
      else st.at = phase::args;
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
  const bool last = marked || sheetsdone == 0;
  if (pdf) {
    pdfclose(last);
  } else {
    if (last) writesheet();
    std::vector<uint8_t>().swap(ink);
  }
  jobopen = false;
}
