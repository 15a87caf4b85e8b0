// The screen hardcopy: byte streams of both formats on every adapter decoded
// back into dots and compared with the screen, the printer status rule, the
// abort key, the format dialog, and the printer port's host side (files,
// commands, port status, the emulated page checked against netpbm's ESC/P
// writer and against poppler's rendering of the PDF page).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "display/display.hpp"
#include "pc/machine.hpp"
#include "host/printer/printer.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"
#include "pc/printer.hpp"
#include "print/print.hpp"
#include "tests/harness.hpp"

namespace {

using bytes = std::vector<uint8_t>;

// clang-format off
const uint16_t KEYESC = 0x011B, KEY1 = 0x0231, KEY2 = 0x0332, KEYX = 0x2D78, KEYENTER = 0x1C0D, KEYF1 = 0x3B00;

struct adapterrow {
  const char* name;
  adapterkind kind;
  int16_t maxx, maxy;       // printmaxx, printmaxy
  uint8_t a4head[5];
  int a4lines;
  uint8_t a5head[5];
  int bands, lastrows;
};
const adapterrow adapters[] = {
  // name        adapter            maxx maxy  A4 header                      lines A5 header                      bands last
  {"VGA",      adapterkind::vga,  639, 437, {0x1B, 0x2A, 0x00, 0xB6, 0x01}, 80, {0x1B, 0x2A, 0x01, 0x80, 0x02}, 37, 6},
  {"EGA",      adapterkind::ega,  639, 307, {0x1B, 0x2A, 0x00, 0x34, 0x01}, 80, {0x1B, 0x2A, 0x01, 0x80, 0x02}, 26, 8},
  {"Hercules", adapterkind::herc, 719, 316, {0x1B, 0x2A, 0x00, 0x3D, 0x01}, 90, {0x1B, 0x2A, 0x01, 0xD0, 0x02}, 27, 5},
};
// clang-format on

void start(adapterkind kind) {
  detectedadapter = kind;
  int16_t d = DETECT, m = 0;
  initgraph(&d, &m, "");
  const bool herc = kind == adapterkind::herc;
  colordisplay = herc ? 0 : 1;
  xscale = herc ? 1.125 : 1.0;
  yscale = herc ? 0.725 : 1.0;
  width = static_cast<int16_t>(getmaxx() + 1);
  height = static_cast<int16_t>(getmaxy() + 1);
  clearkeys();
  setfrontend(nullptr);
  setprintcommand("");
  setprinterpath("");
}

// Every pixel down to the bottom row gets a colour: about a third of them one
// that prints, the rest 0 or 7; the top `blankrows` rows print nothing.
// Hashed rather than patterned, so that rows, columns and bits cannot be
// swapped unseen, and the byte 0x1A turns up many times.
void drawnoise(int blankrows, int left = 0, int top = 0, int right = 9999, int bottom = 9999) {
  const bool colour = colordisplay != 0;
  for (int y = 0; y <= getmaxy(); ++y)
    for (int x = 0; x <= getmaxx(); ++x) {
      uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
      h ^= h >> 13;
      h *= 0x5bd1e995u;
      h ^= h >> 15;
      int16_t c = h % 3 == 0 ? static_cast<int16_t>(1 + (h >> 4) % 15) : 0;
      if (c == LIGHTGRAY || (h % 3 == 1 && colour)) c = LIGHTGRAY;  // colour 7 prints nothing
      if (y < blankrows || x < left || x > right || y < top || y > bottom) c = (colour && (x + y) % 2) ? LIGHTGRAY : 0;
      putpixel(static_cast<int16_t>(x), static_cast<int16_t>(y), c);
    }
}

bool printable(int x, int y) {
  const uint16_t c = getpixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
  return c != 0 && c != 7;
}

bytes printtosink(int16_t format, int16_t status = 0x90) {
  bytes out;
  setprintersink(&out, status);
  printscreen(format, yscale);
  setprintersink(nullptr);
  return out;
}

// The test's own reader of the streams: the commands the hardcopy may send
// (ESC 3 n, ESC * m n1 n2 + data, 32 NULs CR LF) as a list of events, and
// the dots they leave on the paper, rows in 1/216 inch, columns in dots.
struct paper {
  std::string events;                    // "S24 I0:438 E ... S32"
  std::set<std::pair<int, int>> dots;    // (row, column)
  std::set<std::pair<int, int>> lost;    // the 0x02 dot of a 0x18 byte: maybe a 0x1A
  std::string fault;
};

paper decode(const bytes& s) {
  paper p;
  int spacing = 0, row = 0;
  auto add = [&p](const std::string& e) { p.events += (p.events.empty() ? "" : " ") + e; };
  for (size_t i = 0; i < s.size() && p.fault.empty();) {
    if (s[i] == 0x1B && i + 2 < s.size() && s[i + 1] == '3') {
      spacing = s[i + 2];
      add("S" + std::to_string(spacing));
      i += 3;
    } else if (s[i] == 0x1B && i + 4 < s.size() && s[i + 1] == '*') {
      const int mode = s[i + 2], n = s[i + 3] + 256 * s[i + 4];
      i += 5;
      if (i + static_cast<size_t>(n) > s.size()) p.fault = "image data cut short";
      for (int c = 0; c < n && i < s.size(); ++c, ++i) {
        if (s[i] == 0x1A) p.fault = "data byte 0x1A sent at " + std::to_string(i);
        for (int pin = 0; pin < 8; ++pin)
          if ((s[i] & (0x80 >> pin)) != 0) p.dots.insert({row + 3 * pin, c});
        if (s[i] == 0x18) p.lost.insert({row + 3 * 6, c});
      }
      add("I" + std::to_string(mode) + ":" + std::to_string(n));
    } else if (i + 34 <= s.size() && std::all_of(&s[i], &s[i] + 32, [](uint8_t b) { return b == 0; }) &&
               s[i + 32] == 0x0D && s[i + 33] == 0x0A) {
      row += spacing;
      add("E");
      i += 34;
    } else {
      char what[64];
      std::snprintf(what, sizeof what, "unexpected byte %02X at %zu", s[i], i);
      p.fault = what;
    }
  }
  return p;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

std::string a4events(int n, int lines) { return "S24" + repeat(" I0:" + std::to_string(n) + " E", lines) + " S32"; }

std::string a5events(int maxx, int maxy) {
  const std::string n = std::to_string(maxx + 1);
  std::string e = "S1";
  for (int row = 0; row <= maxy; row += 12) {
    bool any = false;
    for (int y = row; y <= std::min(row + 11, maxy); ++y)
      for (int x = 0; x <= maxx && !any; ++x) any = printable(x, y);
    e += any ? repeat(" I1:" + n + " E", 3) + " S21 E S1" : " S24 E S1";
  }
  return e + " S32";
}

// Compares the decoded dots with the printable pixels of the screen: in A4
// the dot row 3 (maxx - x) at column y, in A5 the dot rows 2y and 2y + 1 at
// column x. Counts the dots the 0x1A rule dropped and the mismatches.
struct roundtrip {
  long drops = 0, wrong = 0, extra = 0;
  std::string first;
};

roundtrip compare(const paper& p, int format, int maxx, int maxy) {
  roundtrip r;
  long hits = 0;
  auto check = [&](int x, int y, std::pair<int, int> at) {
    const bool want = printable(x, y), got = p.dots.count(at) != 0;
    hits += got;
    if (want == got) return;
    if (want && p.lost.count(at) != 0) {
      ++r.drops;
    } else if (r.wrong++ == 0) {
      r.first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  };
  for (int y = 0; y <= maxy; ++y)
    for (int x = 0; x <= maxx; ++x) {
      if (format == 0) {
        check(x, y, {3 * (maxx - x), y});
      } else {
        check(x, y, {2 * y, x});
        check(x, y, {2 * y + 1, x});
      }
    }
  r.extra = static_cast<long>(p.dots.size()) - hits;
  return r;
}

TEST(Hardcopy, StreamsOfEachAdapterDecodeToTheScreen) {
  for (const adapterrow& a : adapters) {
    start(a.kind);
    drawnoise(24);  // two empty bands on top
    for (int16_t format : {0, 1}) {
      SCOPED_TRACE(std::string(a.name) + (format == 0 ? " A4" : " A5"));
      const bytes s = printtosink(format);
      EXPECT_EQ(printmaxx, a.maxx);
      EXPECT_EQ(printmaxy, a.maxy);
      // ESC 3 n first, then the first image header; ESC 3 32 last
      const uint8_t* head = format == 0 ? a.a4head : a.a5head;
      const bytes start{0x1B, 0x33, static_cast<uint8_t>(format == 0 ? 0x18 : 0x01)};
      ASSERT_GT(s.size(), 200u);
      EXPECT_EQ(bytes(s.begin(), s.begin() + 3), start);
      const size_t firstimage = format == 0 ? 3 : 3 + 2 * (3 + 34 + 3);  // A5: after the two empty bands
      EXPECT_EQ(bytes(s.begin() + static_cast<long>(firstimage), s.begin() + static_cast<long>(firstimage) + 5),
                bytes(head, head + 5));
      EXPECT_EQ(bytes(s.end() - 3, s.end()), (bytes{0x1B, 0x33, 0x20}));

      const paper p = decode(s);
      EXPECT_EQ(p.fault, "");
      if (format == 0) {
        EXPECT_EQ(p.events, a4events(a.maxy + 1, a.a4lines));
      } else {
        EXPECT_EQ(p.events, a5events(a.maxx, a.maxy));
        size_t bands = 0;
        for (size_t at = p.events.find("E S1"); at != std::string::npos; at = p.events.find("E S1", at + 1)) ++bands;
        EXPECT_EQ(bands, static_cast<size_t>(a.bands));
        EXPECT_EQ(a.maxy + 1 - 12 * (a.bands - 1), a.lastrows);
        // the empty band: ESC 3 24, 32 NULs, CR LF, ESC 3 1
        bytes empty{0x1B, 0x33, 0x18};
        empty.insert(empty.end(), 32, 0x00);
        empty.insert(empty.end(), {0x0D, 0x0A, 0x1B, 0x33, 0x01});
        EXPECT_EQ(bytes(s.begin() + 3, s.begin() + 3 + static_cast<long>(empty.size())), empty);
      }
      const size_t images = static_cast<size_t>(std::count(p.events.begin(), p.events.end(), 'I'));
      EXPECT_EQ(images, format == 0 ? static_cast<size_t>(a.a4lines) : 3u * (a.bands - 2));

      const roundtrip r = compare(p, format, a.maxx, a.maxy);
      EXPECT_EQ(r.wrong, 0) << "first at " << r.first;
      EXPECT_EQ(r.extra, 0) << "dots off the printed screen (the menu bar strip is lit too)";
      EXPECT_GT(r.drops, 0) << "the fixture should hold bytes 0x1A";
    }
  }
}

// A printer that is not ready prints nothing, leaves the screen alone, and,
// unless it is the test's byte sink, says why in one line on standard error
// at every status check: here the direct one and those of the two jobs.
TEST(Hardcopy, NothingPrintsUnlessTheStatusIsExactly0x90) {
  char dir[] = "/tmp/trendal-status-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string d = dir, file = d + "/made.prn";
  // Found and executable, but not a program the system can start.
  const std::string noshebang = d + "/noshebang", nointerpreter = d + "/nointerpreter";
  std::ofstream(noshebang) << "echo printed\n";
  std::ofstream(nointerpreter) << "#!/nonexistent-trendal-dir/sh\necho printed\n";
  chmod(noshebang.c_str(), 0755);
  chmod(nointerpreter.c_str(), 0755);
  const std::string missingdevice = "/dev/trendal-missing-lp" + std::to_string(getpid());
  const std::string nofile = ": No such file or directory";
  struct row {
    const char* name;
    int16_t sinkstatus;  // -1: no sink, the path or command below
    std::string path, command;
    std::string says;    // after "trendal: "
  };
  const row rows[] = {
      {"acknowledge also set (0xD0)", 0xD0, "", "", ""},
      {"busy (0x10)", 0x10, "", "", ""},
      {"out of paper (0xB0)", 0xB0, "", "", ""},
      {"time-out (0x91)", 0x91, "", "", ""},
      {"a path that cannot be opened", -1, "/nonexistent-trendal-dir/x.prn", "",
       "printer /nonexistent-trendal-dir/x.prn" + nofile},
      {"a page in a folder that does not exist", -1, "/nonexistent-trendal-dir/x.png", "",
       "printer /nonexistent-trendal-dir/x.png" + nofile},
      // a missing device is not created (as root it would become a file that "prints")
      {"a missing device", -1, missingdevice, "", "printer " + missingdevice + nofile},
      {"a command that cannot start", -1, file, "trendal-no-such-program -x",
       "print command trendal-no-such-program -x" + nofile},
      {"a script without #!", -1, file, noshebang + " -x", "print command " + noshebang + " -x: Exec format error"},
      {"a #! naming a missing interpreter", -1, file, nointerpreter, "print command " + nointerpreter + nofile},
  };
  // The missing program is looked for on folders anyone may search: one on
  // the caller's PATH that cannot be searched (another user's home, as in a
  // build under su) would make posix_spawnp say "Permission denied".
  const char* callerpath = std::getenv("PATH");
  const std::string savedpath = callerpath != nullptr ? callerpath : "";
  setenv("PATH", "/usr/bin:/bin", 1);
  start(adapterkind::vga);
  drawnoise(0);
  const std::vector<uint8_t> screenbefore = screen.pixels;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    if (!r.command.empty() && underqemu()) {
      skiprow(r.name, "qemu-user makes posix_spawn a fork and an exec, so an exec that fails is not reported back");
      continue;
    }
    setprinterpath(r.path);
    setprintcommand(r.command);
    bytes out;
    if (r.sinkstatus >= 0) setprintersink(&out, r.sinkstatus);
    testing::internal::CaptureStderr();
    EXPECT_NE(biosprint(2, 0, 0), 0x90);
    for (int16_t format : {0, 1}) printscreen(format, yscale);
    const std::string said = testing::internal::GetCapturedStderr();
    setprintersink(nullptr);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(said, r.says.empty() ? "" : repeat("trendal: " + r.says + "\n", 3));
    EXPECT_TRUE(screen.pixels == screenbefore);
    EXPECT_FALSE(exists(r.path));
    EXPECT_FALSE(exists(file));
    EXPECT_TRUE(childrenof(getpid()).empty()) << "nothing left running";
    if (!r.path.empty()) unlink(r.path.c_str());
  }
  setprintcommand("");
  setprinterpath("");
  if (callerpath != nullptr) setenv("PATH", savedpath.c_str(), 1); else unsetenv("PATH");
  for (const std::string& f : {noshebang, nointerpreter}) unlink(f.c_str());
  rmdir(dir);
}

TEST(Hardcopy, EscEndsTheJobAfterTheCurrentLineOrBand) {
  struct row {
    const char* name;
    int16_t format;
    std::vector<uint16_t> keys;  // typed ahead
    std::string events;
  };
  const std::string pass = " I1:640 E";
  const row rows[] = {
      // Esc read at the end of the first pass: the band is finished, then ESC 3 32
      {"A5, Esc in the first pass", 1, {KEYESC}, "S1" + repeat(pass, 3) + " S21 E S1 S32"},
      // other keys are read and dropped
      {"A5, x then Esc", 1, {KEYX, KEYESC}, "S1" + repeat(pass, 3) + " S21 E S1 S32"},
      {"A4, x then Esc", 0, {KEYX, KEYESC}, "S24" + repeat(" I0:438 E", 2) + " S32"},
      {"A4, F1 (0 and scan code) then Esc", 0, {KEYF1, KEYESC}, "S24" + repeat(" I0:438 E", 3) + " S32"},
  };
  start(adapterkind::vga);
  drawnoise(0);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    clearkeys();
    for (uint16_t k : r.keys) queuekey(k);
    const bytes s = printtosink(r.format);
    EXPECT_EQ(decode(s).events, r.events);
    EXPECT_EQ(printabort, 1);
    EXPECT_FALSE(keyswaiting());
    EXPECT_EQ(bytes(s.end() - 3, s.end()), (bytes{0x1B, 0x33, 0x20}));
  }
  // the next job starts with the abort request cleared
  clearkeys();
  EXPECT_EQ(decode(printtosink(0)).events, a4events(438, 80));
}

// A front end that, when the dialog waits for a key, keeps a copy of the
// screen and then types the key that closes the dialog.
struct dialogfront : frontend {
  std::vector<uint8_t> shown;
  uint16_t closing = 0;
  bool waitkey() override {
    if (closing == 0) return false;
    shown = screen.pixels;
    queuekey(closing);
    closing = 0;
    return true;
  }
  void pollkeys() override {}
};

TEST(Hardcopy, DialogDrawsItselfAndLeavesTheScreenAsItWas) {
  struct sample {
    int x, y, colour;
  };
  struct row {
    const char* name;
    adapterkind kind;
    int16_t left, top, right, bottom;
    std::vector<sample> drawn;  // panel fill and edges, Esc button
  };
  // clang-format off
  const row rows[] = {
    {"VGA",      adapterkind::vga,  213, 192, 426, 288,
     {{216, 195, WHITE}, {213, 250, BLUE}, {214, 250, GREEN}, {300, 191, GREEN}, {299, 262, CYAN}, {297, 262, LIGHTRED}}},
    {"Hercules", adapterkind::herc, 240, 139, 480, 208,
     {{241, 170, 1}, {240, 170, 0}, {250, 145, 0}, {300, 138, 1}, {334, 190, 1}, {336, 190, 0}}},
  };
  // clang-format on
  for (const row& r : rows) {
    for (uint16_t key : {KEYESC, KEY1, KEY2}) {
      SCOPED_TRACE(std::string(r.name) + " key " + std::to_string(key & 0xFF));
      start(r.kind);
      drawnoise(0);
      const std::vector<uint8_t> before = screen.pixels;
      const int16_t format = key == KEY1 ? 0 : 1;
      const bytes direct = key == KEYESC ? bytes{} : printtosink(format);

      dialogfront front;
      front.closing = key;
      setfrontend(&front);
      for (uint16_t junk : {KEYX, KEYENTER, KEYF1, uint16_t{0x0433}}) queuekey(junk);  // x, Enter, F1, 3
      bytes out;
      setprintersink(&out);
      printdialog(colordisplay, width, height, xscale, yscale);
      setprintersink(nullptr);
      setfrontend(nullptr);

      ASSERT_EQ(front.shown.size(), before.size()) << "the dialog never waited for a key";
      long outside = 0, inside = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const size_t i = static_cast<size_t>(y) * width + x;
          const bool in = x >= r.left && x <= r.right + 1 && y >= r.top - 1 && y <= r.bottom;
          (in ? inside : outside) += front.shown[i] != before[i];
        }
      EXPECT_EQ(outside, 0);
      EXPECT_GT(inside, 0);
      for (const sample& s : r.drawn)
        EXPECT_EQ(front.shown[static_cast<size_t>(s.y) * width + s.x], s.colour) << "at " << s.x << "," << s.y;
      EXPECT_TRUE(screen.pixels == before);
      // the hardcopy never shows the dialog: the same bytes as printed without it
      EXPECT_TRUE(out == direct);
      EXPECT_FALSE(keyswaiting());
    }
  }
}

