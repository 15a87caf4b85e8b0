// The Edit menu through the whole program: its panels, closing, the fitting
// run with its points, curves and results, clearing the chart, the keys it
// ignores and the memory its buffer needs. Each case runs a key script on
// the headless program and compares screens with each other, or checks the
// pixels and the series store it left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "display/texts.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"
#include "tests/harness.hpp"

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
  for (const edition& e : editions())
    for (const char* a : {"vga", "ega", "herc"}) {
      SCOPED_TRACE(std::string(e.name) + ", " + a);
      const runresult start = runkeys(a, "", e.options);
      const runresult edit = runkeys(a, "e", e.options);
      EXPECT_NE(differences(start, edit), 0);
      EXPECT_EQ(differences(start, runkeys(a, "e Esc", e.options)), 0);
      EXPECT_EQ(differences(edit, runkeys(a, "e s Esc", e.options)), 0);
      // Esc in the cell editor goes back to the series menu, the next closes it.
      const runresult cells = runkeys(a, "e s l 3 Tab Esc Esc", e.options);
      const runresult count = runkeys(a, "e s l 3 Enter Esc", e.options);
      EXPECT_EQ(differences(cells, count), 0);
      EXPECT_NE(differences(cells, runkeys(a, "e s l 3 Tab Esc", e.options)), 0);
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
      mappoint(static_cast<int16_t>(g->chartleft), static_cast<int16_t>(g->chartbottom), xs, ys, px, py, samplet[k],
               sampley[k]);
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
  for (const edition& e : editions())
    for (const screengeometry* g : {&vga, &herc}) {
      SCOPED_TRACE(std::string(e.name) + ", " + g->adapter);
      const runresult open = runkeys(g->adapter, "e s d Esc o", e.options);
      const runresult closed = runkeys(g->adapter, "e s d Esc o Esc", e.options);
      const runresult loaded = runkeys(g->adapter, "e s d Esc Esc", e.options);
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
      EXPECT_EQ(differences(closed, runkeys(g->adapter, "e s d Esc o Esc e Esc", e.options)), 0);
    }
}

TEST(EditMenu, RunWithoutPointsDoesNothing) {
  for (const edition& e : editions())
    for (const char* a : {"vga", "herc"}) {
      EXPECT_EQ(differences(runkeys(a, "e", e.options), runkeys(a, "e o O f F", e.options)), 0) << e.name << ", " << a;
      EXPECT_EQ(differences(runkeys(a, "", e.options), runkeys(a, "e o f Esc", e.options)), 0) << e.name << ", " << a;
    }
}

// A second run blanks the results and writes them again, and draws the same
// curves over the same ones: nothing changes.
TEST(EditMenu, SecondRunOnTheSameDataChangesNothing) {
  for (const edition& e : editions())
    for (const char* a : {"vga", "herc"})
      EXPECT_EQ(differences(runkeys(a, "e s d Esc o Esc", e.options), runkeys(a, "e s d Esc o O Esc", e.options)), 0)
          << e.name << ", " << a;
}

TEST(EditMenu, ClearEmptiesTheChartAndKeepsTheTables) {
  for (const edition& e : editions())
    for (const screengeometry* g : {&vga, &herc}) {
      SCOPED_TRACE(std::string(e.name) + ", " + g->adapter);
      const runresult cleared = runkeys(g->adapter, "e s d Esc o c Esc", e.options);
      const runresult fitted = runkeys(g->adapter, "e s d Esc o Esc", e.options);
      const runresult loaded = runkeys(g->adapter, "e s d Esc Esc", e.options);
      const int split = g->tableleft - 4;  // between the chart's frame and the tables
      const int bottom = cleared.height - 1;
      EXPECT_EQ(region(cleared, 0, 0, split, bottom), region(loaded, 0, 0, split, bottom));
      EXPECT_EQ(region(cleared, split + 1, 0, cleared.width - 1, bottom),
                region(fitted, split + 1, 0, cleared.width - 1, bottom));
      EXPECT_NE(region(cleared, 0, 0, split, bottom), region(fitted, 0, 0, split, bottom));
      // C saves the cleared screen again: closing and opening the menu once
      // more gives the screen C left.
      EXPECT_EQ(differences(runkeys(g->adapter, "e s d Esc o c", e.options),
                            runkeys(g->adapter, "e s d Esc o c Esc e", e.options)),
                0);
      EXPECT_EQ(cleared.npoints, 11);
    }
}

// The Polish edition ignores F, English's fit key, as any other.
TEST(EditMenu, OtherKeysDoNothing) {
  for (const edition& e : editions()) {
    SCOPED_TRACE(e.name);
    const std::string others = e.table == &polishtexts ? " f F y Y" : " y Y";
    const runresult edit = runkeys("vga", "e", e.options);
    const runresult keys = runkeys("vga", "e x E 1 Tab Enter Up Down F1 h a p Backspace Left" + others, e.options);
    EXPECT_EQ(differences(edit, keys), 0);
    EXPECT_EQ(keys.beeps, 0);
    EXPECT_FALSE(keys.keysleft);
    const runresult series = runkeys("vga", "e s", e.options);
    const runresult serieskeys =
        runkeys("vga", "e s x o f c s 1 Tab Enter Up Down Shift-Tab F1 Backspace y", e.options);
    EXPECT_EQ(differences(series, serieskeys), 0);
    EXPECT_EQ(serieskeys.beeps, 0);
    EXPECT_EQ(serieskeys.npoints, 0);
  }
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
  for (const edition& e : editions())
    for (const char* a : {"vga", "ega", "herc"}) {
      SCOPED_TRACE(e.name);
      const runresult typed = runkeys(a, "e s " + keys + " Esc o", e.options);
      const runresult loaded = runkeys(a, "e s d Esc o", e.options);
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

}  // namespace
