// The numerical core and the result texts: power table, normal equations,
// the exchange solver's pivot rules, term and Q texts, the sample listing,
// and the results table in-process and through the whole program.
#include <gtest/gtest.h>

#include "tests/harness.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "pc/adapter.hpp"
#include "pc/convert.hpp"
#include "pc/graphics.hpp"
#include "ui/ui.hpp"

namespace {

using points = std::vector<std::pair<float, float>>;

void setseries(const points& p) {
  for (int k = 0; k < 20; k++) tval[k] = yval[k] = 0.0f;
  npoints = static_cast<int16_t>(p.size());
  for (size_t k = 0; k < p.size(); k++) {
    tval[k] = p[k].first;
    yval[k] = p[k].second;
  }
}

void setsample() {
  points p;
  for (int k = 0; k < 11; k++) p.emplace_back(samplet[k], sampley[k]);
  setseries(p);
}

// Unknowns that sit in a row after the solve: one per exchange.
int exchanges() {
  int count = 0;
  for (int i = 1; i <= nunknowns; i++) count += rowlabel[i] <= nunknowns;
  return count;
}

TEST(PowerTable, RepeatedSingleProductsAndClearedTail) {
  setseries({{1.7f, 0}, {10, 0}, {0, 0}, {3, 0}});
  buildpowers();
  // 1.7 cubed by two single multiplications, not the correctly rounded cube.
  EXPECT_EQ(powers[0][3], 4.9130001f);
  EXPECT_NE(powers[0][3], static_cast<float>(std::pow(static_cast<double>(1.7f), 3)));
  const float ten[6] = {1, 10, 100, 1000, 10000, 100000};
  const float zero[6] = {1, 0, 0, 0, 0, 0};
  for (int j = 0; j < 6; j++) {
    EXPECT_EQ(powers[1][j], ten[j]) << "t = 10, power " << j;
    EXPECT_EQ(powers[2][j], zero[j]) << "t = 0, power " << j;
  }
  // Shrinking the count keeps the stored value but drops its powers row.
  npoints = 3;
  buildpowers();
  EXPECT_EQ(tval[3], 3.0f);
  for (int j = 0; j < 6; j++) EXPECT_EQ(powers[3][j], 0.0f) << "power " << j;
}

TEST(NormalEquations, SampleSeriesTableau) {
  setsample();
  buildpowers();
  buildnormal(1);
  const extended degree1[7][7] = {{0}, {47, 11, 55}, {323, 55, 385}};
  for (int i = 0; i < 7; i++)
    for (int j = 0; j < 7; j++) EXPECT_EQ(tableau[i][j], degree1[i][j]) << "degree 1 [" << i << "][" << j << "]";
  buildnormal(5);
  EXPECT_EQ(tableau[6][6], static_cast<extended>(14914341925.0));
  EXPECT_EQ(tableau[6][0], static_cast<extended>(1718063.0));
  EXPECT_EQ(tableau[3][4], tableau[4][3]);
  EXPECT_EQ(tableau[0][1], static_cast<extended>(0));
}

TEST(NormalEquations, PointAtZeroFeedsOnlyTheFirstEquation) {
  setseries({{0, 7}});
  buildpowers();
  buildnormal(3);
  for (int i = 0; i < 7; i++)
    for (int j = 0; j < 7; j++) {
      const extended want = (i == 1 && j == 1) ? 1 : (i == 1 && j == 0) ? 7 : 0;
      EXPECT_EQ(tableau[i][j], want) << "[" << i << "][" << j << "]";
    }
}

// A right-hand side in row 1, 1 as its coefficient of a0 and of a1 in row 2.
void boundarytableau(extended rhs) {
  for (auto& row : tableau)
    for (auto& x : row) x = 0;
  tableau[1][0] = rhs;
  tableau[1][1] = 1;
  tableau[2][2] = 1;
}

TEST(ExchangeSolver, PivotRulesAndSingularCases) {
  const extended atdouble = PIVOT_EPS;
  const extended extendedabove = std::nextafter(PIVOT_EPS, static_cast<extended>(1));
  const extended doubleabove = std::nextafter(1e-5, 1.0);
  // How a row fills the tableau: from a series through buildnormal, or
  // directly, with N = 2.
  enum fill { sample, series, rhs, nocolumn };
  struct row {
    const char* name;
    fill how;
    points series;  // for series
    extended rhs;   // for rhs: row 1's right-hand side
    int16_t degree;
    int exchanges;
    int16_t lastpivotrow;  // 0: no residual row with a usable right-hand side left
    std::vector<float> coefficients;
  };
  // clang-format off
  const row rows[] = {
    {"sample, degree 1",          sample,   {},                                       0, 1, 2, 0, {0.27272728f, 0.8f}},
    {"one point, degree 1",       series,   {{5, 3}},                                 0, 1, 1, 0, {3, 0}},
    {"one point, degree 5",       series,   {{5, 3}},                                 0, 5, 1, 0, {3, 0, 0, 0, 0, 0}},
    {"two points, degree 1",      series,   {{2, 1}, {4, 5}},                         0, 1, 2, 0, {-3, 2}},
    {"two points, degree 4",      series,   {{2, 1}, {4, 5}},                         0, 4, 2, 0, {-3, 2, 0, 0, 0}},
    {"parabola, degree 1",        series,   {{1, 1}, {2, 4}, {3, 9}},                 0, 1, 2, 0, {-3.3333333f, 4}},
    {"parabola, degree 2",        series,   {{1, 1}, {2, 4}, {3, 9}},                 0, 2, 3, 0, {0, 0, 1}},
    {"parabola, degree 5",        series,   {{1, 1}, {2, 4}, {3, 9}},                 0, 5, 3, 0, {0, 0, 1, 0, 0, 0}},
    {"constant y, degree 3",      series,   {{1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}, 0, 3, 1, 0, {4, 0, 0, 0}},
    {"all y zero, degree 5",      series,   {{1, 0}, {2, 0}, {3, 0}},                 0, 5, 0, 0, {0, 0, 0, 0, 0, 0}},
    {"rhs exactly PIVOT_EPS",     rhs,      {}, atdouble,                                1, 0, 0, {0, 0}},
    {"rhs one extended ulp above, PIVOT_EPS at double",
                                  rhs,      {}, extendedabove,                           1, 0, 0, {0, 0}},
    {"rhs one double ulp above",  rhs,      {}, doubleabove,                             1, 1, 0, {static_cast<float>(doubleabove), 0}},
    {"row without usable column", nocolumn, {}, 0,                                       1, 0, 1, {0, 0}},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    float c[6] = {99, 99, 99, 99, 99, 99};
    if (r.how == sample || r.how == series) {
      if (r.how == sample)
        setsample();
      else
        setseries(r.series);
      buildpowers();
      buildnormal(r.degree);
      solvepolynomial(r.degree, c);
    } else {
      if (r.how == rhs) {
        boundarytableau(r.rhs);
      } else {
        // Row 1 (1, 0.000001, 0.000001) is chosen for its right-hand side and
        // ends the elimination, though row 2 (1, 0, 1) would offer a pivot.
        boundarytableau(1);
        tableau[1][1] = tableau[1][2] = static_cast<extended>(1) / static_cast<extended>(1000000);
        tableau[2][0] = 1;
      }
      nunknowns = static_cast<int16_t>(r.degree + 1);
      exchangesolve();
      extractsolution(c);
    }
    EXPECT_EQ(exchanges(), r.exchanges);
    EXPECT_EQ(nexchanges, r.exchanges) << "the solver's own count";
    EXPECT_EQ(pivotrow, r.lastpivotrow);
    ASSERT_EQ(static_cast<int>(r.coefficients.size()), r.degree + 1);
    for (int j = 0; j < 6; j++) {
      if (j <= r.degree)
        EXPECT_EQ(c[j], r.coefficients[j]) << "a" << j;
      else
        EXPECT_EQ(c[j], 99.0f) << "a" << j << " above the degree is left alone";
    }
  }
}

TEST(ExchangeSolver, SampleExchangesAlongTheDiagonal) {
  setsample();
  buildpowers();
  for (int16_t n = 1; n <= 5; n++) {
    buildnormal(n);
    solvepolynomial(n, coef);
    for (int16_t i = 1; i <= n + 1; i++) EXPECT_EQ(rowlabel[i], i) << "degree " << n << " row " << i;
  }
  // A lower degree after degree 5 leaves the higher coefficients as they were.
  const float a5[3] = {coef[3], coef[4], coef[5]};
  buildnormal(2);
  solvepolynomial(2, coef);
  for (int j = 0; j < 3; j++) EXPECT_EQ(coef[3 + j], a5[j]) << "a" << 3 + j;
}

TEST(ResultTexts, TermFormatting) {
  struct row {
    float a;
    int16_t j;
    const char* text;
  };
  // clang-format off
  const row rows[] = {
    {0.5f,        0, "+0.5000  "},
    {-12.34567f,  1, "-12.345t "},  // "-12.3457" cut to 7 characters
    {1234.5f,     2, "+1234.5t2"},
    {-210518.72f, 3, "-210518t3"},
    {123456.7f,   4, "+123456t4"},  // the cut drops decimals only
    {-999999.99996f, 1, "-1.00e6t "},  // "-1000000.0000": an integer digit would go
    {-5855228.0f, 1, "-5.86e6t "},  // "%+6.4lf" cut would show "-585522"
    {2384342.0f,  2, "+2.38e6t2"},
    {9996000.0f,  3, "+1.00e7t3"},  // rounding moves to the next decade
    {3.4e38f,     4, "+3.4e38t4"},  // two exponent digits leave two mantissa digits
    {9999600000.0f, 5, "+1.0e10t5"},
    {-1.0e7f,     0, "-1.00e7  "},
    {0.0f,        5, "+0.0000t5"},
    {-0.00004f,   1, "-0.0000t "},
    {INFINITY,    2, "   +inft2"},  // an overflowed single keeps its 9 characters
    {-INFINITY,   3, "   -inft3"},
  };
  // clang-format on
  for (const row& r : rows) EXPECT_EQ(termtext(r.a, r.j), r.text) << "coefficient " << r.a;
}

TEST(ResultTexts, HeadingsAndLineCounts) {
  // The 13-character template with the degree digit in its first blank.
  EXPECT_EQ(headingtext(1), "n=1     y(t)=");
  EXPECT_EQ(headingtext(5), "n=5     y(t)=");
  const int16_t lines[5] = {1, 2, 2, 3, 3};
  for (int16_t n = 1; n <= 5; n++) EXPECT_EQ(coefficientlines(n), lines[n - 1]) << "degree " << n;
  EXPECT_EQ(qtext(0.0), "0.000000 ");
}

// Q takes at most 9 characters, so the 9 blocks of clearresults cover it.
TEST(ResultTexts, QTextWidth) {
  struct row {
    double q;
    const char* text;
  };
  // clang-format off
  const row rows[] = {
    {0.0,            "0.000000 "},
    {39.4939351,     "39.493935"},   // "%-9lf" is 9 characters
    {12345.6789,     "12345.678"},   // "12345.678900" cut: decimals only
    {123456789.25,   "123456789"},   // the integer part just fits
    {1234567890.0,   "1.23457e9"},   // it does not: exponent form
    {9999999999.9,   "1.0000e10"},   // rounding moves to the next decade
    {1.7e308,        "1.700e308"},
    {INFINITY,       "inf      "},
  };
  // clang-format on
  for (const row& r : rows) EXPECT_EQ(qtext(r.q), r.text) << "Q " << r.q;
}

// The results table's listing of the sample series, character for character.
TEST(ResultTexts, SampleListing) {
  struct block {
    std::vector<std::string> lines;
    const char* q;
  };
  // clang-format off
  const block blocks[5] = {
    {{"+0.2727  +0.8000t "},                                             "1.119327 "},
    {{"+1.2517  +0.1473t ", "+0.0653t2"},                                "0.959489 "},
    {{"+1.7902  -0.7082t ", "+0.2896t2-0.0150t3"},                       "0.891615 "},
    {{"+1.6014  -0.0526t ", "-0.0382t2+0.0375t3", "-0.0026t4"},          "0.877058 "},
    {{"+2.1591  -4.4243t ", "+3.5636t2-0.9772t3", "+0.1136t4-0.0046t5"}, "0.528335 "},
  };
  // clang-format on
  setsample();
  buildpowers();
  for (int16_t n = 1; n <= 5; n++) {
    buildnormal(n);
    solvepolynomial(n, coef);
    const block& b = blocks[n - 1];
    ASSERT_EQ(coefficientlines(n), static_cast<int16_t>(b.lines.size())) << "degree " << n;
    for (int16_t j = 0; j < coefficientlines(n); j++)
      EXPECT_EQ(coefficientline(coef, n, j), b.lines[j]) << "degree " << n << " line " << j;
    EXPECT_EQ(qtext(rmserror(coef, n)), b.q) << "degree " << n;
  }
}

TEST(ResultTexts, SinglePointHasNoError) {
  setseries({{5, 3}});
  buildpowers();
  buildnormal(2);
  solvepolynomial(2, coef);
  EXPECT_EQ(qtext(rmserror(coef, 2)), "0.000000 ");
}

void fillscreen(uint8_t colour) { std::fill(screen.pixels.begin(), screen.pixels.end(), colour); }

// The results table shows each block's texts at the positions of its grid:
// the screen after showcoefficients equals one where the expected texts are
// drawn by hand at the positions listed here, in the listing's colours.
TEST(ResultsTable, BlocksLandAtTheirPositions) {
  struct row {
    const char* name;
    adapterkind adapter;
    int16_t coefx, qx;
    int16_t liney[5][3];
    int16_t qy[5];
  };
  // clang-format off
  const row rows[] = {
    {"colour",   adapterkind::vga,  393, 411,
     {{123}, {169, 181}, {229, 241}, {288, 300, 312}, {360, 372, 384}}, {137, 195, 255, 326, 398}},
    {"Hercules", adapterkind::herc, 442, 460,
     {{87}, {121, 129}, {164, 172}, {207, 216, 224}, {259, 267, 276}},  {98, 140, 183, 235, 287}},
  };
  // clang-format on
  for (const row& r : rows) {
    startprofile(r.adapter);
    setsample();
    buildpowers();
    for (int16_t n = 1; n <= 5; n++) {
      SCOPED_TRACE(std::string(r.name) + ", degree " + std::to_string(n));
      buildnormal(n);
      solvepolynomial(n, coef);
      fillscreen(0);
      showcoefficients(n);
      const std::vector<uint8_t> shown = screen.pixels;
      EXPECT_EQ(gstate.font, DEFAULT_FONT);
      EXPECT_EQ(gstate.charsize, 1);
      EXPECT_EQ(gstate.hjust, LEFT_TEXT);
      EXPECT_EQ(gstate.vjust, TOP_TEXT);
      EXPECT_EQ(gstate.bkcolour, 0);

      fillscreen(0);
      settextstyle(SMALL_FONT, HORIZ_DIR, 4);
      for (int16_t j = 0; j < coefficientlines(n); j++)
        drawlabel(colordisplay, r.coefx, r.liney[n - 1][j], 0, LIGHTGRAY, LIGHTGREEN, LEFT_TEXT, TOP_TEXT,
                  coefficientline(coef, n, j).c_str());
      settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
      drawlabel(colordisplay, r.qx, r.qy[n - 1], 0, LIGHTGRAY, LIGHTBLUE, LEFT_TEXT, TOP_TEXT,
                qtext(rmserror(coef, n)).c_str());
      EXPECT_GT(std::count(shown.begin(), shown.end(), 0), 0);
      EXPECT_GT(std::count_if(shown.begin(), shown.end(), [](uint8_t c) { return c != 0; }), 100);
      EXPECT_TRUE(shown == screen.pixels) << "the screens differ";
    }
  }
}

// A run's blanking leaves the backdrop where any earlier run's texts stood,
// and touches nothing outside the results blocks.
TEST(ResultsTable, ClearingRemovesEveryText) {
  for (adapterkind a : {adapterkind::vga, adapterkind::herc}) {
    startprofile(a);
    SCOPED_TRACE(a == adapterkind::vga ? "colour" : "Hercules");
    const uint8_t backdrop = static_cast<uint8_t>(7 * colordisplay);
    fillscreen(backdrop);
    const std::vector<uint8_t> empty = screen.pixels;
    // Long lines: every coefficient at its widest "%+6.4lf" digits, and a Q
    // of 18.8888, a text of 9 characters (a fit of crowded t reaches it).
    for (float& c : coef) c = -8.8888f;
    npoints = 1;
    tval[0] = 0;
    yval[0] = 10;
    for (int16_t n = 1; n <= 5; n++) showcoefficients(n);
    EXPECT_FALSE(screen.pixels == empty);
    clearresults();
    long left = 0, firstrow = -1;
    for (size_t i = 0; i < empty.size(); i++)
      if (screen.pixels[i] != empty[i]) {
        if (left++ == 0) firstrow = static_cast<long>(i / static_cast<size_t>(screen.width));
      }
    EXPECT_EQ(left, 0) << "pixels not blanked, the first on row " << firstrow;
  }
}

// Large numbers in the results table through the whole program: crowded t
// give a degree-5 Q of 10 or more (9 characters) and coefficients of
// millions.
const std::string crowdedfile = TRENDAL_SOURCE_DIR "/tests/data/crowded.txt";

// The results table's left edge (colx(230)) and the rows of the chart.
struct tablegeometry {
  const char* adapter;
  int tableleft, charttop, chartbottom;
};
const tablegeometry tables[] = {{"vga", 385, 100, 400}, {"herc", 433, 72, 289}};

// A later run blanks every character of the longer Q: its results table is
// that of a fresh run.
TEST(ResultsTable, NextRunLeavesNoDigitOfALongQ) {
  for (const tablegeometry& g : tables) {
    const runresult again =
        runprogram({"--adapter", g.adapter, "--series", crowdedfile, "--keys", "e o s d Esc o Esc"});
    const runresult fresh = runkeys(g.adapter, "e s d Esc o Esc");
    ASSERT_EQ(again.status, 0) << again.err;
    // from the results table's left edge over the data table, below the banner
    EXPECT_EQ(region(again, g.tableleft, g.charttop, again.width - 1, g.chartbottom),
              region(fresh, g.tableleft, g.charttop, fresh.width - 1, g.chartbottom))
        << g.adapter;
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

TEST(DecimalConversion, AsFarAsADecimalNumberReaches) {
  struct row {
    const char* text;
    double value;
    int used;  // characters the number takes, leading white space included
  };
  // clang-format off
  const row rows[] = {
    {"2.5",      2.5,     3},
    {"  \t-7.25x", -7.25, 8},
    {"+.5",      0.5,     3},
    {"5.",       5.0,     2},
    {"1e3",      1000.0,  3},
    {"1E-2",     0.01,    4},
    {"1e",       1.0,     1},
    {"1e+",      1.0,     1},
    {"0x10",     0.0,     1},
    {"0x1p3",    0.0,     1},
    {"inf",      0.0,     0},
    {"-nan",     0.0,     0},
    {".",        0.0,     0},
    {"",         0.0,     0},
    {"- 1",      0.0,     0},
    {"0.1",      0.1,     3},
    {"1e400",    1.7976931348623157e308,  5},
    {"-1e99999999999999999999", -1.7976931348623157e308, 23},
    {"1e-400",   0.0,     6},
  };
  // clang-format on
  for (const row& r : rows) {
    const char* end = nullptr;
    const double v = decimaltodouble(r.text, &end);
    EXPECT_EQ(v, r.value) << '"' << r.text << '"';
    EXPECT_EQ(end - r.text, r.used) << '"' << r.text << '"';
    EXPECT_EQ(decimaltodouble(r.text), v) << '"' << r.text << '"';
  }
}

TEST(DecimalConversion, Integers) {
  struct row {
    const char* text;
    int16_t value;
  };
  // clang-format off
  const row rows[] = {
    {"12",      12},    {" +7",   7},   {"-3x",  -3},  {"x5",  0},  {"",  0},
    {"2.9",     2},     {"0x1A",  0},   {"32767", 32767},
    {"65537",   32767}, {"-99999999999", -32768},
  };
  // clang-format on
  for (const row& r : rows) EXPECT_EQ(decimaltoint(r.text), r.value) << '"' << r.text << '"';
}

}  // namespace
