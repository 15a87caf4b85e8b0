// The display profile and the screen layout, fixed once at start-up, and the
// mapping from chart values to pixels.
#include "display/display.hpp"
#include "pc/graphics.hpp"

// clang-format off
int16_t colordisplay = 1;
double  xscale       = 1.0;
double  yscale       = 1.0;

int16_t width, height;
int16_t chartright, chartbottom, chartleft, charttop;
int16_t marginx, marginy;
int16_t tableright, tableheight;
// clang-format on

void initgraphics(int16_t& colordisplay, double& xscale, double& yscale) {
  registerfarbgidriver(&egavgadriver);
  registerfarbgidriver(&hercdriver);
  registerfarbgifont(&triplexfont);
  registerfarbgifont(&smallfont);
  int16_t driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  if (driver == HERCMONO) {
    colordisplay = 0;
    xscale = 1.125;  // 720 / 640
    yscale = 0.725;  // 348 / 480, the nearest double lies just below
  }
}

// The products are formed in extended precision: yscale x 400 is
// 289.99999999999999... there and truncates to 289, where a double product
// would round to 290.
void computelayout() {
  width = static_cast<int16_t>(getmaxx() + 1);
  height = static_cast<int16_t>(getmaxy() + 1);
  marginx = scaled(xscale, 25);
  marginy = scaled(yscale, 25);
  chartleft = scaled(xscale, 50);
  chartright = scaled(xscale, 350);
  charttop = scaled(yscale, 100);
  chartbottom = scaled(yscale, 400);
  tableright = static_cast<int16_t>(width - chartleft + marginx);
  tableheight = static_cast<int16_t>(chartbottom - charttop - 2 * marginy);
}

// One chart unit is 30 design pixels; evaluated left to right in extended
// precision with one truncation at the end.
void mappoint(int16_t x0, int16_t y0, double xs, double ys, int16_t& px, int16_t& py, double t, double y) {
  const extended unit = 30.0f;
  px = trunc16(static_cast<extended>(x0) + (static_cast<extended>(xs) * unit) * static_cast<extended>(t));
  py = trunc16(static_cast<extended>(y0) - (static_cast<extended>(ys) * unit) * static_cast<extended>(y));
}