TEST(PrinterPort, BiosStatusFromThePortRegister) {
  struct row {
    const char* name;
    int port;
    bool usb;
    int16_t bios;
  };
  // clang-format off
  const row rows[] = {
    {"ready: not busy, ACK idle, selected, no error", 0xD8, false, 0x90},
    {"ready, unused low bits set",                     0xDF, false, 0x90},
    {"busy",                                           0x58, false, 0x10},
    {"acknowledging",                                  0x98, false, 0xD0},
    {"out of paper",                                   0xF8, false, 0xB0},
    {"off line",                                       0xC8, false, 0x80},
    {"error line active",                              0xD0, false, 0x98},
    {"nothing connected (all lines high)",             0xFF, false, 0xB0},
    {"USB: selected, no error",                        0x18, true,  0x90},
    {"USB: paper empty",                               0x38, true,  0xB0},
    {"USB: not selected, error",                       0x00, true,  0x88},
  };
  // clang-format on
  for (const row& r : rows) EXPECT_EQ(biosstatus(r.port, r.usb), r.bios) << r.name;
  EXPECT_NE(UNREACHABLE & 0x90, 0x90);
}

TEST(PrinterPort, FilesAppendAndCommandsGetTheJobUntranslated) {
  char dir[] = "/tmp/trendal-port-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/lpt.prn", piped = std::string(dir) + "/piped.prn";
  start(adapterkind::herc);
  drawnoise(12);
  const bytes a5 = printtosink(1), a4 = printtosink(0);
  const std::string a5s(a5.begin(), a5.end()), a4s(a4.begin(), a4.end());

  setprinterpath(file);
  EXPECT_EQ(biosprint(2, 0, 0), 0x90);
  printscreen(1, yscale);
  printscreen(0, yscale);
  EXPECT_TRUE(slurp(file) == a5s + a4s) << "two jobs appended, every byte as sent";

  // the command is run without a shell: the '>' is an argument of dd
  setprintcommand("dd of=" + piped + " status=none");
  EXPECT_EQ(biosprint(2, 0, 0), 0x90);
  printscreen(1, yscale);
  EXPECT_TRUE(slurp(piped) == a5s) << "the job on the command's standard input, waited for";
  // a command that reads nothing: the job still runs to its end
  setprintcommand("true");
  EXPECT_EQ(biosprint(2, 0, 0), 0x90);
  printscreen(0, yscale);
  setprintcommand("/bin/true > " + piped);
  printscreen(0, yscale);
  EXPECT_TRUE(slurp(piped) == a5s);

  setprintcommand("");
  unlink(file.c_str());
  unlink(piped.c_str());
  rmdir(dir);
}

