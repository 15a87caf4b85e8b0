// The start screen in all three adapters, read off the framebuffer of the
// headless program: backdrop, banner, menu bar, the data and results tables
// and the empty chart. Texts are compared with the same text drawn in-process
// at the expected place, so the checks follow positions, not glyph shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "display/texts.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"
#include "series/series.hpp"
#include "tests/harness.hpp"

namespace {

struct profile {
  const char* name;
  adapterkind kind;
  bool colour;
  int ground;    // the backdrop as stored: 7, or 0 on Hercules
  int rowlimit;  // fixed positions are checked above this row (EGA: above its menu bar)
};

// clang-format off
const profile VGA  = {"vga",  adapterkind::vga,  true,  7, 447};
const profile EGAP = {"ega",  adapterkind::ega,  true,  7, 317};
const profile HERC = {"herc", adapterkind::herc, false, 0, 323};
// clang-format on

// One start-up per adapter and edition serves every test of this file.
const runresult& startscreen(const profile& p, const edition& e = editions().front()) {
  static std::map<std::string, runresult> runs;
  const std::string key = std::string(p.name) + " " + e.name;
  auto it = runs.find(key);
  if (it == runs.end()) it = runs.emplace(key, runkeys(p.name, "", e.options)).first;
  return it->second;
}

// A colour as the adapter stores it: lit is 1 on Hercules.
int stored(const profile& p, int colour) { return p.colour ? colour : (colour != 0 ? 1 : 0); }

bool onscreen(const runresult& s, int x, int y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

// ---------------------------------------------------------------------------
// Lines and rules: every pixel of a rule in its colour (thick rules three
// pixels across), the ground just beside it at one point.

enum class rulekind { thickh, thickv, thinh, thinv };
struct rule {
  const char* what;
  rulekind kind;
  int a1, a2, at;  // the run (x for horizontal, y for vertical) and the fixed coordinate
  int colour;
  int probe;  // where along the run the ground beside it is checked
};

void checkrules(const profile& p, const std::vector<rule>& rules) {
  const runresult& s = startscreen(p);
  ASSERT_EQ(s.status, 0) << s.err;
  for (const rule& r : rules) {
    SCOPED_TRACE(std::string(p.name) + ": " + r.what);
    const bool horizontal = r.kind == rulekind::thickh || r.kind == rulekind::thinh;
    const int half = r.kind == rulekind::thickh || r.kind == rulekind::thickv ? 1 : 0;
    const int want = stored(p, r.colour);
    long wrong = 0, seen = 0;
    for (int a = r.a1; a <= r.a2; ++a)
      for (int w = -half; w <= half; ++w) {
        int x = horizontal ? a : r.at + w, y = horizontal ? r.at + w : a;
        if (!onscreen(s, x, y) || y >= p.rowlimit) continue;
        ++seen;
        wrong += s.at(x, y) != want;
      }
    EXPECT_EQ(wrong, 0) << "of " << seen;
    // Only the 350-line screen may lose a whole rule below its last line.
    if (seen == 0) {
      EXPECT_EQ(p.kind, adapterkind::ega) << "nothing of it on the screen";
    }
    for (int side : {-half - 1, half + 1}) {
      int x = horizontal ? r.probe : r.at + side, y = horizontal ? r.at + side : r.probe;
      if (onscreen(s, x, y) && y < p.rowlimit) {
        EXPECT_EQ(s.at(x, y), p.ground) << "beside, at " << x << "," << y;
      }
    }
  }
}

using K = rulekind;

// clang-format off
const std::vector<rule> vgarules = {
  // what                      kind      from  to   at   col probe
  {"banner box top",           K::thickh, 25, 615,   5,  1, 100},
  {"banner box bottom",        K::thickh, 25, 615,  65,  1,  30},
  {"banner box left",          K::thickv,  5,  65,  25,  1,  40},
  {"banner box right",         K::thickv,  5,  65, 615,  1,  40},
  {"chart frame top",          K::thickh, 25, 375,  75,  1, 200},
  {"chart frame bottom",       K::thickh, 25, 375, 425,  1, 200},
  {"chart frame left",         K::thickv, 75, 425,  25,  1, 250},
  {"chart frame right",        K::thickv, 75, 425, 375,  1, 250},
  {"results frame top",        K::thickh, 385, 505, 75,  1, 390},
  {"results frame bottom",     K::thickh, 385, 505, 425, 1, 390},
  {"results frame left",       K::thickv, 75, 425, 385,  1, 175},
  {"results frame right",      K::thickv, 75, 425, 505,  1, 175},
  {"results rule",             K::thickh, 385, 505, 100, 1, 390},
  {"separator 2",              K::thickh, 385, 505, 151, 1, 390},
  {"separator 3",              K::thickh, 385, 505, 211, 1, 390},
  {"separator 4",              K::thickh, 385, 505, 270, 1, 390},
  {"separator 5",              K::thickh, 385, 505, 342, 1, 390},
  {"data frame top",           K::thickh, 515, 615, 75,  1, 520},
  {"data frame bottom",        K::thickh, 515, 615, 425, 1, 520},
  {"data frame left",          K::thickv, 75, 425, 515,  1, 175},
  {"data frame right",         K::thickv, 75, 425, 615,  1, 175},
  {"data rule headers",        K::thickh, 515, 615, 100, 1, 520},
  {"data rule count",          K::thickh, 515, 615, 125, 1, 520},
  {"data rule columns",        K::thickh, 515, 615, 150, 1, 520},
  {"data rule bottom",         K::thickh, 515, 615, 400, 1, 520},
  {"column rule Lp|t",         K::thinv, 125, 400, 535,  1, 167},
  {"column rule t|y",          K::thinv, 125, 400, 575,  1, 167},
};
const std::vector<rule> hercrules = {
  {"separator line",           K::thinh,   2, 719, 316, 7,  10},
  {"banner box top",           K::thickh, 28, 692,   3, 1, 100},
  {"banner box bottom",        K::thickh, 28, 692,  46, 1,  34},
  {"banner box left",          K::thickv,  3,  46,  28, 1,  30},
  {"banner box right",         K::thickv,  3,  46, 692, 1,  30},
  {"chart frame top",          K::thickh, 28, 421,  54, 1, 200},
  {"chart frame bottom",       K::thickh, 28, 421, 307, 1, 200},
  {"chart frame left",         K::thickv, 54, 307,  28, 1, 200},
  {"chart frame right",        K::thickv, 54, 307, 421, 1, 200},
  {"results frame top",        K::thickh, 433, 568, 54, 1, 438},
  {"results frame bottom",     K::thickh, 433, 568, 307, 1, 438},
  {"results frame left",       K::thickv, 54, 307, 433, 1, 126},
  {"results frame right",      K::thickv, 54, 307, 568, 1, 126},
  {"results rule",             K::thickh, 433, 568, 72, 1, 438},
  {"separator 2",              K::thickh, 433, 568, 108, 1, 438},
  {"separator 3",              K::thickh, 433, 568, 151, 1, 438},
  {"separator 4",              K::thickh, 433, 568, 194, 1, 438},
  {"separator 5",              K::thickh, 433, 568, 246, 1, 438},
  {"data frame top",           K::thickh, 579, 692, 54, 1, 584},
  {"data frame bottom",        K::thickh, 579, 692, 307, 1, 584},
  {"data frame left",          K::thickv, 54, 307, 579, 1, 126},
  {"data frame right",         K::thickv, 54, 307, 692, 1, 126},
  {"data rule headers",        K::thickh, 579, 692, 72, 1, 584},
  {"data rule count",          K::thickh, 579, 692, 90, 1, 584},
  {"data rule columns",        K::thickh, 579, 692, 108, 1, 584},
  {"data rule bottom",         K::thickh, 579, 692, 289, 1, 584},
  {"column rule Lp|t",         K::thinv, 90, 289, 602, 1, 122},
  {"column rule t|y",          K::thinv, 90, 289, 647, 1, 122},
};
// clang-format on

// Grid lines: eleven each way, light blue, from edge to edge of the chart.
std::vector<rule> gridrules(const int* xs, const int* ys) {
  std::vector<rule> v;
  for (int i = 0; i <= 10; ++i) {
    v.push_back({"vertical grid line", K::thinv, ys[0], ys[10], xs[i], 9, ys[0] + 15});
    v.push_back({"horizontal grid line", K::thinh, xs[0], xs[10], ys[i], 9, xs[0] + 15});
  }
  return v;
}

// clang-format off
const int vgagridx[11]  = {50, 80, 110, 140, 170, 200, 230, 260, 290, 320, 350};
const int vgagridy[11]  = {100, 130, 160, 190, 220, 250, 280, 310, 340, 370, 400};
const int hercgridx[11] = {56, 89, 123, 157, 191, 224, 258, 292, 326, 359, 393};
const int hercgridy[11] = {72, 93, 115, 137, 158, 180, 202, 224, 245, 267, 289};
// clang-format on

TEST(StartScreen, FramesRulesAndBannerBox) {
  checkrules(VGA, vgarules);
  checkrules(EGAP, vgarules);  // the 480-line positions, clipped at line 349
  checkrules(HERC, hercrules);
}

TEST(StartScreen, GridLines) {
  checkrules(VGA, gridrules(vgagridx, vgagridy));
  checkrules(EGAP, gridrules(vgagridx, vgagridy));
  checkrules(HERC, gridrules(hercgridx, hercgridy));
}

// The backdrop panel (1, 1)-(width - 2, height - 1) and its copy one pixel
// right and up: colour 7 all over in colour; on Hercules a lit outline with
// the dark base edge on the left and at the bottom.
TEST(StartScreen, BackdropFollowsTheRealScreen) {
  for (const profile* p : {&VGA, &EGAP, &HERC}) {
    const runresult& s = startscreen(*p);
    SCOPED_TRACE(p->name);
    const int w = s.width, h = s.height, lit = stored(*p, 7), base = p->colour ? 7 : 0;
    struct point {
      const char* what;
      int x, y, want;
    };
    const point points[] = {
        {"column 0", 0, 100, 0},
        {"corner (1, 0)", 1, 0, 0},
        {"base left edge", 1, 100, base},
        {"shifted left edge", 2, 100, lit},
        {"shifted right edge", w - 1, 100, lit},
        {"shifted top edge", 100, 0, lit},
        {"base bottom edge", 100, h - 1, base},
        {"shifted bottom edge", 100, h - 2, lit},
        {"inside", 5, 200, p->ground},
    };
    for (const point& q : points) EXPECT_EQ(s.at(q.x, q.y), q.want) << q.what;
  }
}

// Menu bar: cyan buttons with a light red outline one pixel right and up and
// the base colour on the left and bottom edges.
TEST(StartScreen, MenuBarButtons) {
  // On the 350-line screen the bar lies over the chart and the tables, so
  // only there the rows above and below it are not ground.
  struct bar {
    const profile* p;
    int lefts[4], halfwidth, top, bottom;
    bool clear;
  };
  // clang-format off
  const bar bars[] = {
    {&VGA,  {71, 221, 371, 521}, 48, 448, 470, true},
    {&EGAP, {71, 221, 371, 521}, 48, 318, 340, false},
    {&HERC, {81, 249, 417, 585}, 54, 324, 340, true},
  };
  // clang-format on
  for (const bar& b : bars) {
    const runresult& s = startscreen(*b.p);
    const profile& p = *b.p;
    const int edge = stored(p, 12), fill = p.colour ? 3 : 0, base = p.colour ? 1 : 0;
    for (int l : b.lefts) {
      SCOPED_TRACE(std::string(p.name) + " button at " + std::to_string(l));
      const int r = l + b.halfwidth, mid = b.top + 3;
      EXPECT_EQ(s.at(l - 1, mid), p.ground);
      EXPECT_EQ(s.at(l, mid), base);
      EXPECT_EQ(s.at(l + 1, mid), edge);
      EXPECT_EQ(s.at(l + 2, mid), fill);
      EXPECT_EQ(s.at(r, mid), fill);
      EXPECT_EQ(s.at(r + 1, mid), edge);
      EXPECT_EQ(s.at(r + 2, mid), p.ground);
      if (b.clear) {
        EXPECT_EQ(s.at(l + 3, b.top - 2), p.ground);
      }
      EXPECT_EQ(s.at(l + 3, b.top - 1), edge);
      EXPECT_EQ(s.at(l + 3, b.top), fill);
      EXPECT_EQ(s.at(l + 3, b.bottom - 1), edge);
      EXPECT_EQ(s.at(l + 3, b.bottom), base);
      if (b.clear) {
        EXPECT_EQ(s.at(l + 3, b.bottom + 1), p.ground);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Texts: the same text drawn in-process at the expected anchor over the
// expected ground; every pixel of its ink's bounding box must agree.
void checktexts(const profile& p, const runresult& s, const std::vector<textitem>& items) {
  SCOPED_TRACE(p.name);
  expecttexts(s, p.kind, p.ground, items, p.rowlimit);
}

constexpr int16_t L = LEFT_TEXT, C = CENTER_TEXT, R = RIGHT_TEXT;
constexpr int16_t VC = VCENTER_TEXT, T = TOP_TEXT;

// Where the texts of a profile are: the table columns, bands and rows.
struct placement {
  int obliczenia, dane, lp, tcol, ycol, rule80, text222;
  int headerband, countband, columnband;
  int rows[20];
  int headings[5], qs[5];
  int taxisx[11], taxisy, yaxisx1, yaxisx2, yaxisy[11];
  int buttons[4], labely;
  int titlex, titley;
};

// clang-format off
const placement vgaplace = {
  445, 565, 518, 551, 589, 535, 393,
  90, 114, 139,
  {161, 173, 185, 197, 209, 221, 233, 245, 257, 269, 280, 292, 304, 316, 328, 340, 352, 364, 376, 388},
  {113, 159, 219, 278, 350}, {137, 195, 255, 326, 398},
  {46, 76, 106, 136, 166, 196, 226, 256, 286, 316, 342}, 406, 38, 30,
  {398, 368, 338, 308, 278, 248, 218, 188, 158, 128, 98},
  {95, 245, 395, 545}, 459,
  50, 32,
};
const placement hercplace = {
  500, 635, 582, 620, 662, 602, 442,
  65, 83, 101,
  {116, 125, 133, 142, 151, 159, 168, 176, 185, 194, 202, 211, 220, 228, 237, 245, 254, 263, 271, 280},
  {81, 114, 157, 200, 252}, {98, 140, 183, 235, 287},
  {52, 85, 119, 153, 187, 220, 254, 288, 322, 355, 385}, 295, 44, 36,
  {287, 265, 243, 221, 200, 178, 156, 134, 113, 91, 69},
  {108, 276, 444, 612}, 332,
  56, 23,
};
// clang-format on

// The texts of the start screen in the words of table t.
std::vector<textitem> statictexts(const placement& g, int labely, bool herc, const texttable& t) {
  std::vector<textitem> v = {
      {t.resultshead, g.obliczenia, g.headerband, C, VC, 1, 15, textmode::label},
      {t.datahead, g.dane, g.headerband, C, VC, 1, 15, textmode::label},
      {t.columns[0], g.lp, g.columnband, L, VC, 7, 9, textmode::label},
      {t.columns[1], g.tcol, g.columnband, L, VC, 7, 9, textmode::label},
      {t.columns[2], g.ycol, g.columnband, L, VC, 7, 9, textmode::label},
      {t.counthead, g.dane, g.countband, R, VC, 7, 9, textmode::label},
  };
  for (int k = 1; k <= 20; ++k) {
    std::string n = std::to_string(k);
    v.push_back({n, g.rule80 - 8 * static_cast<int>(n.size()), g.rows[k - 1] - 2, L, T, 9, 9, textmode::plain});
  }
  for (int b = 0; b < 5; ++b) {
    // The heading in two parts: the legend dash lies in the blanks between.
    v.push_back({"n=" + std::to_string(b + 1), g.text222, g.headings[b], L, T, 7, 9, textmode::label});
    v.push_back({"y(t)=", g.text222 + 64, g.headings[b], L, T, 7, 9, textmode::label});
    v.push_back({"Q=", g.text222, g.qs[b], L, T, 7, 9, textmode::label});
  }
  for (int i = 0; i <= 10; ++i) {
    std::string n = std::to_string(i);
    v.push_back({n, g.taxisx[i], g.taxisy, L, T, 9, 9, textmode::plain});
    v.push_back({n, i < 10 ? g.yaxisx1 : g.yaxisx2, g.yaxisy[i], L, T, 9, 9, textmode::plain});
  }
  for (int i = 0; i < 4; ++i) {
    textitem label{t.menubar[i], g.buttons[i], labely, C, VC, 1, 15, textmode::label, herc ? 0 : 3};
    label.menubar = true;
    v.push_back(label);
  }
  textitem title{t.title, g.titlex, g.titley, L, VC, 1, 15, textmode::label, -1, TRIPLEX_FONT, 4};
  if (herc) title.umx = 9, title.udx = 8, title.umy = 29, title.udy = 40;
  v.push_back(title);
  return v;
}

TEST(StartScreen, TextsWhereTheyBelong) {
  for (const edition& e : editions()) {
    SCOPED_TRACE(e.name);
    std::vector<textitem> vga = statictexts(vgaplace, 459, false, *e.table);
    vga.push_back({" 0", 565, 114, L, VC, 7, 9, textmode::label});
    checktexts(VGA, startscreen(VGA, e), vga);
    // EGA: the menu labels follow the 350-line screen, the rest stays put.
    std::vector<textitem> ega = statictexts(vgaplace, 329, false, *e.table);
    ega.push_back({" 0", 565, 114, L, VC, 7, 9, textmode::label});
    checktexts(EGAP, startscreen(EGAP, e), ega);
    std::vector<textitem> herc = statictexts(hercplace, 332, true, *e.table);
    herc.push_back({" 0", 635, 83, L, VC, 7, 9, textmode::label});
    checktexts(HERC, startscreen(HERC, e), herc);
  }
}

// The legend dash of each degree: 23 pixels in the curve's colour, or on
// Hercules lit in the degree's on/off pattern; the pixels at j = 0 and 24
// are ground.
TEST(StartScreen, LegendDashes) {
  // clang-format off
  const std::vector<int> monochrome[5] = {
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
    {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22},
    {1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21},
    {1, 2, 6, 7, 8, 12, 13, 14, 18, 19, 20},
    {1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19},
  };
  struct dashes { const profile* p; int x0; int y[5]; };
  const dashes rows[] = {
    {&VGA,  425, {116, 162, 222, 281, 353}},
    {&EGAP, 425, {116, 162, 222, 281, 353}},
    {&HERC, 474, {84, 117, 160, 203, 255}},
  };
  // clang-format on
  for (const dashes& d : rows) {
    const runresult& s = startscreen(*d.p);
    for (int b = 0; b < 5; ++b) {
      if (d.y[b] >= s.height) continue;  // below the EGA screen
      for (int j = 0; j <= 24; ++j) {
        bool on = j >= 1 && j <= 23 &&
                  (d.p->colour || std::find(monochrome[b].begin(), monochrome[b].end(), j) != monochrome[b].end());
        int want = on ? stored(*d.p, 11 + b) : d.p->ground;
        EXPECT_EQ(s.at(d.x0 + j, d.y[b]), want) << d.p->name << " degree " << b + 1 << " j=" << j;
      }
    }
  }
}

// The credit lines of each edition: inside the banner box with a clear
// pixel to its frame, clear of the title, each centred on the credit column.
TEST(StartScreen, CreditLinesStayInsideTheBannerBox) {
  struct banner {
    const profile* p;
    int left, top, right, bottom, column, lines[3], split;
  };
  // clang-format off
  const banner rows[] = {
    {&VGA,  25, 5, 615, 65, 460, {18, 36, 54}, 260},
    {&EGAP, 25, 5, 615, 65, 460, {18, 36, 54}, 260},
    {&HERC, 28, 3, 692, 46, 518, {12, 24, 36}, 300},
  };
  // clang-format on
  for (const edition& e : editions())
    for (const banner& b : rows) {
      const runresult& s = startscreen(*b.p, e);
      SCOPED_TRACE(std::string(e.name) + ", " + b.p->name);
      const int l = b.left + 2, t = b.top + 2, r = b.right - 2, bt = b.bottom - 2;
      for (int x = l; x <= r; ++x) {
        EXPECT_EQ(s.at(x, t), b.p->ground) << "ink on the top inner row at x=" << x;
        EXPECT_EQ(s.at(x, bt), b.p->ground) << "ink on the bottom inner row at x=" << x;
      }
      for (int y = t; y <= bt; ++y) {
        EXPECT_EQ(s.at(l, y), b.p->ground) << "ink on the left inner column at y=" << y;
        EXPECT_EQ(s.at(r, y), b.p->ground) << "ink on the right inner column at y=" << y;
        for (int x = b.split - 30; x <= b.split + 30; ++x)
          EXPECT_EQ(s.at(x, y), b.p->ground) << "title and credits meet at " << x << "," << y;
      }
      // Bands of the three lines: Triplex centred on its y, the 8 x 8 line below its top.
      const int bands[3][2] = {
          {b.lines[0] - 4, b.lines[0] + 4}, {b.lines[1] - 4, b.lines[1] + 4}, {b.lines[2], b.lines[2] + 5}};
      for (int i = 0; i < 3; ++i) {
        int first = -1, last = -1;
        for (int y = bands[i][0]; y <= bands[i][1]; ++y)
          for (int x = b.split; x <= r; ++x)
            if (s.at(x, y) != b.p->ground) {
              if (first < 0 || x < first) first = x;
              last = std::max(last, x);
            }
        ASSERT_GE(first, 0) << "credit line " << i + 1 << " missing";
        // In colour the top copy lies one pixel right of the shadow; the
        // glyphs' side bearings leave the ink a few pixels off the box centre.
        const int shift = b.p->colour ? 1 : 0;
        EXPECT_NEAR((first + last - shift) / 2.0, b.column, 3.0)
            << "credit line " << i + 1 << " from " << first << " to " << last;
      }
    }
}

// ---------------------------------------------------------------------------
// The data table: empty at start, filled by showseries from a series given on
// the command line, blanked row by row when the count goes down.

std::string seriesfile() { return writefile("series.txt", "10 2.5\n0.5 7\n3 0\n"); }

struct tablecells {
  int tcol, ycol, count;
  int rows[20];
  int countband;
};
// clang-format off
const tablecells vgacells  = {539, 579, 565, {161, 173, 185, 197, 209, 221, 233, 245, 257, 269, 280, 292, 304, 316, 328, 340, 352, 364, 376, 388}, 114};
const tablecells herccells = {606, 651, 635, {116, 125, 133, 142, 151, 159, 168, 176, 185, 194, 202, 211, 220, 228, 237, 245, 254, 263, 271, 280}, 83};
// clang-format on

bool cellempty(const runresult& s, int ground, int x, int y) {
  for (int r = y; r < y + 8 && r < s.height; ++r)
    for (int c = x; c < x + 32; ++c)
      if (s.at(c, r) != ground) return false;
  return true;
}

TEST(DataTable, EmptyAtStart) {
  for (const auto& [p, c] : {std::pair{&VGA, &vgacells}, std::pair{&HERC, &herccells}}) {
    const runresult& s = startscreen(*p);
    for (int k = 1; k <= 20; ++k) {
      EXPECT_TRUE(cellempty(s, p->ground, c->tcol, c->rows[k - 1] - 2)) << p->name << " t row " << k;
      EXPECT_TRUE(cellempty(s, p->ground, c->ycol, c->rows[k - 1] - 2)) << p->name << " y row " << k;
    }
  }
}

TEST(DataTable, ShowsASeriesGivenOnTheCommandLine) {
  const std::string path = seriesfile();
  for (const auto& [p, c] : {std::pair{&VGA, &vgacells}, std::pair{&HERC, &herccells}}) {
    const runresult s = runkeys(p->name, "", {"--series", path});
    ASSERT_EQ(s.npoints, 3);
    const char* tvals[3] = {"10.0", " 0.5", " 3.0"};
    const char* yvals[3] = {" 2.5", " 7.0", " 0.0"};
    std::vector<textitem> items;
    for (int k = 0; k < 3; ++k) {
      items.push_back({tvals[k], c->tcol, c->rows[k] - 2, L, T, 10, 10, textmode::plain});
      items.push_back({yvals[k], c->ycol, c->rows[k] - 2, L, T, 10, 10, textmode::plain});
    }
    // The count in green highlights where the start drew light blue ones.
    items.push_back({" 3", c->count, c->countband, L, VC, 7, 10, textmode::label});
    checktexts(*p, s, items);
    if (p->colour) {
      for (int y = c->countband - 5; y <= c->countband + 4; ++y)
        for (int x = c->count; x < c->count + 32; ++x)
          EXPECT_NE(s.at(x, y), 9) << "light blue left of the old count at " << x << "," << y;
    }
    for (int k = 4; k <= 20; ++k) {
      EXPECT_TRUE(cellempty(s, p->ground, c->tcol, c->rows[k - 1] - 2)) << p->name << " t row " << k;
      EXPECT_TRUE(cellempty(s, p->ground, c->ycol, c->rows[k - 1] - 2)) << p->name << " y row " << k;
    }
  }
}

// In-process: a lower count blanks the rows beyond it, whose values stay in
// the store and come back when the count is raised again.
TEST(DataTable, LoweringTheCountBlanksTheRowsBeyond) {
  startprofile(adapterkind::vga);
  std::fill(screen.pixels.begin(), screen.pixels.end(), uint8_t{7});
  drawpanels();
  const float t[5] = {1, 2, 3, 4, 5}, y[5] = {9, 8, 7, 6, 5.5f};
  std::copy(t, t + 5, tval);
  std::copy(y, y + 5, yval);
  auto inked = [](int x, int row) {
    long n = 0;
    for (int r = row; r < row + 8; ++r)
      for (int c = x; c < x + 32; ++c) n += screen.pixels[static_cast<size_t>(r) * screen.width + c] == 10;
    return n;
  };
  npoints = 5;
  showseries();
  const std::vector<uint8_t> five = screen.pixels;
  npoints = 2;
  showseries();
  for (int k = 1; k <= 5; ++k) {
    const int row = vgacells.rows[k - 1] - 2;
    if (k <= 2)
      EXPECT_GT(inked(vgacells.tcol, row), 0) << "row " << k;
    else {
      EXPECT_EQ(inked(vgacells.tcol, row), 0) << "row " << k;
      EXPECT_EQ(inked(vgacells.ycol, row), 0) << "row " << k;
    }
  }
  EXPECT_EQ(tval[4], 5.0f);
  EXPECT_EQ(yval[4], 5.5f);
  npoints = 5;
  showseries();
  EXPECT_EQ(screen.pixels, five);
  npoints = 0;
}

}  // namespace
