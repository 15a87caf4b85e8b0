// The screen hardcopy: byte streams of both formats on every adapter decoded
// back into dots and compared with the screen, the printer status rule, the
// abort key, the format dialog, a run ended during a job, and the print key
// of the whole program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/display.hpp"
#include "display/texts.hpp"
#include "host/printer/printer.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"
#include "pc/machine.hpp"
#include "pc/printer.hpp"
#include "print/print.hpp"
#include "tests/harness.hpp"
#include "tests/printjob.hpp"

namespace {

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

roundtrip compare(const printout& p, int format, int maxx, int maxy) {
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
    startprofile(a.kind);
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

      const printout p = decode(s);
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
  const std::string file = scratch("made.prn");
  // Found and executable, but not a program the system can start.
  const std::string noshebang = writefile("noshebang", "echo printed\n");
  const std::string nointerpreter = writefile("nointerpreter", "#!/nonexistent-trendal-dir/sh\necho printed\n");
  for (const std::string& script : {noshebang, nointerpreter}) ASSERT_EQ(chmod(script.c_str(), 0755), 0) << script;
  const std::string missingdevice = "/dev/trendal-missing-lp" + std::to_string(getpid());
  const std::string nofile = ": No such file or directory";
  struct row {
    const char* name;
    int16_t sinkstatus;  // -1: no sink, the path or command below
    std::string path, command;
    std::string says;  // after "trendal: "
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
  startprofile(adapterkind::vga);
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
    EXPECT_FALSE(fileexists(r.path));
    EXPECT_FALSE(fileexists(file));
    EXPECT_TRUE(childrenof(getpid()).empty()) << "nothing left running";
    if (!r.path.empty()) unlink(r.path.c_str());
  }
  setprintcommand("");
  setprinterpath("");
  if (callerpath != nullptr)
    setenv("PATH", savedpath.c_str(), 1);
  else
    unsetenv("PATH");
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
  startprofile(adapterkind::vga);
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
  for (const edition& e : editions())
    for (const row& r : rows) {
      for (uint16_t key : {KEYESC, KEY1, KEY2}) {
        SCOPED_TRACE(std::string(e.name) + ", " + r.name + " key " + std::to_string(key & 0xFF));
        startprofile(r.kind);
        texts = e.table;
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
        texts = &polishtexts;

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

TEST(Hardcopy, ARunEndedDuringAJobStillEndsTheJob) {
  const std::string png = scratch("cut.png"), piped = scratch("piped.prn");
  startprofile(adapterkind::vga);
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
      const pngpicture im = readpng(png);
      EXPECT_EQ(im.width, 1786);
      EXPECT_TRUE(std::any_of(im.samples.begin(), im.samples.end(), [](uint8_t g) { return g < 40; }));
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
}

TEST(Hardcopy, ThroughTheProgramsPrintKey) {
  for (const edition& e : editions()) {
    const std::string file = scratch("lpt.prn");
    const runresult before = runkeys("vga", "", e.options);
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
      SCOPED_TRACE(std::string(e.name) + ": " + r.keys +
                   (r.more.empty() ? std::string() : " " + r.more[0] + " " + r.more[1]));
      unlink(file.c_str());
      std::vector<std::string> more = withoptions(e, {"--printer", file});
      more.insert(more.end(), r.more.begin(), r.more.end());
      const runresult run = runkeys("vga", r.keys, more);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(differences(run, before), 0);
      const std::string got = slurp(file);
      EXPECT_EQ(decode(bytes(got.begin(), got.end())).events, r.events);
    }
  }
}

}  // namespace