// The emulated page, read back as grey pixels.
struct image {
  int w = 0, h = 0;
  std::vector<uint8_t> grey;
  int at(int x, int y) const { return x < 0 || y < 0 || x >= w || y >= h ? 255 : grey[static_cast<size_t>(y) * w + x]; }
};

image readpng(const std::string& path) {
  image im;
  png_image p{};
  p.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&p, path.c_str()) == 0) return im;
  p.format = PNG_FORMAT_GRAY;
  im.w = static_cast<int>(p.width);
  im.h = static_cast<int>(p.height);
  im.grey.resize(PNG_IMAGE_SIZE(p));
  if (png_image_finish_read(&p, nullptr, im.grey.data(), 0, nullptr) == 0) im = image{};
  return im;
}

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
std::string checkpage(const image& im, const std::vector<centre>& dots, const std::vector<centre>& blanks) {
  if (im.w == 0) return "no page";
  std::ostringstream fault;
  long missing = 0, filled = 0, stray = 0;
  std::vector<uint8_t> near(static_cast<size_t>(im.w) * im.h, 0);
  for (const centre& c : dots) {
    const int x = static_cast<int>(std::floor(c.x)), y = static_cast<int>(std::floor(c.y));
    if (im.at(x, y) > 40 && missing++ == 0) fault << "no dot at " << c.x << "," << c.y << "; ";
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (x + dx >= 0 && y + dy >= 0 && x + dx < im.w && y + dy < im.h)
          near[static_cast<size_t>(y + dy) * im.w + x + dx] = 1;
  }
  for (const centre& c : blanks)
    if (im.at(static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y))) <= 40 && filled++ == 0)
      fault << "ink at the blank place " << c.x << "," << c.y << "; ";
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x)
      if (im.at(x, y) < 255 && near[static_cast<size_t>(y) * im.w + x] == 0 && stray++ == 0)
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
  char dir[] = "/tmp/trendal-page-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string pbm = std::string(dir) + "/f.pbm", esc = std::string(dir) + "/f.esc";
  {
    std::ofstream out(pbm);
    out << "P1\n" << cols << " " << rows << "\n";
    for (const char* line : bitmap)
      for (int c = 0; c < cols; ++c) out << (line[c] == '#' ? "1 " : "0 ") << (c + 1 == cols ? "\n" : "");
  }
  // Commands a 9-pin printer knows and this one skips, before netpbm's own
  // stream: none may move the dots. Their argument bytes are printable, so a
  // command skipped short would print text and move the head. Text moves the
  // head too, and CR brings it back.
  const bytes skipped{'A', 'B', 0x0D,
                      0x1B, 'x', '1',                  // draft or letter quality
                      0x1B, 'C', 0, '+',               // page length in inches
                      0x1B, 'D', '(', 'P', 0,          // tab stops up to a NUL
                      0x1B, 'E',                       // bold
                      0x1B, '(', 'U', 1, 0, '$',       // an extended command and its data
                      0x1B, 'B', '0', '@', 0,          // vertical tabs
                      0x1B, '!', '$'};                 // print mode
  struct row {
    const char* name;
    int dpi;
    bool prefix;
  };
  const row rows_[] = {{"60 dpi", 60, false}, {"120 dpi after commands to skip", 120, true}};
  for (const row& r : rows_) {
    SCOPED_TRACE(r.name);
    const std::string png = std::string(dir) + "/page" + std::to_string(r.dpi) + ".png";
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
    const image im = readpng(png);
    EXPECT_EQ(im.w, 1786);
    EXPECT_EQ(im.h, 2525);
    EXPECT_EQ(checkpage(im, dots, blanks), "");
    EXPECT_FALSE(exists(pagefile(png, 2)));
    unlink(png.c_str());
  }
  unlink(pbm.c_str());
  unlink(esc.c_str());
  rmdir(dir);
}

