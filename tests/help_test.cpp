// The help viewer through the headless program: small help files written to
// a folder of their own that the program runs in, pages compared with the
// first page of a file that holds just the lines expected; line geometry
// from full-block headings; the failure cases restore the screen and the
// heap.
// The shipped help file is checked against the window it is shown in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

#include "display/display.hpp"
#include "display/texts.hpp"
#include "pc/adapter.hpp"
#include "pc/farheap.hpp"
#include "pc/graphics.hpp"
#include "pc/machine.hpp"
#include "tests/harness.hpp"
#include "ui/ui.hpp"

namespace {

// Text area, first line and step of each profile.
struct helpgeometry {
  const char* adapter;
  int left, top, right, bottom;  // the window panel
  int arealeft, areatop, arearight, areabottom;
  int x, y, step;
  bool colour;
};
// clang-format off
const helpgeometry profiles[] = {
  // adapter  window                area                 x    y    step colour
  {"vga",  160, 80, 480, 400,   162, 102, 478, 365,   164, 105, 11, true},
  {"herc", 180, 58, 540, 290,   182, 73,  537, 264,   204, 76,  8,  false},
};
// clang-format on

// A working directory of its own for the program, with the help file in it:
// a fresh folder of the test's scratch folder each.
class helpdir {
 public:
  helpdir() {
    static int made = 0;
    dir = scratchfolder("help" + std::to_string(++made));
  }
  // The help file of an edition, the Polish one's unless named.
  std::string file(const char* name = polishtexts.helpfile) const { return dir + "/" + name; }
  void write(const std::string& text, const char* name = polishtexts.helpfile) const { writepath(file(name), text); }
  // Runs the program with this directory as its current directory.
  runresult run(const std::string& adapter, const std::string& keys, const std::vector<std::string>& more = {}) const {
    char* here = getcwd(nullptr, 0);
    if (chdir(dir.c_str()) != 0) std::abort();
    runresult r = runkeys(adapter, keys, more);
    if (chdir(here) != 0) std::abort();
    std::free(here);
    return r;
  }
  std::string dir;
};

// Lines from..to-1 of a numbered text; every line differs from the others.
// Padded, each line is 700 bytes long with its LF (the blanks draw nothing).
std::string numbered(int from, int to, bool padded = false) {
  std::string s;
  for (int k = from; k < to; ++k) {
    std::string line = "Linia " + std::to_string(k) + " " + std::string(k % 5 + 1, 'x');
    if (padded) line.resize(699, ' ');
    s += line + "\n";
  }
  return s;
}

// Screen of the help window opened on a file with this text, after the keys.
runresult helpscreen(const std::string& adapter, const std::string& text, const std::string& keys,
                     const std::vector<std::string>& more = {}) {
  helpdir d;
  d.write(text);
  return d.run(adapter, "H " + keys, more);
}

bool ink(const runresult& r, const helpgeometry& g, int x, int y) { return r.at(x, y) != (g.colour ? WHITE : BLACK); }

long inkin(const runresult& r, const helpgeometry& g, int l, int t, int rr, int b) {
  long n = 0;
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= rr; ++x) n += ink(r, g, x, y);
  return n;
}

// A heading of full blocks on text line k: the blocks exactly, nothing around.
// In colour the white copy vanishes on the white page and the blue one lies
// one pixel right and up.
void expectblocks(const runresult& r, const helpgeometry& g, int k, int blocks) {
  int l = g.x + (g.colour ? 1 : 0), t = g.y + k * g.step - (g.colour ? 1 : 0);
  int rr = l + 8 * blocks - 1, b = t + 7;
  int lit = g.colour ? BLUE : 1;
  long wrong = 0;
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= rr; ++x) wrong += r.at(x, y) != lit;
  EXPECT_EQ(wrong, 0) << g.adapter << " line " << k;
  EXPECT_EQ(inkin(r, g, g.arealeft + 1, t, l - 1, b), 0) << g.adapter << " line " << k << " left";
  EXPECT_EQ(inkin(r, g, rr + 1, t, g.arearight - 1, b), 0) << g.adapter << " line " << k << " right";
}

