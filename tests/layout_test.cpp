// The layout every panel is placed by, in-process: the fields of each
// adapter's profile, and the mapping of chart values to pixels.
#include <gtest/gtest.h>

#include "display/display.hpp"
#include "pc/adapter.hpp"
#include "tests/harness.hpp"

namespace {

TEST(Layout, FieldsOfEachAdapter) {
  struct row {
    const char* name;
    adapterkind adapter;
    int16_t colour;
    double xs, ys;
    int16_t w, h, cr, cb, cl, ct, mx, my, tr, th;
  };
  // clang-format off
  const row rows[] = {
    // name   adapter             col  xscale  yscale  w    h    cr   cb   cl  ct   mx  my  tr   th
    {"vga",  adapterkind::vga,  1,   1.0,    1.0,    640, 480, 350, 400, 50, 100, 25, 25, 615, 250},
    {"ega",  adapterkind::ega,  1,   1.0,    1.0,    640, 350, 350, 400, 50, 100, 25, 25, 615, 250},
    {"herc", adapterkind::herc, 0,   1.125,  0.725,  720, 348, 393, 289, 56, 72,  28, 18, 692, 181},
  };
  // clang-format on
  for (const auto& r : rows) {
    startprofile(r.adapter);
    SCOPED_TRACE(r.name);
    EXPECT_EQ(colordisplay, r.colour);
    EXPECT_EQ(xscale, r.xs);
    EXPECT_EQ(yscale, r.ys);
    EXPECT_EQ(width, r.w);
    EXPECT_EQ(height, r.h);
    EXPECT_EQ(chartright, r.cr);
    EXPECT_EQ(chartbottom, r.cb);  // 289 on Hercules: the extended product truncates
    EXPECT_EQ(chartleft, r.cl);
    EXPECT_EQ(charttop, r.ct);
    EXPECT_EQ(marginx, r.mx);
    EXPECT_EQ(marginy, r.my);
    EXPECT_EQ(tableright, r.tr);
    EXPECT_EQ(tableheight, r.th);
  }
}

TEST(Layout, MappointTruncatesTowardZero) {
  struct row {
    adapterkind adapter;
    double t, y;
    int16_t px, py;
  };
  // clang-format off
  const row rows[] = {
    {adapterkind::vga,  0,    0,                            50,  400},
    {adapterkind::vga,  10,   10,                           350, 100},
    {adapterkind::vga,  1,    1,                            80,  370},
    {adapterkind::vga,  2.5,  static_cast<double>(7.3f),    125, 180},  // 400 - 219.0000057
    {adapterkind::herc, 0,    0,                            56,  289},
    {adapterkind::herc, 10,   10,                           393, 71},
    {adapterkind::herc, 5,    5,                            224, 180},
    {adapterkind::herc, 1,    1,                            89,  267},
  };
  // clang-format on
  for (const auto& r : rows) {
    startprofile(r.adapter);
    int16_t px = -1, py = -1;
    mappoint(chartleft, chartbottom, xscale, yscale, px, py, r.t, r.y);
    EXPECT_EQ(px, r.px) << "t=" << r.t << " y=" << r.y;
    EXPECT_EQ(py, r.py) << "t=" << r.t << " y=" << r.y;
  }
}

}  // namespace
