// The emulated 9-pin printer's pages: netpbm's ESC/P stream and the
// hardcopy's own rendered as PNG and PDF pages (the PDF through poppler's
// rendering), checked dot by dot; the free names later pages take; the PDF's
// date of making; one dot's ink; a full disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.hpp"
#include "host/printer/printer.hpp"
#include "pc/adapter.hpp"
#include "pc/printer.hpp"
#include "print/print.hpp"
#include "tests/harness.hpp"
#include "tests/printjob.hpp"

namespace {

// A dot centre on the page in PNG pixels: across in dots of dpi, down in 1/216 inch.
struct centre {
  double x, y;
};
centre dotcentre(int column, int dpi, int row) {
  return {PAGELEFT * PAGEDPI + column * static_cast<double>(PAGEDPI) / dpi, PAGETOP * PAGEDPI + row};
}

// The page shows exactly the dots: the pixel under every dot centre is black,
// under every blank place of the grid it is not, and there is no ink farther
// from a dot centre than the dot reaches. Returns the faults found.
std::string checkpage(const pngpicture& im, const std::vector<centre>& dots, const std::vector<centre>& blanks) {
  if (im.width == 0) return "no page";
  std::ostringstream fault;
  long missing = 0, filled = 0, stray = 0;
  std::vector<uint8_t> near(static_cast<size_t>(im.width) * im.height, 0);
  for (const centre& c : dots) {
    const int x = static_cast<int>(std::floor(c.x)), y = static_cast<int>(std::floor(c.y));
    if (im.at(x, y) > 40 && missing++ == 0) fault << "no dot at " << c.x << "," << c.y << "; ";
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (x + dx >= 0 && y + dy >= 0 && x + dx < im.width && y + dy < im.height)
          near[static_cast<size_t>(y + dy) * im.width + x + dx] = 1;
  }
  for (const centre& c : blanks)
    if (im.at(static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y))) <= 40 && filled++ == 0)
      fault << "ink at the blank place " << c.x << "," << c.y << "; ";
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      if (im.at(x, y) < 255 && near[static_cast<size_t>(y) * im.width + x] == 0 && stray++ == 0)
        fault << "stray ink at " << x << "," << y << "; ";
  if (missing + filled + stray > 0)
    fault << missing << " missing, " << filled << " blank places inked, " << stray << " stray pixels";
  return fault.str();
}

void printbytes(const std::string& path, const bytes& s) {
  setprinterpath(path);
  prnopen();
  for (uint8_t b : s) prnputc(b);
  prnclose();
}

TEST(PrintedPage, NetpbmEpsonStreamShowsTheBitmap) {
  // clang-format off
  const char* bitmap[] = {   // 11 x 12, two print lines of 8 and 4 rows
    "##########.",
    "#..........",
    "#...#......",
    "#..###....#",
    "#######....",
    "#..........",
    "#.........#",
    "#..........",
    "#..#.......",
    "#.#.#......",
    "#..........",
    "##......#..",
  };
  // clang-format on
  const int rows = 12, cols = 11;
  std::string plain = "P1\n" + std::to_string(cols) + " " + std::to_string(rows) + "\n";
  for (const char* line : bitmap)
    for (int c = 0; c < cols; ++c) plain += std::string(line[c] == '#' ? "1 " : "0 ") + (c + 1 == cols ? "\n" : "");
  const std::string pbm = writefile("f.pbm", plain), esc = scratch("f.esc");
  // Commands a 9-pin printer knows and this one skips, before netpbm's own
  // stream: none may move the dots. Their argument bytes are printable, so a
  // command skipped short would print text and move the head. Text moves the
  // head too, and CR brings it back.
  const bytes skipped{'A',  'B', 0x0D, 0x1B, 'x', '1',  // draft or letter quality
                      0x1B, 'C', 0,    '+',             // page length in inches
                      0x1B, 'D', '(',  'P',  0,         // tab stops up to a NUL
                      0x1B, 'E',                        // bold
                      0x1B, '(', 'U',  1,    0,   '$',  // an extended command and its data
                      0x1B, 'B', '0',  '@',  0,         // vertical tabs
                      0x1B, '!', '$'};                  // print mode
  struct row {
    const char* name;
    int dpi;
    bool prefix;
  };
  const row rows_[] = {{"60 dpi", 60, false}, {"120 dpi after commands to skip", 120, true}};
  for (const row& r : rows_) {
    SCOPED_TRACE(r.name);
    const std::string png = scratch("page" + std::to_string(r.dpi) + ".png");
    const std::string cmd = "pbmtoepson -dpi=" + std::to_string(r.dpi) + " " + pbm + " > " + esc;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string e = slurp(esc);
    bytes s = r.prefix ? skipped : bytes{};
    s.insert(s.end(), e.begin(), e.end());
    printbytes(png, s);
    // ESC A 8: rows 1/72 inch apart; the closing form feed leaves no second sheet
    std::vector<centre> dots, blanks;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < cols; ++x) (bitmap[y][x] == '#' ? dots : blanks).push_back(dotcentre(x, r.dpi, 3 * y));
    const pngpicture im = readpng(png);
    EXPECT_EQ(im.width, 1786);
    EXPECT_EQ(im.height, 2525);
    EXPECT_EQ(checkpage(im, dots, blanks), "");
    EXPECT_FALSE(fileexists(pagefile(png, 2)));
  }
}

