// The chart's plots, in-process on a cleared screen: which pixel columns a
// curve reaches, which samples the test on y keeps off, the Hercules dash
// patterns by column, and where the point discs sit.
#include <gtest/gtest.h>

#include "tests/harness.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"

namespace {

struct pixel {
  int x, y, colour;
};

std::vector<pixel> inked() {
  std::vector<pixel> v;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (int c = screen.pixels[static_cast<size_t>(y) * screen.width + x]) v.push_back({x, y, c});
  return v;
}

std::set<int> columns(const std::vector<pixel>& v) {
  std::set<int> s;
  for (const pixel& p : v) s.insert(p.x);
  return s;
}

std::set<int> range(int first, int last) {
  std::set<int> s;
  for (int x = first; x <= last; ++x) s.insert(x);
  return s;
}

// Plots the polynomial of degree n with coefficients c on a cleared screen.
std::vector<pixel> curve(adapterkind a, int16_t n, std::vector<float> c) {
  startprofile(a);
  std::fill(coef, coef + 6, 0.0f);
  std::copy(c.begin(), c.end(), coef);
  plotcurve(n);
  return inked();
}

void fitsample() {
  npoints = 11;
  std::copy(samplet, samplet + 11, tval);
  std::copy(sampley, sampley + 11, yval);
  buildpowers();
}

// The sample series' fits stay inside 0 < y < 9.95 over the whole chart, so
// each curve reaches every column its samples fall in: 51..349 in colour,
// 57..393 on Hercules, where the dash pattern leaves out every other run of
// n - 1 columns.
TEST(Chart, SampleFitsReachTheirColumns) {
  for (int16_t n = 1; n <= 5; ++n) {
    startprofile(adapterkind::vga);
    fitsample();
    buildnormal(n);
    solvepolynomial(n, coef);
    const std::vector<float> c(coef, coef + 6);
    std::vector<pixel> vga = curve(adapterkind::vga, n, c);
    EXPECT_EQ(columns(vga), range(51, 349)) << "degree " << n;
    for (const pixel& p : vga) {
      EXPECT_EQ(p.colour, n + 10) << "degree " << n;
      EXPECT_GT(p.y, 100) << "degree " << n;  // y < 9.95 lies below row 101.5
      EXPECT_LT(p.y, 400) << "degree " << n;  // y > 0 lies above row 400
    }
    std::set<int> drawn = columns(curve(adapterkind::herc, n, c)), want;
    for (int k = 1; k <= 337; ++k)
      if (n == 1 || (k / (n - 1)) % 2 == 0) want.insert(56 + k);
    EXPECT_EQ(drawn, want) << "degree " << n;
  }
  npoints = 0;
}

// The dash pattern of each degree by pixel column, k = 1 being the column of
// the first sample (57); the first columns as the legend shows them.
TEST(Chart, HerculesDashPatternsByColumn) {
  // clang-format off
  struct row { int16_t n; std::vector<int> first; };  // columns k <= 16 that are drawn
  const row rows[] = {
    {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    {2, {2, 4, 6, 8, 10, 12, 14, 16}},
    {3, {1, 4, 5, 8, 9, 12, 13, 16}},
    {4, {1, 2, 6, 7, 8, 12, 13, 14}},
    {5, {1, 2, 3, 8, 9, 10, 11, 16}},
  };
  // clang-format on
  for (const row& r : rows) {
    std::vector<float> c(static_cast<size_t>(r.n) + 1, 0.0f);
    c[0] = 5.0f;  // y = 5 in a polynomial of degree n: one row, every column
    std::vector<pixel> v = curve(adapterkind::herc, r.n, c);
    std::set<int> drawn;
    for (const pixel& p : v) {
      EXPECT_EQ(p.y, 180) << "degree " << r.n;  // trunc(289 - 21.7499... x 5)
      EXPECT_EQ(p.colour, 1);
      if (p.x - 56 <= 16) drawn.insert(p.x - 56);
    }
    EXPECT_EQ(drawn, std::set<int>(r.first.begin(), r.first.end())) << "degree " << r.n;
  }
}

// Only 0 < y < 9.95, strictly, is drawn; nothing joins the samples.
TEST(Chart, OnlySamplesStrictlyInsideAreDrawn) {
  struct row {
    const char* name;
    int16_t n;
    std::vector<float> c;
    int first, last;  // columns drawn in colour; first > last: none
  };
  // clang-format off
  const row rows[] = {
    {"y = 0 everywhere",            1, {0, 0},            1, 0},
    {"y = -1",                      1, {-1, 0},           1, 0},
    {"y = 10",                      1, {10, 0},           1, 0},
    {"y = 9.96",                    2, {9.96f, 0, 0},     1, 0},
    {"far off, 3e38 t^5",           5, {0, 0, 0, 0, 0, 3e38f}, 1, 0},
    {"y = 5",                       1, {5, 0},            51, 349},
    // crosses 9.95 at t = 4.975: the sample t = 4.97 (column 199) is the last
    {"y = 2t",                      1, {0, 2},            51, 199},
    // 1000 (t - 9.995): only the 996th sample, t just below 10, lies inside
    {"last sample only",            1, {-9995, 1000},     349, 349},
    // 55 - 1000 t: only the first sample, t = 0.05, lies inside
    {"first sample only",           1, {55, -1000},       51, 51},
  };
  // clang-format on
  for (const row& r : rows) {
    std::vector<pixel> v = curve(adapterkind::vga, r.n, r.c);
    std::set<int> want = r.first <= r.last ? range(r.first, r.last) : std::set<int>{};
    EXPECT_EQ(columns(v), want) << r.name;
    for (const pixel& p : v) {
      EXPECT_GE(p.y, 101) << r.name;
      EXPECT_LE(p.y, 399) << r.name;
    }
    if (r.first == r.last) {
      ASSERT_EQ(v.size(), 1u) << r.name;
      EXPECT_EQ(v[0].y, 250) << r.name;  // y just below or above 5
    }
  }
}

// Discs of radius 3: the ring in blue (lit), the inside in the backdrop
// colour, centred on the mapped point, the corners of the chart included.
TEST(Chart, PointsAreDiscsOnTheirPixels) {
  struct row {
    const char* name;
    adapterkind a;
    int ring, fill;
    int cx[3], cy[3];
  };
  // clang-format off
  const row rows[] = {
    {"vga",  adapterkind::vga,  1, 7, {50, 350, 125}, {400, 100, 180}},
    {"herc", adapterkind::herc, 1, 0, {56, 393, 140}, {289, 71, 130}},
  };
  // clang-format on
  for (const row& r : rows) {
    startprofile(r.a);
    std::fill(screen.pixels.begin(), screen.pixels.end(), uint8_t{0});
    npoints = 3;
    const float t[3] = {0, 10, 2.5f}, y[3] = {0, 10, 7.3f};
    std::copy(t, t + 3, tval);
    std::copy(y, y + 3, yval);
    plotpoints();
    for (int k = 0; k < 3; ++k) {
      auto at = [](int x, int yy) { return screen.pixels[static_cast<size_t>(yy) * screen.width + x]; };
      SCOPED_TRACE(std::string(r.name) + " point " + std::to_string(k));
      EXPECT_EQ(at(r.cx[k], r.cy[k]), r.fill);
      for (int d : {-3, 3}) {
        EXPECT_EQ(at(r.cx[k] + d, r.cy[k]), r.ring);
        EXPECT_EQ(at(r.cx[k], r.cy[k] + d), r.ring);
        EXPECT_EQ(at(r.cx[k] + d + (d > 0 ? 1 : -1), r.cy[k]), 0);  // nothing beyond radius 3
      }
    }
  }
  npoints = 0;
}

}  // namespace