TEST(PrintedPage, PngAndPdfPagesShowTheDotsOfTheStream) {
  if (!pagesupported("x.pdf")) GTEST_SKIP() << "built without PDF pages (-DTRENDAL_PDF=OFF)";
  char dir[] = "/tmp/trendal-pdf-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string d = dir;
  start(adapterkind::vga);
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
    const paper p = decode(s);
    std::vector<centre> dots, blanks;
    for (const auto& [row, column] : p.dots) dots.push_back(dotcentre(column, r.dpi, row));
    if (r.blanks)
      for (int row = 0; row < 24 * 80; row += 3)
        for (int column = 0; column <= printmaxy; ++column)
          if (p.dots.count({row, column}) == 0) blanks.push_back(dotcentre(column, r.dpi, row));

    const std::string png = d + "/" + r.name + ".png", pdf = d + "/" + r.name + ".pdf", raster = d + "/raster";
    setprinterpath(png);
    printscreen(r.format, yscale);
    setprinterpath(pdf);
    printscreen(r.format, yscale);
    const std::string cmd = "pdftoppm -r 216 -gray -png " + pdf + " " + raster;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(checkpage(readpng(png), dots, blanks), "") << "PNG";
    EXPECT_EQ(checkpage(readpng(raster + "-1.png"), dots, blanks), "") << "PDF";
    EXPECT_FALSE(exists(raster + "-2.png")) << "one page";
    // the next job of the run goes to the next file
    setprinterpath(png);
    printscreen(r.format, yscale);
    EXPECT_TRUE(exists(pagefile(png, 2)));
    EXPECT_TRUE(slurp(png) == slurp(pagefile(png, 2)));
    for (const std::string& f : {png, pagefile(png, 2), pdf, raster + "-1.png"}) unlink(f.c_str());
  }
  rmdir(dir);
}