TEST(PrintedPage, PngAndPdfPagesShowTheDotsOfTheStream) {
  if (!pagesupported("x.pdf")) GTEST_SKIP() << "built without PDF pages (-DTRENDAL_PDF=OFF)";
  startprofile(adapterkind::vga);
  drawnoise(0, 40, 30, 200, 140);
  struct row {
    const char* name;
    int16_t format;
    int dpi;
    bool blanks;  // A4 only: its grid is far enough apart to test the places between dots
  };
  const row rows[] = {{"A4", 0, 60, true}, {"A5", 1, 120, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const bytes s = printtosink(r.format);
    const printout p = decode(s);
    std::vector<centre> dots, blanks;
    for (const auto& [row, column] : p.dots) dots.push_back(dotcentre(column, r.dpi, row));
    if (r.blanks)
      for (int row = 0; row < 24 * 80; row += 3)
        for (int column = 0; column <= printmaxy; ++column)
          if (p.dots.count({row, column}) == 0) blanks.push_back(dotcentre(column, r.dpi, row));

    const std::string png = scratch(r.name + std::string(".png")), pdf = scratch(r.name + std::string(".pdf"));
    const std::string raster = scratch(r.name + std::string("-raster"));
    setprinterpath(png);
    printscreen(r.format, yscale);
    setprinterpath(pdf);
    printscreen(r.format, yscale);
    const std::string cmd = "pdftoppm -r 216 -gray -png " + pdf + " " + raster;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(checkpage(readpng(png), dots, blanks), "") << "PNG";
    EXPECT_EQ(checkpage(readpng(raster + "-1.png"), dots, blanks), "") << "PDF";
    EXPECT_FALSE(fileexists(raster + "-2.png")) << "one page";
    // the next job of the run goes to the next file
    setprinterpath(png);
    printscreen(r.format, yscale);
    EXPECT_TRUE(fileexists(pagefile(png, 2)));
    EXPECT_TRUE(slurp(png) == slurp(pagefile(png, 2)));
  }
}

// Every page file takes the first free name: neither a later job of the run
// nor a later run replaces a page, or any file, that is there.
TEST(PrintedPage, APageNeverReplacesAnEarlierOne) {
  for (const char* ext : {".png", ".pdf"}) {
    SCOPED_TRACE(ext);
    const std::string page = scratch(std::string("a4") + ext);
    if (!pagesupported(page)) continue;  // a build without PDF pages
    writepath(pagefile(page, 2), "someone else's");
    for (int run = 1; run <= 2; ++run) {
      const runresult r = runkeys("vga", "p 1", {"--printer", page});
      EXPECT_EQ(r.status, 0) << r.err;
    }
    const std::string first = slurp(page), third = slurp(pagefile(page, 3));
    EXPECT_GT(first.size(), 1000u);
    if (std::string(ext) == ".png") {
      EXPECT_TRUE(first == third) << "the second run's page is the first one's";
    } else {
      EXPECT_EQ(third.substr(0, 5), "%PDF-");  // a PDF carries its time of making
    }
    EXPECT_EQ(slurp(pagefile(page, 2)), "someone else's");
    EXPECT_FALSE(fileexists(pagefile(page, 4)));
  }
}

// A PDF page carries its date of making: SOURCE_DATE_EPOCH, where it is set,
// gives that date, so two runs of one job give the same bytes (without it
// the file differs with the second of the run). A value that is no count of
// seconds is said and left aside.
TEST(PrintedPage, SourceDateEpochMakesThePdfReproducible) {
  if (!pagesupported("x.pdf")) GTEST_SKIP() << "built without PDF pages (-DTRENDAL_PDF=OFF)";
  struct row {
    const char* epoch;
    const char* date;  // as the document information dictionary holds it; null: the time of the run
  };
  const row rows[] = {
      {"1700000000", "/CreationDate (20231114221320Z)"},
      {"0", "/CreationDate (19700101000000Z)"},
      {"253402300799", "/CreationDate (99991231235959Z)"},
      {"1700000000x", nullptr},
      {"-5", nullptr},
      {"253402300800", nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.epoch);
    setenv("SOURCE_DATE_EPOCH", r.epoch, 1);
    std::string pdf[2], err;
    for (int run = 0; run < 2; ++run) {
      const std::string page = scratch("run" + std::to_string(run) + ".pdf");
      const runresult o = runkeys("vga", "e s d Esc o Esc p 1", {"--printer", page});
      EXPECT_EQ(o.status, 0) << o.err;
      pdf[run] = slurp(page);
      err = o.err;
      unlink(page.c_str());
    }
    ASSERT_EQ(pdf[0].substr(0, 5), "%PDF-");
    if (r.date != nullptr) {
      EXPECT_TRUE(pdf[0] == pdf[1]) << "two runs of one job";
      EXPECT_NE(pdf[0].find(r.date), std::string::npos);
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err, std::string("trendal: SOURCE_DATE_EPOCH is not a count of seconds up to the year 9999: ") +
                         r.epoch + "; the PDF gets today's date\n");
      EXPECT_NE(pdf[0].find("/CreationDate (D:20"), std::string::npos);
    }
  }
  unsetenv("SOURCE_DATE_EPOCH");
}