TEST(HelpWindow, PanelsAndButtonsWhereTheGeometryPutsThem) {
  struct buttons {
    int mids[3], top, bottom, titlebottom;
  };
  const buttons b[] = {{{220, 320, 420}, 368, 390, 100}, {{247, 360, 472}, 266, 282, 72}};
  for (int p = 0; p < 2; ++p) {
    const helpgeometry& g = profiles[p];
    SCOPED_TRACE(g.adapter);
    runresult r = helpscreen(g.adapter, numbered(0, 3), "");
    ASSERT_EQ(r.status, 0) << r.err;
    int lit = g.colour ? -1 : 1;
    auto expect = [&](int x, int y, int colour, const char* what) {
      EXPECT_EQ(r.at(x, y), lit < 0 ? colour : (colour != 0 ? 1 : 0)) << what << " at " << x << "," << y;
    };
    expect(g.left + 1, g.top - 1, GREEN, "window outline, top");
    expect(g.right + 1, g.top + 150, GREEN, "window outline, right");
    expect(g.left, g.top + 150, g.colour ? BLUE : 0, "window shadow edge");
    expect(g.left + 5, b[p].titlebottom - 2, g.colour ? BLUE : 0, "title bar fill");
    expect(g.left + 5, b[p].titlebottom - 1, LIGHTGRAY, "title bar outline, bottom");
    expect(g.left + 5, b[p].titlebottom, g.colour ? BLUE : 0, "title bar shadow edge");
    for (int m : b[p].mids) {
      expect(m - 24 + 1, b[p].top - 1, LIGHTRED, "button outline, top");
      expect(m + 24 + 1, b[p].top + 5, LIGHTRED, "button outline, right");
      expect(m - 24, b[p].bottom, g.colour ? BLUE : 0, "button shadow edge");
      expect(m - 20, b[p].top + 2, g.colour ? CYAN : 0, "button fill");
    }
  }
}

// Full-block headings show the first line, the step, the x of the text and
// the 22 lines of a page in both profiles; "*" alone is an empty line that
// keeps its place, and a text line between headings takes the same step.
TEST(HelpWindow, HeadingsAndLineGeometry) {
  std::string text = "*\xDB\xDB\xDB\nSlowo\n*\n";
  for (int k = 3; k < 23; ++k) text += "*\xDB\n";
  for (const auto& g : profiles) {
    runresult r = helpscreen(g.adapter, text, "");
    ASSERT_EQ(r.status, 0) << r.err;
    expectblocks(r, g, 0, 3);
    int y1 = g.y + g.step;
    EXPECT_GT(inkin(r, g, g.x, y1 - 1, g.x + 40, y1 + g.step - 2), 0) << g.adapter << ": the text line";
    int y2 = g.y + 2 * g.step;
    EXPECT_EQ(inkin(r, g, g.arealeft + 1, y2, g.arearight - 1, y2 + g.step - 2), 0) << g.adapter;
    for (int k = 3; k < 22; ++k) expectblocks(r, g, k, 1);
    int y22 = g.y + 22 * g.step;  // line 22 is on the next page
    EXPECT_EQ(inkin(r, g, g.arealeft + 1, y22 - (g.colour ? 1 : 0), g.arearight - 1, g.areabottom - 1), 0) << g.adapter;
  }
}