// Every page file takes the first free name: neither a later job of the run
// nor a later run replaces a page, or any file, that is there.
TEST(PrintedPage, APageNeverReplacesAnEarlierOne) {
  char dir[] = "/tmp/trendal-names-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string d = dir;
  for (const char* ext : {".png", ".pdf"}) {
    SCOPED_TRACE(ext);
    const std::string page = d + "/a4" + ext;
    if (!pagesupported(page)) continue;  // a build without PDF pages
    std::ofstream(pagefile(page, 2)) << "someone else's";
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
    EXPECT_FALSE(exists(pagefile(page, 4)));
    for (int k = 1; k <= 3; ++k) unlink(pagefile(page, k).c_str());
  }
  rmdir(dir);
}

// A PDF page carries its date of making: SOURCE_DATE_EPOCH, where it is set,
// gives that date, so two runs of one job give the same bytes (without it
// the file differs with the second of the run). A value that is no count of
// seconds is said and left aside.
TEST(PrintedPage, SourceDateEpochMakesThePdfReproducible) {
  if (!pagesupported("x.pdf")) GTEST_SKIP() << "built without PDF pages (-DTRENDAL_PDF=OFF)";
  char dir[] = "/tmp/trendal-epoch-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string d = dir;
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
      const std::string page = d + "/run" + std::to_string(run) + ".pdf";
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
  rmdir(dir);
}

