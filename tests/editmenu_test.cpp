// The main task through the whole program: the Edit menu and its fitting run,
// the series menu with its count and cell editors, and the series given on
// the command line. Each case runs a key script on the headless program and
// compares screens with each other, or checks the pixels and the series store
// it left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"
#include "series/series.hpp"
#include "tests/harness.hpp"
#include "ui/ui.hpp"

namespace {

// clang-format off
// Where things stand on the two screens (the colour profile and Hercules).
struct screengeometry {
  const char* adapter;
  int chartleft, chartright, charttop, chartbottom;
  int tableleft;      // left edge of the results table, colx(230)
  int qx;             // the Q texts
  int qy[5];          // their tops, degrees 1..5
  int menul, menut, menur, menub;  // the Edit menu's panel
};
const screengeometry vga  = {"vga",  50, 350, 100, 400, 385, 411, {137, 195, 255, 326, 398}, 310, 320, 490, 470};
const screengeometry herc = {"herc", 56, 393, 72,  289, 433, 460, {98, 140, 183, 235, 287},  348, 232, 551, 340};
// clang-format on

int lit(const screengeometry& g, int colour) { return std::string(g.adapter) == "herc" ? (colour != 0) : colour; }

long count(const runresult& s, int left, int top, int right, int bottom, int colour) {
  long n = 0;
  for (int y = top; y <= bottom; y++)
    for (int x = left; x <= right; x++) n += s.at(x, y) == colour;
  return n;
}

// The key script that types a series into the count and cell editors, and
// leaves the cell editor with Esc.
std::string typedseries(const std::vector<float>& t, const std::vector<float>& y) {
  std::string keys = "l";
  for (char c : std::to_string(t.size())) keys += std::string(" ") + c;
  keys += " Tab";
  for (size_t k = 0; k < t.size(); k++)
    for (float v : {t[k], y[k]}) {
      char text[16];
      std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
      EXPECT_LE(std::string(text).size(), 3u) << text;
      for (const char* c = text; *c; c++) keys += std::string(" ") + *c;
      keys += " Tab";
    }
  return keys + " Esc";
}

std::vector<float> sample(const float* v) { return std::vector<float>(v, v + 11); }

// ---------------------------------------------------------------------------
// The popups' panels.

TEST(EditMenu, PanelsWhereTheGeometryPutsThem) {
  struct box {
    int left, right, top, bottom, topcolour, fill;
  };
  struct row {
    const char* name;
    const char* adapter;
    const char* keys;
    box boxes[6];  // frame, title bar, three items, the Esc button
  };
  // clang-format off
  const row rows[] = {
    {"edit menu, colour",    "vga",  "e",   {{310, 490, 320, 470, 2, 15}, {310, 489, 321, 340, 7, 1},
                                             {320, 480, 350, 370, 12, 3}, {320, 480, 380, 400, 12, 3},
                                             {320, 480, 410, 430, 12, 3}, {376, 424, 440, 460, 12, 3}}},
    {"edit menu, Hercules",  "herc", "e",   {{348, 551, 232, 340, 2, 15}, {348, 550, 233, 246, 7, 1},
                                             {359, 539, 253, 267, 12, 3}, {359, 539, 274, 289, 12, 3},
                                             {359, 539, 296, 311, 12, 3}, {423, 477, 318, 332, 12, 3}}},
    {"series menu, colour",  "vga",  "e s", {{330, 510, 300, 450, 2, 15}, {330, 509, 301, 320, 7, 1},
                                             {340, 500, 330, 350, 12, 3}, {340, 500, 360, 380, 12, 3},
                                             {340, 500, 390, 410, 12, 3}, {396, 444, 420, 440, 12, 3}}},
    {"series menu, Hercules","herc", "e s", {{371, 573, 217, 326, 2, 15}, {371, 572, 218, 231, 7, 1},
                                             {382, 561, 239, 253, 12, 3}, {382, 561, 260, 275, 12, 3},
                                             {382, 561, 282, 297, 12, 3}, {443, 497, 304, 318, 12, 3}}},
  };
  // clang-format on
  for (const row& r : rows) {
    const runresult s = runkeys(r.adapter, r.keys);
    ASSERT_EQ(s.status, 0) << r.name;
    const bool colour = std::string(r.adapter) != "herc";
    for (const box& b : r.boxes) {
      SCOPED_TRACE(std::string(r.name) + " box at x " + std::to_string(b.left) + ", y " + std::to_string(b.top));
      // The top colour on the outline shifted one pixel right and up, the
      // base colour (colordisplay) on the left column and the bottom row.
      EXPECT_EQ(s.at(b.left + 1, b.top - 1), colour ? b.topcolour : 1);
      EXPECT_EQ(s.at(b.right + 1, b.bottom - 1), colour ? b.topcolour : 1);
      EXPECT_EQ(s.at(b.left, b.bottom), colour ? 1 : 0);
      EXPECT_EQ(s.at(b.left + 2, b.bottom - 2), colour ? b.fill : 0);
      if (colour) {
        EXPECT_NE(s.at(b.left + 1, b.top - 2), b.topcolour) << "the panel starts one row higher";
      }
    }
  }
}

TEST(EditMenu, ClosingRestoresTheScreen) {
  for (const char* a : {"vga", "ega", "herc"}) {
    const runresult start = runkeys(a, "");
    const runresult edit = runkeys(a, "e");
    EXPECT_NE(differences(start, edit), 0) << a;
    EXPECT_EQ(differences(start, runkeys(a, "e Esc")), 0) << a;
    EXPECT_EQ(differences(edit, runkeys(a, "e s Esc")), 0) << a;
    // Esc in the cell editor goes back to the series menu, the next closes it.
    const runresult cells = runkeys(a, "e s l 3 Tab Esc Esc");
    const runresult count = runkeys(a, "e s l 3 Enter Esc");
    EXPECT_EQ(differences(cells, count), 0) << a;
    EXPECT_NE(differences(cells, runkeys(a, "e s l 3 Tab Esc")), 0) << a;
  }
}

// ---------------------------------------------------------------------------
// The fitting run.

TEST(EditMenu, FitDrawsPointsCurvesAndResults) {
  for (const screengeometry* g : {&vga, &herc}) {
    SCOPED_TRACE(g->adapter);
    const runresult loaded = runkeys(g->adapter, "e s d Esc");
    const runresult fitted = runkeys(g->adapter, "e s d Esc o");
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    EXPECT_EQ(fitted.npoints, 11);
    EXPECT_FALSE(fitted.keysleft);

    // Every point: a circle in colour 1, its inside in the backdrop colour,
    // drawn after the curves, so no curve crosses it.
    for (int k = 0; k < 11; k++) {
      int16_t px = 0, py = 0;
      const double xs = g == &vga ? 1.0 : 1.125, ys = g == &vga ? 1.0 : 0.725;
      mappoint(static_cast<int16_t>(g->chartleft), static_cast<int16_t>(g->chartbottom), xs, ys, px, py,
               samplet[k], sampley[k]);
      SCOPED_TRACE("point " + std::to_string(k));
      EXPECT_EQ(fitted.at(px + 3, py), lit(*g, 1));
      EXPECT_EQ(fitted.at(px, py - 3), lit(*g, 1));
      EXPECT_EQ(fitted.at(px, py), lit(*g, 7 * (g == &vga)));
      EXPECT_EQ(fitted.at(px + 1, py - 1), lit(*g, 7 * (g == &vga)));
      if (g == &vga) {
        EXPECT_NE(loaded.at(px + 3, py), 1) << "no circle before the run";
      }
    }
    // The five curves in the colours 11 to 15 (all lit on Hercules), left of
    // the menu.
    const int right = g->menul - 1;
    if (g == &vga) {
      for (int colour = 11; colour <= 15; colour++) {
        EXPECT_EQ(count(loaded, g->chartleft, g->charttop, right, g->chartbottom, colour), 0) << colour;
        EXPECT_GT(count(fitted, g->chartleft, g->charttop, right, g->chartbottom, colour), 150) << colour;
      }
    } else {
      EXPECT_GT(count(fitted, g->chartleft, g->charttop, right, g->chartbottom, 1),
                count(loaded, g->chartleft, g->charttop, right, g->chartbottom, 1) + 300);
    }
    // Five result blocks: each Q value written after its "Q=" label; those
    // of degrees 4 and 5 lie under the menu and are seen once it closes.
    const runresult closed = runkeys(g->adapter, "e s d Esc o Esc");
    for (int d = 0; d < 5; d++) {
      const auto before = region(loaded, g->qx, g->qy[d] - 1, g->qx + 71, g->qy[d] + 7);
      const auto after = region(closed, g->qx, g->qy[d] - 1, g->qx + 71, g->qy[d] + 7);
      EXPECT_NE(before, after) << "Q of degree " << d + 1;
    }
  }
}

// Esc after the run puts back what the run drew under the menu: the screen is
// the fitted one wherever the menu did not stand, and under it stand the new
// results.
TEST(EditMenu, EscAfterTheRunRestoresTheNewScreen) {
  for (const screengeometry* g : {&vga, &herc}) {
    SCOPED_TRACE(g->adapter);
    const runresult open = runkeys(g->adapter, "e s d Esc o");
    const runresult closed = runkeys(g->adapter, "e s d Esc o Esc");
    const runresult loaded = runkeys(g->adapter, "e s d Esc Esc");
    const int l = g->menul, t = g->menut - 1, r = g->menur + 1, b = g->menub;
    for (int y = 0; y < open.height; y++)
      for (int x = 0; x < open.width; x++)
        if (x < l || x > r || y < t || y > b) {
          ASSERT_EQ(open.at(x, y), closed.at(x, y)) << x << "," << y;
        }
    // Under the menu: the results of degrees 4 and 5.
    for (int d = 3; d < 5; d++)
      EXPECT_NE(region(closed, g->qx, g->qy[d], g->qx + 71, g->qy[d] + 7),
                region(loaded, g->qx, g->qy[d], g->qx + 71, g->qy[d] + 7))
          << "Q of degree " << d + 1;
    // Opening the menu again and closing it changes nothing.
    EXPECT_EQ(differences(closed, runkeys(g->adapter, "e s d Esc o Esc e Esc")), 0);
  }
}

TEST(EditMenu, RunWithoutPointsDoesNothing) {
  for (const char* a : {"vga", "herc"}) {
    EXPECT_EQ(differences(runkeys(a, "e"), runkeys(a, "e o O")), 0) << a;
    EXPECT_EQ(differences(runkeys(a, ""), runkeys(a, "e o Esc")), 0) << a;
  }
}

// A second run blanks the results and writes them again, and draws the same
// curves over the same ones: nothing changes.
TEST(EditMenu, SecondRunOnTheSameDataChangesNothing) {
  for (const char* a : {"vga", "herc"})
    EXPECT_EQ(differences(runkeys(a, "e s d Esc o Esc"), runkeys(a, "e s d Esc o O Esc")), 0) << a;
}

TEST(EditMenu, ClearEmptiesTheChartAndKeepsTheTables) {
  for (const screengeometry* g : {&vga, &herc}) {
    SCOPED_TRACE(g->adapter);
    const runresult cleared = runkeys(g->adapter, "e s d Esc o c Esc");
    const runresult fitted = runkeys(g->adapter, "e s d Esc o Esc");
    const runresult loaded = runkeys(g->adapter, "e s d Esc Esc");
    const int split = g->tableleft - 4;  // between the chart's frame and the tables
    const int bottom = cleared.height - 1;
    EXPECT_EQ(region(cleared, 0, 0, split, bottom), region(loaded, 0, 0, split, bottom));
    EXPECT_EQ(region(cleared, split + 1, 0, cleared.width - 1, bottom),
              region(fitted, split + 1, 0, cleared.width - 1, bottom));
    EXPECT_NE(region(cleared, 0, 0, split, bottom), region(fitted, 0, 0, split, bottom));
    // C saves the cleared screen again: closing and opening the menu once
    // more gives the screen C left.
    EXPECT_EQ(differences(runkeys(g->adapter, "e s d Esc o c"), runkeys(g->adapter, "e s d Esc o c Esc e")), 0);
    EXPECT_EQ(cleared.npoints, 11);
  }
}

TEST(EditMenu, OtherKeysDoNothing) {
  const runresult edit = runkeys("vga", "e");
  const runresult keys = runkeys("vga", "e x E 1 Tab Enter Up Down F1 h a p Backspace Left");
  EXPECT_EQ(differences(edit, keys), 0);
  EXPECT_EQ(keys.beeps, 0);
  EXPECT_FALSE(keys.keysleft);
  const runresult series = runkeys("vga", "e s");
  const runresult serieskeys = runkeys("vga", "e s x o c s 1 Tab Enter Up Down Shift-Tab F1 Backspace");
  EXPECT_EQ(differences(series, serieskeys), 0);
  EXPECT_EQ(serieskeys.beeps, 0);
  EXPECT_EQ(serieskeys.npoints, 0);
}

// A popup whose save buffer cannot be had does not open.
TEST(EditMenu, NoMemoryForTheBufferKeepsThePopupShut) {
  startprofile(adapterkind::vga);
  const long editbytes = imagesize(310, 319, 491, 470), seriesbytes = imagesize(330, 299, 511, 450);

  const runresult none = runkeys("vga", "e s d o", {"--heap", std::to_string(editbytes - 1)});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(differences(none, runkeys("vga", "")), 0);
  EXPECT_EQ(none.npoints, 0);

  const runresult editonly = runkeys("vga", "e s d", {"--heap", std::to_string(editbytes + seriesbytes - 1)});
  EXPECT_EQ(differences(editonly, runkeys("vga", "e")), 0);
  EXPECT_EQ(editonly.npoints, 0);
  const runresult both = runkeys("vga", "e s d", {"--heap", std::to_string(editbytes + seriesbytes)});
  EXPECT_EQ(both.npoints, 11);
}

// Typing the sample series by hand and loading it give the same series, and
// the same screen after the fits.
TEST(EditMenu, TypedSeriesFitsLikeTheSample) {
  const std::string keys = typedseries(sample(samplet), sample(sampley));
  for (const char* a : {"vga", "ega", "herc"}) {
    const runresult typed = runkeys(a, "e s " + keys + " Esc o");
    const runresult loaded = runkeys(a, "e s d Esc o");
    ASSERT_EQ(typed.status, 0) << a;
    EXPECT_EQ(typed.npoints, 11) << a;
    for (int k = 0; k < 20; k++) {
      EXPECT_EQ(typed.tval[k], loaded.tval[k]) << a << " t" << k;
      EXPECT_EQ(typed.yval[k], loaded.yval[k]) << a << " y" << k;
    }
    EXPECT_EQ(differences(typed, loaded), 0) << a;
    EXPECT_FALSE(typed.keysleft) << a;
  }
}

// ---------------------------------------------------------------------------
// The count editor.

TEST(SeriesMenu, CountEntry) {
  struct row {
    const char* name;
    const char* keys;  // after "e s"
    int16_t npoints;
    float t1;  // the first t value, 7, 8 or 9 when the cell editor took a key
  };
  // clang-format off
  const row rows[] = {
    {"25 offered again, then 5 and Tab",   "l 2 5 Enter 5 Tab 7 Esc",        5,  7},
    {"the rejected 25 is the field text",  "l 2 5 Enter Backspace Enter",    2,  0},
    {"Enter on 0 keeps the field open",    "l Enter Esc Tab",                0,  0},
    {"...until a count is typed",          "l Enter Esc 4 Enter",            4,  0},
    {"Esc takes the text",                 "l 7 Esc 8",                      7,  0},
    {"Down opens the cells",               "l 4 Down 9 Esc",                 4,  9},
    {"Shift-Tab stays in the menu",        "l 4 Shift-Tab 9 Esc",            4,  0},
    {"Up stays in the menu",               "l 4 Up 9 Esc",                   4,  0},
    {"Enter stays in the menu",            "l 4 Enter 9 Esc",                4,  0},
    {"negative counts are refused",        "l - 3 Enter 3 Enter",            3,  0},
    {"21 is refused, 20 taken",            "l 2 1 Enter 2 0 Enter",          20, 0},
    {"a letter converts to 0",             "l x Enter 6 Enter",              6,  0},
    {"the digits before a letter count",   "l 6 x Enter",                    6,  0},
    {"the old count is offered",           "l 1 2 Enter l Backspace Enter",  1,  0},
    {"P with no points does nothing",      "p 8 Esc",                        0,  0},
  };
  // clang-format on
  for (const row& r : rows) {
    const runresult s = runkeys("vga", std::string("e s ") + r.keys);
    ASSERT_EQ(s.status, 0) << r.name;
    EXPECT_EQ(s.npoints, r.npoints) << r.name;
    EXPECT_EQ(s.tval[0], r.t1) << r.name;
    EXPECT_FALSE(s.keysleft) << r.name;
    EXPECT_EQ(s.beeps, 0) << r.name;
  }
}

// A count field that is still open shows the rejected text again: the screen
// after Enter is the screen before it.
TEST(SeriesMenu, RejectedCountIsShownAgain) {
  for (const char* a : {"vga", "herc"}) {
    EXPECT_EQ(differences(runkeys(a, "e s l 2 5"), runkeys(a, "e s l 2 5 Enter")), 0) << a;
    EXPECT_EQ(differences(runkeys(a, "e s l"), runkeys(a, "e s l Enter")), 0) << a;
  }
}

// ---------------------------------------------------------------------------
// The cell editor, on three rows of zeros.

TEST(SeriesMenu, CellMovesWrapAround) {
  struct row {
    const char* name;
    const char* keys;  // after the cell editor opened on row 1, column t
    int r;             // the row (1..3) and column that took the 5
    bool y;
  };
  // clang-format off
  const row rows[] = {
    {"starts on row 1, t",             "",                    1, false},
    {"Tab to y",                       "Tab",                 1, true},
    {"Enter to y",                     "Enter",               1, true},
    {"Tab Tab to the next row",        "Tab Tab",             2, false},
    {"Shift-Tab from t to the last y", "Shift-Tab",           3, true},
    {"Shift-Tab from y to t",          "Tab Shift-Tab",       1, false},
    {"Tab from the last y to row 1",   "Shift-Tab Tab",       1, false},
    {"Up from row 1 to the last row",  "Up",                  3, false},
    {"Down from the last row to 1",    "Up Down",             1, false},
    {"Down keeps the column",          "Tab Down",            2, true},
    {"Up keeps the column",            "Tab Down Down Up",    2, true},
    {"Enter runs on like Tab",         "Enter Enter Enter",   2, true},
  };
  // clang-format on
  for (const row& w : rows) {
    const runresult s = runkeys("vga", std::string("e s l 3 Tab ") + w.keys + " 5 Esc");
    ASSERT_EQ(s.status, 0) << w.name;
    for (int k = 0; k < 20; k++) {
      EXPECT_EQ(s.tval[k], k + 1 == w.r && !w.y ? 5.0f : 0.0f) << w.name << ": t" << k + 1;
      EXPECT_EQ(s.yval[k], k + 1 == w.r && w.y ? 5.0f : 0.0f) << w.name << ": y" << k + 1;
    }
    EXPECT_FALSE(s.keysleft) << w.name;
  }
}

TEST(SeriesMenu, CellValues) {
  struct row {
    const char* name;
    const char* keys;  // after the cell editor opened on row 1, column t
    float t1, y1;
  };
  // clang-format off
  const row rows[] = {
    {"10 is taken",                       "1 0 Esc",                                   10,    0},
    {"10 is offered as two characters",   "1 0 Tab Shift-Tab Backspace Esc",            1,     0},
    {"below 10 with one decimal",         "3 Tab Shift-Tab Backspace 5 Esc",            3.5f,  0},
    {"11 is offered again as typed",      "1 1 Enter Backspace Enter 4 Esc",            1,     4},
    {"11 is not stored",                  "4 Tab Shift-Tab 1 1 Enter",                  4,     0},
    {"-2 is not stored",                  "4 Tab Shift-Tab - 2 Esc",                    4,     0},
    {"100 is not stored",                 "4 Tab Shift-Tab 1 e 2 Enter",                4,     0},
    {"-0 is in range",                    "- 0 Esc",                                    0,     0},
    {".05 is stored as typed",            ". 0 5 Esc",                                  0.05f, 0},
    {"...and left as shown, 0.1",         ". 0 5 Tab Shift-Tab Esc",                    0.1f,  0},
    {"letters convert to 0",              "4 Tab Shift-Tab a b c Esc",                  0,     0},
    {"the number before a letter",        "7 x Esc",                                    7,     0},
    {"an exponent is decimal",            "1 e 1 Tab 2 e 0 Esc",                        10,    2},
    {"nan is not a number",               "n a n Esc",                                  0,     0},
    {"inf is not a number",               "i n f Esc",                                  0,     0},
    {"hexadecimal stops at x",            "0 x 8 Esc",                                  0,     0},
    {"Esc stores the cell",               "Tab 9 . 5 Esc",                              0,     9.5f},
  };
  // clang-format on
  for (const row& r : rows) {
    const runresult s = runkeys("vga", std::string("e s l 3 Tab ") + r.keys);
    ASSERT_EQ(s.status, 0) << r.name;
    EXPECT_EQ(s.tval[0], r.t1) << r.name;
    EXPECT_EQ(s.yval[0], r.y1) << r.name;
    EXPECT_EQ(s.npoints, 3) << r.name;
    EXPECT_FALSE(s.keysleft) << r.name;
  }
}

// What the table and the reopened field show, compared between scripts.
TEST(SeriesMenu, CellTexts) {
  struct row {
    const char* name;
    const char* a;
    const char* b;  // both after the cell editor opened on row 1, column t
  };
  // clang-format off
  const row rows[] = {
    {"11 reopens with its text",       "1 1",           "1 1 Enter"},
    {"-2 reopens with its text",       "- 2",           "- 2 Enter"},
    {"10 is reopened as 10",           "1 0",           "1 0 Enter Shift-Tab"},
    {".05 is shown as 0.1",            ". 0 5 Enter",   "0 . 1 Enter"},
  };
  // clang-format on
  for (const char* a : {"vga", "herc"})
    for (const row& r : rows)
      EXPECT_EQ(differences(runkeys(a, std::string("e s l 3 Tab ") + r.a),
                            runkeys(a, std::string("e s l 3 Tab ") + r.b)),
                0)
          << a << ": " << r.name;
  // 10 is shown as 10.0, as the data table shows a series given with 10.
  const std::string path = testing::TempDir() + "edit_ten.txt";
  {
    std::ofstream f(path);
    f << "10 0\n0 0\n0 0\n";
  }
  for (const char* a : {"vga", "herc"}) {
    const runresult typed = runkeys(a, "e s l 3 Tab 1 0 Esc Esc Esc");
    EXPECT_EQ(typed.tval[0], 10.0f);
    EXPECT_EQ(differences(typed, runprogram({"--adapter", a, "--series", path})), 0) << a;
    EXPECT_NE(differences(typed, runkeys(a, "e s l 3 Tab 1 Esc Esc Esc")), 0) << a;
  }
  std::remove(path.c_str());
}

// A typed "-0" is 0: stored without its sign and shown as " 0.0".
TEST(SeriesMenu, MinusZeroIsStoredAsZero) {
  for (const char* a : {"vga", "herc"}) {
    const runresult minus = runkeys(a, "e s l 3 Tab - 0 Esc");
    ASSERT_EQ(minus.status, 0) << a;
    EXPECT_FALSE(std::signbit(minus.tval[0])) << a;
    EXPECT_EQ(differences(minus, runkeys(a, "e s l 3 Tab 0 Esc")), 0) << a;
  }
}

// A value just below 10 from a series file shows as 10.0 and is offered as
// 10, the text that fits the field: editing it touches nothing outside its
// cell (the table's column line beside it stays), and it reads back as 10.
TEST(SeriesMenu, NearTenIsOfferedAsTen) {
  const std::string neartenfile = writefile("nearten.txt", "9.96 5\n"), tenfile = writefile("ten.txt", "10 5\n");
  for (const char* a : {"vga", "herc"})
    for (const char* keys : {"e s p", "e s p Esc", "e s p Tab Esc Esc"}) {
      const runresult neart = runprogram({"--adapter", a, "--series", neartenfile, "--keys", keys});
      const runresult ten = runprogram({"--adapter", a, "--series", tenfile, "--keys", keys});
      ASSERT_EQ(neart.status, 0) << neart.err;
      EXPECT_EQ(differences(neart, ten), 0) << a << ": " << keys;
      if (std::string(keys) != "e s p") {
        EXPECT_EQ(neart.tval[0], 10.0f) << a << ": " << keys;
      }
    }
  std::remove(neartenfile.c_str());
  std::remove(tenfile.c_str());
}

// D replaces everything: count 11, the rest of the store cleared.
TEST(SeriesMenu, SampleReplacesTheWholeSeries) {
  const runresult s = runkeys("vga", "e s l 2 0 Tab 5 Tab 6 Up 7 Esc d");
  ASSERT_EQ(s.status, 0);
  EXPECT_EQ(s.npoints, 11);
  for (int k = 0; k < 20; k++) {
    EXPECT_EQ(s.tval[k], k < 11 ? samplet[k] : 0.0f) << k;
    EXPECT_EQ(s.yval[k], k < 11 ? sampley[k] : 0.0f) << k;
  }
  EXPECT_EQ(differences(s, runkeys("vga", "e s d")), 0);
}

// Lowering the count blanks the rows beyond it; their values stay and come
// back when it is raised again.
TEST(SeriesMenu, CountKeepsTheStoredValues) {
  const runresult s = runkeys("vga", "e s d l 3 Enter");
  EXPECT_EQ(s.npoints, 3);
  EXPECT_EQ(s.tval[10], 10.0f);
  EXPECT_EQ(differences(runkeys("vga", "e s d l 3 Enter l 1 1 Enter"), runkeys("vga", "e s d")), 0);
}

// ---------------------------------------------------------------------------
// Large numbers in the results table: crowded t give a degree-5 Q of 10 or
// more (9 characters) and coefficients of millions.

const std::string crowdedfile = TRENDAL_SOURCE_DIR "/tests/data/crowded.txt";

// A later run blanks every character of the longer Q: its results table is
// that of a fresh run.
TEST(ResultsTable, NextRunLeavesNoDigitOfALongQ) {
  for (const screengeometry* g : {&vga, &herc}) {
    const runresult again =
        runprogram({"--adapter", g->adapter, "--series", crowdedfile, "--keys", "e o s d Esc o Esc"});
    const runresult fresh = runkeys(g->adapter, "e s d Esc o Esc");
    ASSERT_EQ(again.status, 0) << again.err;
    // from the results table's left edge over the data table, below the banner
    EXPECT_EQ(region(again, g->tableleft, g->charttop, again.width - 1, g->chartbottom),
              region(fresh, g->tableleft, g->charttop, fresh.width - 1, g->chartbottom))
        << g->adapter;
  }
}

// The degree-5 block shows the coefficients in the exponent form where the
// cut would lose integer digits: the screen equals one where the expected
// texts are drawn by hand over the blanked block.
TEST(ResultsTable, MillionsShowTheirExponent) {
  const runresult shown = runprogram({"--series", crowdedfile, "--keys", "e o Esc"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  startprofile(adapterkind::vga);
  screen.pixels = shown.pixels;
  for (int y = 359; y <= 405; y++)  // the three lines, then the Q value after "Q="
    for (int x = y < 397 ? 393 : 411; x <= 500; x++)
      screen.pixels[static_cast<size_t>(y) * screen.width + x] = LIGHTGRAY;
  settextstyle(SMALL_FONT, HORIZ_DIR, 4);
  const char* lines[3] = {"-6.81e7  +3.80e7t ", "-8.44e6t2+935681t3", "-51782.t4+1144.1t5"};
  for (int j = 0; j < 3; j++)
    drawlabel(1, 393, static_cast<int16_t>(360 + 12 * j), 0, LIGHTGRAY, LIGHTGREEN, LEFT_TEXT, TOP_TEXT, lines[j]);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  drawlabel(1, 411, 398, 0, LIGHTGRAY, LIGHTBLUE, LEFT_TEXT, TOP_TEXT, "39.493935");
  runresult drawn = shown;
  drawn.pixels = screen.pixels;
  EXPECT_EQ(differences(shown, drawn), 0);
}

// ---------------------------------------------------------------------------
// A series given on the command line is in the store and in the data table
// at start-up, as if it had been typed in.

TEST(CommandLine, SeriesFileIsShownAtStart) {
  const std::string path = testing::TempDir() + "edit_series.txt";
  {
    std::ofstream f(path);
    f << "# three points\n1.5 2\n3 4.5\n9.5, 10\n";
  }
  const std::vector<float> t = {1.5f, 3, 9.5f}, y = {2, 4.5f, 10};
  for (const char* a : {"vga", "herc"}) {
    const runresult given = runprogram({"--adapter", a, "--series", path});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(given.npoints, 3);
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(given.tval[k], t[k]);
      EXPECT_EQ(given.yval[k], y[k]);
    }
    const runresult typed = runkeys(a, "e s " + typedseries(t, y) + " Esc Esc");
    EXPECT_EQ(typed.npoints, 3);
    EXPECT_EQ(differences(given, typed), 0) << a;
    EXPECT_NE(differences(given, runkeys(a, "")), 0) << a;
    // and it fits like the typed one
    EXPECT_EQ(differences(runprogram({"--adapter", a, "--series", path, "--keys", "e o Esc"}),
                          runkeys(a, "e s " + typedseries(t, y) + " Esc o Esc")),
              0)
        << a;
  }
  std::remove(path.c_str());
}

}  // namespace