// Each page is compared with the first page of a file holding just the lines
// that page must show.
TEST(HelpWindow, PagingShowsTheExpectedLines) {
  struct row {
    const char* name;
    int lines;
    const char* keys;
    int first, last;
  };
  // clang-format off
  const row rows[] = {
    {"23 lines, first page",                 23, "",                            0,  21},
    {"23 lines, PgDn shows line 22 alone",   23, "PgDn",                        22, 22},
    {"23 lines, PgDn on the last page",      23, "PgDn PgDn",                   22, 22},
    {"23 lines, PgUp back to the start",     23, "PgDn PgUp",                   0,  21},
    {"50 lines, second page",                50, "PgDn",                        22, 43},
    {"50 lines, last page",                  50, "PgDn PgDn",                   44, 49},
    {"50 lines, PgDn on the last page",      50, "PgDn PgDn PgDn",              44, 49},
    {"50 lines, PgUp from the last page",    50, "PgDn PgDn PgUp",              6,  27},
    {"50 lines, PgDn after that PgUp",       50, "PgDn PgDn PgUp PgDn",         28, 49},
    {"50 lines, PgUp on the first page",     50, "PgUp",                        0,  21},
    {"50 lines, other keys do nothing",      50, "KP3 KP9 3 9 Enter Space Down h F1 Alt-H", 0, 21},
    {"one page, PgDn",                       5,  "PgDn",                        0,  4},
    {"one page, PgUp",                       5,  "PgDn PgUp",                   0,  4},
  };
  // clang-format on
  for (const auto& g : profiles) {
    runresult start = helpscreen(g.adapter, numbered(0, 22), "");
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(g.adapter) + ": " + r.name);
      runresult got = helpscreen(g.adapter, numbered(0, r.lines), r.keys);
      runresult want = helpscreen(g.adapter, numbered(r.first, r.last + 1), "");
      ASSERT_EQ(got.status, 0) << got.err;
      EXPECT_FALSE(got.keysleft);
      EXPECT_EQ(differences(got, want), 0);
      if (r.first != 0) {
        EXPECT_NE(differences(got, start), 0);  // the pages do differ
      }
    }
  }
}

TEST(HelpWindow, TextStreamRules) {
  struct row {
    const char* name;
    std::string text, same;
  };
  const row rows[] = {
      {"CR LF, a CR inside a line, text after Ctrl-Z", "Li\rnia 0\r\n*Naglowek\r\nLinia 2\r\n\x1aLinia 3\nLinia 4\n",
       "Linia 0\n*Naglowek\nLinia 2\n"},
      {"a last line without LF", "Linia 0\nLinia 1\nLinia 2", "Linia 0\nLinia 1\n"},
      {"Ctrl-Z inside a line",
       "Linia 0\nLin\x1a"
       "ia 1\n",
       "Linia 0\n"},
  };
  runresult full = helpscreen("vga", "Linia 0\nLinia 1\nLinia 2\n", "");
  for (const auto& r : rows) {
    runresult got = helpscreen("vga", r.text, "");
    ASSERT_EQ(got.status, 0) << r.name;
    EXPECT_EQ(differences(got, helpscreen("vga", r.same, "")), 0) << r.name;
    EXPECT_NE(differences(got, full), 0) << r.name;  // the fixtures are told apart
  }
}

// 256 byte values scrambled, the Ctrl-Z kept for the very end.
std::string binaryfile() {
  std::string s;
  for (int i = 0; i < 4096; ++i) {
    int b = (i * 167 + i / 256) & 0xFF;
    s += static_cast<char>(b == 0x1A ? 0x1B : b);
  }
  return s + "\x1a";
}

// Oversized files: the first 65535 bytes and at most 199 lines are read.
TEST(HelpWindow, OversizedFilesShowTheirFirstPart) {
  struct row {
    const char* name;
    std::string text;
    const char* keys;
    std::string shows;
  };
  const row rows[] = {
      {"300 lines: lines 0..198", numbered(0, 300), "PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn", numbered(198, 199)},
      {"300 lines, PgDn past line 198", numbered(0, 300), "PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn PgDn",
       numbered(198, 199)},
      // 700-byte lines: line 93 straddles byte 65535 and has no line end there
      {"70000 bytes: lines 0..92", numbered(0, 100, true), "PgDn PgDn PgDn PgDn", numbered(88, 93, true)},
      {"70000 bytes, PgDn past line 92", numbered(0, 100, true), "PgDn PgDn PgDn PgDn PgDn", numbered(88, 93, true)},
  };
  ASSERT_EQ(numbered(0, 100, true).size(), 70000u);
  for (const auto& r : rows) {
    runresult got = helpscreen("vga", r.text, r.keys);
    ASSERT_EQ(got.status, 0) << r.name;
    EXPECT_FALSE(got.keysleft) << r.name;
    EXPECT_EQ(differences(got, helpscreen("vga", r.shows, "")), 0) << r.name;
  }
}

