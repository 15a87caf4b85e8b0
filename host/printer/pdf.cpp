// PDF pages of the emulated printer: one file per job, one page per sheet,
// each dot a round stroke of cairo. cairo is loaded when the first PDF job
// is checked for, not at start, so that a run that prints no PDF never maps
// it nor the libraries it brings. A build without cairo (TRENDAL_PDF off)
// has no PDF pages: a .pdf path is refused at the start.
#include "host/printer/printer.hpp"

#ifdef TRENDAL_PDF
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/system/system.hpp"
#include "pc/convert.hpp"

namespace {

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

const long STROKEAT = 4096;  // dots gathered in one path before it is stroked

// The creation date of the document: cairo stamps the time of the run,
// unless SOURCE_DATE_EPOCH (seconds since 1970, as reproducible builds set
// it) gives the date, so that one job gives the same bytes every time. A
// value that is no such count is said and left aside.
void pdfdate(cairo_surface_t* surface) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr) return;
  char* end = nullptr;
  errno = 0;
  const long long count = std::strtoll(epoch, &end, 10);
  if (!asciidigit(*epoch) || *end != '\0' || errno != 0 || count > 253402300799LL) {
    std::fprintf(stderr,
                 "trendal: SOURCE_DATE_EPOCH is not a count of seconds up to the year 9999: %s; the PDF gets "
                 "today's date\n",
                 escapedtext(epoch).c_str());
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

// The pages of one job, in the first free name of the page path's series;
// a job whose file cannot be made is lost (said once), its dots drawn
// nowhere.
struct pdfpages : paper {
  std::string path;
  std::string file;  // the file of the running job
  int fd = -1;
  int error = 0;  // errno of a write to it that failed
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  long pending = 0;  // dots in the path not yet stroked

  static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<pdfpages*>(closure);
    if (writeall(self->fd, data, length)) return CAIRO_STATUS_SUCCESS;
    self->error = errno;
    return CAIRO_STATUS_WRITE_ERROR;
  }

  void open() override {
    pending = 0;
    if (surface != nullptr || fd >= 0) return;
    std::string why;
    if (!loadpdf(why)) {
      lostpage(path, path, "PDF pages need " + why);
      return;
    }
    auto make = [this](const std::string& name) {
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      return fd >= 0;
    };
    if (!takefreename([this](int k) { return pagefile(path, k); }, make, lastpagefile(path), file)) {
      lostpage(path, file, std::strerror(errno));
      return;
    }
    error = 0;
    surface = cairo.pdf_surface_create_for_stream(write, this, PAPERWIDTH * 72.0, PAPERHEIGHT * 72.0);
    pdfdate(surface);
    cr = cairo.create(surface);
    cairo.scale(cr, 72.0, 72.0);  // user space in inches
    cairo.translate(cr, PAGELEFT, PAGETOP);
    // Round dots with the pen of a 9-pin printer: a sub-path of one point
    // stroked with round caps is a round dot.
    cairo.set_source_rgba(cr, 0, 0, 0, 1);
    cairo.set_line_width(cr, DOTSIZE);
    cairo.set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  }

  void dot(double x, double y) override {
    if (cr == nullptr) return;
    cairo.move_to(cr, x, y);
    cairo.line_to(cr, x, y);
    if (++pending >= STROKEAT) flushdots();
  }

  void flushdots() override {
    if (pending > 0 && cr != nullptr) cairo.stroke(cr);
    pending = 0;
  }

  void eject() override {
    flushdots();
    if (cr != nullptr) cairo.show_page(cr);
  }

  void close(bool lastsheet) override {
    flushdots();
    bool lost = false;
    if (cr != nullptr) {
      if (lastsheet) cairo.show_page(cr);
      cairo.destroy(cr);
      cairo.surface_finish(surface);
      const cairo_status_t status = cairo.surface_status(surface);
      lost = status != CAIRO_STATUS_SUCCESS;
      if (lost) lostpage(path, file, error != 0 ? std::strerror(error) : cairo.status_to_string(status));
      cairo.surface_destroy(surface);
    }
    surface = nullptr;
    cr = nullptr;
    if (fd >= 0 && ::close(fd) != 0 && !lost) lostpage(path, file, std::strerror(errno));
    fd = -1;
  }
};

pdfpages thepages;

}  // namespace

bool loadpdf(std::string& why) {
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
  // Said in one line: what the pages need, and why it is not there.
  if (!loaded) why = "cairo (the package libcairo2), which cannot be loaded: " + why;
  return loaded;
}

paper* pdfpaper(const std::string& path) {
  thepages.path = path;
  return &thepages;
}
#else
bool loadpdf(std::string&) { return true; }
paper* pdfpaper(const std::string&) { return nullptr; }
#endif