// Runs that print to one page path at the same time each take a name of
// their own: a free name is taken by creating the file, not by looking first.
TEST(PrintedPage, RunsAtOnceTakeNamesOfTheirOwn) {
  char dir[] = "/tmp/trendal-once-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string page = std::string(dir) + "/a4.png";
  const std::string command = programcommand(TRENDAL_BINARY) + " --headless --keys 'p 1' --printer " + page;
  const outcome o = runshell("for k in 1 2 3 4 5 6; do " + command + " & done; wait");
  EXPECT_EQ(o.err, "");
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(readpng(pagefile(page, k)).w, 1786) << pagefile(page, k);
  EXPECT_FALSE(exists(pagefile(page, 7)));
  for (int k = 1; k <= 6; ++k) unlink(pagefile(page, k).c_str());
  rmdir(dir);
}

// One dot alone: a disk 1/72 inch across, so its ink adds up to the disk's
// area in pixels, whatever fraction of a pixel its centre lies at; centred on
// a pixel it is symmetric and black in the middle.
TEST(PrintedPage, ADotInksTheAreaOfItsDisk) {
  const std::string png = "/tmp/trendal-dot-" + std::to_string(getpid()) + ".png";
  // ESC * 0, four columns at 60 dpi, 3.6 pixels apart: a dot in the first and the last
  printbytes(png, {0x1B, '*', 0, 4, 0, 0x80, 0, 0, 0x80, 0x0C});
  const image im = readpng(png);
  unlink(png.c_str());
  ASSERT_EQ(im.w, 1786);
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
  char dir[] = "/tmp/trendal-full-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string full = std::string(dir) + "/full.png";
  start(adapterkind::vga);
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
  const std::string fullpdf = std::string(dir) + "/full.pdf";
  testing::internal::CaptureStderr();
  printbytes(full, s);
  printbytes(fullpdf, s);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(readpng(full).w, 0) << "the sheet is lost";
  // and the user is told which file was lost
  for (const std::string& f : {full, fullpdf}) {
    if (!pagesupported(f)) continue;  // a build without PDF pages refuses the .pdf path
    EXPECT_NE(said.find("trendal: printer " + f + ": cannot write " + f + ": "), std::string::npos) << said;
  }
  const std::string png = std::string(dir) + "/next.png";
  printbytes(png, s);
  EXPECT_EQ(readpng(png).w, 1786);
  for (const std::string& f : {full, pagefile(full, 2), fullpdf, png}) unlink(f.c_str());
  rmdir(dir);
}