// Files the window cannot show properly: it opens, draws nothing outside its
// own area, closes on Esc with the screen exactly as before and the heap back
// to nothing. An empty file closes the window again at once, so Esc is read
// by the main menu and opens the quit confirmation.
TEST(HelpWindow, BadFilesOpenAndCloseCleanly) {
  struct row {
    const char* name;
    std::string text;
    bool closesatonce;
  };
  std::string longline = std::string(2000, 'W') + "\n*" + std::string(200, '\xDB') + "\n";
  const row rows[] = {
      {"empty", "", true},
      {"no LF", "Tekst bez konca linii", false},
      {"binary", binaryfile(), false},
      {"lines wider than the window", longline, false},
      {"oversized", numbered(0, 300, true), false},
  };
  for (const char* adapter : {"vga", "herc"}) {
    runresult base = runkeys(adapter, "");
    runresult quit = runkeys(adapter, "Esc");
    const helpgeometry& g = std::string(adapter) == "vga" ? profiles[0] : profiles[1];
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(adapter) + ": " + r.name);
      runresult open = helpscreen(adapter, r.text, "PgDn PgUp");
      runresult closed = helpscreen(adapter, r.text, "PgDn PgUp Esc");
      ASSERT_EQ(closed.status, 0) << closed.err;
      EXPECT_FALSE(closed.keysleft);
      // Closed at once, the open quit confirmation holds its own buffer.
      EXPECT_EQ(closed.heapused, r.closesatonce ? quit.heapused : 0);
      EXPECT_EQ(differences(closed, r.closesatonce ? quit : base), 0);
      if (r.closesatonce) {
        EXPECT_EQ(differences(open, base), 0);
        continue;
      }
      EXPECT_NE(differences(open, base), 0);
      // Nothing was drawn beyond the saved area, (left, top - 1)..(right + 1, bottom).
      long outside = 0;
      for (int y = 0; y < base.height; ++y)
        for (int x = 0; x < base.width; ++x)
          if (x < g.left || x > g.right + 1 || y < g.top - 1 || y > g.bottom) outside += open.at(x, y) != base.at(x, y);
      EXPECT_EQ(outside, 0);
    }
  }
  runresult nolf = helpscreen("vga", "Tekst bez konca linii", "");
  const helpgeometry& g = profiles[0];
  EXPECT_EQ(inkin(nolf, g, g.arealeft + 1, g.areatop + 1, g.arearight - 1, g.areabottom - 1), 0);
}

// Memory: without room for the save buffer nothing opens and Esc reaches the
// main menu; with room for the buffer but not for the text the window closes
// again at once. The VGA save buffer takes 52812 bytes, the quit
// confirmation's 10588, the text 36 kB.
TEST(HelpWindow, NoMemory) {
  runresult quit = runkeys("vga", "Esc");
  for (const char* heap : {"20000", "53000"}) {
    runresult r = helpscreen("vga", numbered(0, 3000), "Esc", {"--heap", heap});
    ASSERT_EQ(r.status, 0) << heap;
    EXPECT_EQ(differences(r, quit), 0) << heap;
    EXPECT_EQ(r.heapused, quit.heapused) << heap;  // the quit confirmation's buffer alone
  }
}

// A file that cannot be opened at all: the window waits for Esc (the key is
// read, not left for the main menu) and puts everything back.
TEST(HelpWindow, MissingFileWaitsForEsc) {
  startprofile(adapterkind::vga);
  for (int16_t y = 0; y < height; ++y) putpixel(static_cast<int16_t>(y % width), y, LIGHTRED);
  const std::vector<uint8_t> before = screen.pixels;
  const int64_t heap = heapused();
  clearkeys();
  queuekey(0x5100);  // PgDn
  queuekey(0x011B);  // Esc
  helpwindow(colordisplay, width, height, xscale, yscale, "no-such-trendal-file.hlp", "TRENDAL - HELP");
  EXPECT_FALSE(keyswaiting());
  EXPECT_TRUE(screen.pixels == before);
  EXPECT_EQ(heapused(), heap);
  EXPECT_EQ(savebuf, nullptr);
  EXPECT_EQ(helptext, nullptr);
  EXPECT_EQ(helplast, -1);
}