// Runs that print to one page path at the same time each take a name of
// their own: a free name is taken by creating the file, not by looking first.
TEST(PrintedPage, RunsAtOnceTakeNamesOfTheirOwn) {
  const std::string page = scratch("a4.png");
  const std::string command = programcommand(TRENDAL_BINARY) + " --headless --keys 'p 1' --printer " + page;
  const outcome o = runshell("for k in 1 2 3 4 5 6; do " + command + " & done; wait");
  EXPECT_EQ(o.err, "");
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(readpng(pagefile(page, k)).width, 1786) << pagefile(page, k);
  EXPECT_FALSE(fileexists(pagefile(page, 7)));
}

// One dot alone: a disk 1/72 inch across, so its ink adds up to the disk's
// area in pixels, whatever fraction of a pixel its centre lies at; centred on
// a pixel it is symmetric and black in the middle.
TEST(PrintedPage, ADotInksTheAreaOfItsDisk) {
  const std::string png = scratch("dot.png");
  // ESC * 0, four columns at 60 dpi, 3.6 pixels apart: a dot in the first and the last
  printbytes(png, {0x1B, '*', 0, 4, 0, 0x80, 0, 0, 0x80, 0x0C});
  const pngpicture im = readpng(png);
  ASSERT_EQ(im.width, 1786);
  const double area = 3.14159265358979 * 1.5 * 1.5 * 255;  // radius 1.5 pixels at 216 dpi
  struct row {
    const char* name;
    int column;
  };
  const row rows[] = {{"on a pixel centre", 0}, {"0.3 pixel past one", 3}};
  for (const row& r : rows) {
    const centre c = dotcentre(r.column, 60, 0);
    const int cx = static_cast<int>(std::floor(c.x)), cy = static_cast<int>(std::floor(c.y));
    double ink = 0;
    for (int y = cy - 3; y <= cy + 3; ++y)
      for (int x = cx - 3; x <= cx + 3; ++x) ink += 255 - im.at(x, y);
    EXPECT_NEAR(ink, area, area * 0.005) << r.name;
    EXPECT_EQ(im.at(cx, cy), 0) << r.name;
  }
  const centre c = dotcentre(0, 60, 0);
  const int cx = static_cast<int>(std::floor(c.x)), cy = static_cast<int>(std::floor(c.y));
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      EXPECT_EQ(im.at(cx + dx, cy + dy), im.at(cx - dx, cy - dy)) << dx << "," << dy;
      EXPECT_EQ(im.at(cx + dx, cy + dy), im.at(cx + dy, cy + dx)) << dx << "," << dy;
    }
}

// A page that cannot be written (the disk is full) loses its sheet and
// nothing else: the job ends, and the next job of the run writes its page.
TEST(PrintedPage, AFullDiskLosesOnlyItsSheet) {
  const std::string full = scratch("full.png"), fullpdf = scratch("full.pdf");
  startprofile(adapterkind::vga);
  drawnoise(0);
  const bytes s = printtosink(0);
  // A page is never written over an existing file, so the full disk is a
  // file size limit: writes past 4 KiB fail (EFBIG) as on a full disk.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  small.rlim_cur = 4096;
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  testing::internal::CaptureStderr();
  printbytes(full, s);
  printbytes(fullpdf, s);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(readpng(full).width, 0) << "the sheet is lost";
  // and the user is told which file was lost
  for (const std::string& f : {full, fullpdf}) {
    if (!pagesupported(f)) continue;  // a build without PDF pages refuses the .pdf path
    EXPECT_NE(said.find("trendal: printer " + f + ": cannot write " + f + ": "), std::string::npos) << said;
  }
  const std::string png = scratch("next.png");
  printbytes(png, s);
  EXPECT_EQ(readpng(png).width, 1786);
}

}  // namespace