// A front end whose window is closed while a job is being printed: the
// keyboard poll after the given line ends the run.
struct closingfront : frontend {
  int polls = 0, closeat = 0;
  bool waitkey() override { return false; }
  void pollkeys() override {
    if (++polls == closeat) throw runended{0};
  }
};

TEST(Hardcopy, ARunEndedDuringAJobStillEndsTheJob) {
  char dir[] = "/tmp/trendal-cut-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string png = std::string(dir) + "/cut.png", piped = std::string(dir) + "/piped.prn";
  start(adapterkind::vga);
  drawnoise(0);
  struct row {
    const char* name;
    std::string path, command;
  };
  const row rows[] = {
      {"page", png, ""},
      {"command", "", "sort -o " + piped},  // writes its output only at the end of its input
      {"command that does not end", "", "sleep 30"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    setprinterpath(r.path);
    setprintcommand(r.command);
    closingfront front;
    front.closeat = 3;  // the run ends at the poll after the third A4 line
    setfrontend(&front);
    bool ended = false;
    try {
      printscreen(0, yscale);
    } catch (const runended&) {
      ended = true;
    }
    setfrontend(nullptr);
    ASSERT_TRUE(ended);
    if (r.command.empty()) {
      // the sheet leaves the printer with the three lines printed on it
      const image im = readpng(png);
      EXPECT_EQ(im.w, 1786);
      EXPECT_TRUE(std::any_of(im.grey.begin(), im.grey.end(), [](uint8_t g) { return g < 40; }));
    } else {
      // The command is not waited for: the run ends at once, the command
      // still running, its input closed after what was sent.
      const std::vector<pid_t> kids = childrenof(getpid());
      ASSERT_EQ(kids.size(), 1u) << "the command is left running, not reaped";
      if (r.command == "sleep 30") kill(kids[0], SIGKILL);
      int status = 0;
      ASSERT_EQ(waitpid(kids[0], &status, 0), kids[0]);
      // sort ends on its end of input: ESC 3 24 and three lines came first
      if (r.command != "sleep 30") {
        EXPECT_EQ(slurp(piped).size(), 3u + 3u * (5u + 438u + 34u));
      }
    }
  }
  setprintcommand("");
  setprinterpath("");
  unlink(png.c_str());
  unlink(piped.c_str());
  rmdir(dir);
}

// A status check that finds a command started by an earlier check closes
// its input and waits for it; a run ended during that wait leaves nothing
// of it behind, so the next check does not close that descriptor again
// (by then it may be another file's).
TEST(PrinterPort, AStatusCheckEndedByTheWindowForgetsTheCommandItClosed) {
  auto openfds = [] {
    std::set<int> fds;
    for (int fd = 0; fd < 1024; ++fd)
      if (fcntl(fd, F_GETFD) >= 0) fds.insert(fd);
    return fds;
  };
  setprintcommand("sleep 30");
  const std::set<int> before = openfds();
  ASSERT_EQ(biosprint(2, 0, 0), 0x90);
  std::vector<int> started;
  for (const int fd : openfds())
    if (before.count(fd) == 0) started.push_back(fd);
  ASSERT_EQ(started.size(), 1u) << "the started command's input";
  closingfront front;
  front.closeat = 1;
  setfrontend(&front);
  EXPECT_THROW(biosprint(2, 0, 0), runended);  // sleep does not end on end of input
  setfrontend(nullptr);
  for (const pid_t kid : childrenof(getpid())) {
    kill(kid, SIGKILL);
    int status = 0;
    waitpid(kid, &status, 0);
  }
  // Another file takes the number the command's input had.
  const int other = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(dup2(other, started[0]), started[0]);
  setprintcommand("true");
  EXPECT_EQ(biosprint(2, 0, 0), 0x90);
  EXPECT_GE(fcntl(started[0], F_GETFD), 0) << "the other file is still open";
  prnopen();  // the job takes the started command, and its end reaps it
  prnclose();
  EXPECT_TRUE(childrenof(getpid()).empty());
  close(started[0]);
  close(other);
  setprintcommand("");
}

// A front end that notes, at every keyboard poll of a job, how much of it
// has reached the printer file.
struct watchingfront : frontend {
  std::string file;
  std::vector<size_t> sizes;
  bool waitkey() override { return false; }
  void pollkeys() override {
    struct stat st;
    sizes.push_back(stat(file.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0);
  }
};

// Each print line goes out whole before the poll that follows it; a whole
// run with an A5 hardcopy makes few write calls, not one a byte.
TEST(PrinterPort, LinesGoOutWholeBeforeEachPoll) {
  char dir[] = "/tmp/trendal-lines-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/lpt.prn";
  start(adapterkind::vga);
  drawnoise(0);
  setprinterpath(file);
  watchingfront front;
  front.file = file;
  setfrontend(&front);
  printscreen(0, yscale);
  setfrontend(nullptr);
  ASSERT_EQ(front.sizes.size(), 80u);
  for (size_t k = 0; k < front.sizes.size(); ++k)
    EXPECT_EQ(front.sizes[k], 3u + (k + 1) * (5u + 438u + 34u)) << "poll after line " << k + 1;
  EXPECT_EQ(slurp(file).size(), 3u + 80u * (5u + 438u + 34u) + 3u);

  unlink(file.c_str());
  const runresult run = runkeys("vga", "e s d Esc o Esc p 2", {"--printer", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GT(slurp(file).size(), 70000u);
  if (run.writecalls >= 0) {
    EXPECT_LE(run.writecalls, 200) << "write calls of the whole run";
  }
  setprinterpath("");
  unlink(file.c_str());
  rmdir(dir);
}

TEST(Hardcopy, ThroughTheProgramsPrintKey) {
  char dir[] = "/tmp/trendal-run-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/lpt.prn";
  const runresult before = runkeys("vga", "");
  struct row {
    const char* keys;
    std::vector<std::string> more;
    std::string events;  // "" : nothing printed
  };
  const row rows[] = {
      // typed ahead, the Esc is read by the poll after the first pass
      {"p 2 Esc", {}, "S1" + repeat(" I1:640 E", 3) + " S21 E S1 S32"},
      {"P 1 x Esc", {}, "S24" + repeat(" I0:438 E", 2) + " S32"},
      {"p Esc", {}, ""},
      {"p 2 Esc", {"--heap", "0"}, ""},  // no save buffer: no dialog, no print
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.keys + (r.more.empty() ? std::string() : " " + r.more[0] + " " + r.more[1]));
    unlink(file.c_str());
    std::vector<std::string> more{"--printer", file};
    more.insert(more.end(), r.more.begin(), r.more.end());
    const runresult run = runkeys("vga", r.keys, more);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(differences(run, before), 0);
    const std::string got = slurp(file);
    EXPECT_EQ(decode(bytes(got.begin(), got.end())).events, r.events);
  }
  unlink(file.c_str());
  rmdir(dir);
}

}  // namespace