// F1, Alt-H, H and h open the same window in each edition, on the help file
// of the edition; Ctrl-H (character 8) does not.
TEST(HelpWindow, OpenedByItsFourKeys) {
  for (const edition& e : editions()) {
    SCOPED_TRACE(e.name);
    runresult base = runkeys("vga", "", e.options);
    helpdir d;
    d.write(numbered(0, 3), e.table->helpfile);
    runresult help = d.run("vga", "H", e.options);
    ASSERT_NE(differences(base, help), 0);
    // The window itself, title and buttons, is the same in both editions.
    const helpgeometry& g = profiles[0];
    EXPECT_EQ(region(help, g.left, g.top - 1, g.right + 1, g.bottom),
              region(helpscreen("vga", numbered(0, 3), ""), g.left, g.top - 1, g.right + 1, g.bottom));
    for (const char* key : {"h", "F1", "Alt-H", "Ctrl-H"}) {
      bool opens = std::string(key) != "Ctrl-H";
      EXPECT_EQ(differences(d.run("vga", key, e.options), opens ? help : base), 0) << key;
    }
  }
}

// Without its help file in the current directory (or with a directory of
// that name there) an edition shows the copy of its own file installed with
// the program, also when the other edition's file is there.
TEST(HelpWindow, FallsBackToTheInstalledCopy) {
  for (const edition& e : editions()) {
    SCOPED_TRACE(e.name);
    const char* own = e.table->helpfile;
    const char* other = e.table == &polishtexts ? englishtexts.helpfile : polishtexts.helpfile;
    helpdir installed;
    installed.write(slurp(std::string(TRENDAL_SOURCE_DIR "/share/") + own), own);
    const runresult want = installed.run("vga", "H PgDn", e.options);
    helpdir empty;
    EXPECT_EQ(differences(empty.run("vga", "H PgDn", e.options), want), 0);
    helpdir withdir;
    ASSERT_EQ(mkdir(withdir.file(own).c_str(), 0755), 0);
    EXPECT_EQ(differences(withdir.run("vga", "H PgDn", e.options), want), 0);
    helpdir withother;
    withother.write(numbered(0, 30), other);
    EXPECT_EQ(differences(withother.run("vga", "H PgDn", e.options), want), 0);
    EXPECT_NE(differences(want, runkeys("vga", "", e.options)), 0);
  }
  // The two files show different pages.
  helpdir both;
  EXPECT_NE(differences(both.run("vga", "H PgDn"), both.run("vga", "H PgDn", {"--lang", "en"})), 0);
}

// A help file's lines.
std::vector<std::string> helplines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// True when a line of the text starts, after blanks, with the letter key
// standing alone ("F - Fit and draw", "H, h, F1 ...").
bool startsaline(const std::vector<std::string>& lines, char key) {
  for (const std::string& l : lines) {
    const size_t at = l.find_first_not_of(' ');
    if (at != std::string::npos && l[at] == key &&
        (at + 1 == l.size() || !std::isalpha(static_cast<unsigned char>(l[at + 1]))))
      return true;
  }
  return false;
}

// The width of a help line as the window draws it in the profile started,
// a heading in the 8 x 8 font, and of the widest of the lines.
int linewidth(const std::string& l) {
  const bool heading = !l.empty() && l[0] == '*';
  settextstyle(heading ? DEFAULT_FONT : SMALL_FONT, HORIZ_DIR, heading ? 1 : 4);
  return textwidth(heading ? l.c_str() + 1 : l.c_str());
}
int widestline(const std::vector<std::string>& lines) {
  int widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, linewidth(l));
  return widest;
}

struct shippedhelp {
  const char* edition;
  const texttable* table;
};
const shippedhelp shipped[] = {{"Polish", &polishtexts}, {"English", &englishtexts}};

// Each edition's help file, the one its table names: plain ASCII with LF
// line ends, within the viewer's limits, every line inside the text area in
// both profiles and no wider than the widest Polish line, and the Polish
// file's shape (its line count, headings and empty lines where the Polish
// file has them, so that the pages break alike).
TEST(HelpFile, EachEditionsFileFitsTheWindow) {
  const std::vector<std::string> polish = helplines(slurp(TRENDAL_SOURCE_DIR "/share/trendal.hlp"));
  for (const shippedhelp& h : shipped) {
    SCOPED_TRACE(std::string(h.edition) + ", " + h.table->helpfile);
    const std::string text = slurp(std::string(TRENDAL_SOURCE_DIR "/share/") + h.table->helpfile);
    ASSERT_FALSE(text.empty());
    EXPECT_LT(text.size(), 65535u);
    EXPECT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = helplines(text);
    EXPECT_LE(lines.size(), 199u);
    long odd = 0;
    for (unsigned char c : text) odd += !(c == '\n' || (c >= 0x20 && c < 0x7F));
    EXPECT_EQ(odd, 0) << "bytes other than printable ASCII and LF";
    for (adapterkind a : {adapterkind::vga, adapterkind::herc}) {
      startprofile(a);
      const helpgeometry& g = a == adapterkind::vga ? profiles[0] : profiles[1];
      const int widest = widestline(polish);
      for (const auto& l : lines) {
        EXPECT_LE(g.x + 1 + linewidth(l), g.arearight) << g.adapter << ": " << l;
        EXPECT_LE(linewidth(l), widest) << g.adapter << ", wider than every Polish line: " << l;
      }
    }
    ASSERT_EQ(lines.size(), polish.size());
    for (size_t k = 0; k < lines.size(); ++k) {
      const bool heading = !polish[k].empty() && polish[k][0] == '*';
      EXPECT_EQ(!lines[k].empty() && lines[k][0] == '*', heading) << "line " << k + 1 << ": " << lines[k];
      EXPECT_EQ(lines[k].empty(), polish[k].empty()) << "line " << k + 1 << ": " << lines[k];
    }
  }
}

// Each help file names what its edition shows and the keys that answer:
// the table's words, each menu item after its key ("F - Fit and draw"),
// every key of the table's menus at the start of a line, the keys every
// edition shares, and where the printout goes.
TEST(HelpFile, EachEditionsFileNamesItsWordsAndKeys) {
  for (const shippedhelp& h : shipped) {
    SCOPED_TRACE(h.edition);
    const texttable& t = *h.table;
    const std::string text = slurp(std::string(TRENDAL_SOURCE_DIR "/share/") + t.helpfile);
    const std::vector<std::string> lines = helplines(text);
    for (const char* key : {"PgUp", "PgDn", "Esc", "F1", "Alt-H", "Tab", "Shift-Tab", "Enter", "Up", "Down",
                            "Backspace", "A4", "A5", "ESC/P", "0..10", "1..20", "a0", "Q",
                            // the printer devices the job goes to, and the options that name another
                            "/dev/usb/lp0", "/dev/lp0", "--printer", "--print-command",
                            // the page files a printer path can name
                            ".png", ".pdf"})
      EXPECT_NE(text.find(key), std::string::npos) << key;
    for (const char* word : {t.quitquestion, t.datahead, t.resultshead, t.columns[0], t.counthead, t.printquestion})
      EXPECT_NE(text.find(word), std::string::npos) << word;
    struct item {
      const char* keys;
      const char* words;
    };
    const item items[] = {{t.serieskeys, t.editmenu[1]},  {t.fitkeys, t.editmenu[2]},
                          {t.clearkeys, t.editmenu[3]},   {t.countkeys, t.seriesmenu[1]},
                          {t.pointkeys, t.seriesmenu[2]}, {t.samplekeys, t.seriesmenu[3]}};
    for (const item& i : items)
      EXPECT_NE(text.find(std::string(1, i.keys[0]) + " - " + i.words), std::string::npos) << i.words;
    for (const char* keys : {t.editkeys, t.aboutkeys, t.helpkeys, t.printkeys, t.serieskeys, t.fitkeys, t.clearkeys,
                             t.countkeys, t.pointkeys, t.samplekeys, t.yeskeys, t.nokeys}) {
      EXPECT_TRUE(startsaline(lines, keys[0])) << keys[0];
      // a second key that answers too (O beside F, T beside Y) is named, a word of its own
      for (const char* k = keys; *k != '\0'; ++k) {
        if (std::isupper(static_cast<unsigned char>(*k)) != 0) {
          EXPECT_TRUE(std::regex_search(text, std::regex(std::string("\\b") + *k + "\\b"))) << *k;
        }
      }
    }
  }
}

}  // namespace
