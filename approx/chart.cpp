// The chart left of the tables: the square 0..10 x 0..10 at 30 design pixels a
// unit. drawgrid paints its background, frame, grid and axis numbers (and so
// wipes every plot), plotpoints marks the measurement points, plotcurve draws
// one fitted polynomial as a row of sampled pixels.
#include <cstdio>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "pc/graphics.hpp"
#include "ui/ui.hpp"

// a + 30 i s in extended precision, truncated once: grid line i from the top
// (or the left) edge, and the axis numbers placed from it.
static int16_t gridpos(int16_t a, int16_t i, double s, int16_t offset) {
  return trunc16(static_cast<extended>(30.0f) * static_cast<extended>(i) * static_cast<extended>(s) +
                 static_cast<extended>(a) + static_cast<extended>(offset));
}

void drawgrid() {
  const int16_t g = static_cast<int16_t>(7 * colordisplay);
  drawpanel(colordisplay, static_cast<int16_t>(chartleft - 4), static_cast<int16_t>(chartright + 4),
            static_cast<int16_t>(charttop - 4), static_cast<int16_t>(chartbottom + 4), g, g, g);
  setcolor(1);
  setbkcolor(7);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  rectangle(static_cast<int16_t>(chartleft - marginx), static_cast<int16_t>(charttop - marginy),
            static_cast<int16_t>(chartright + marginx), static_cast<int16_t>(chartbottom + marginy));
  setcolor(9);
  // Normal width from here on: every popup is drawn with it.
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  for (int16_t i = 0; i <= 10; i++) {
    const int16_t y = gridpos(charttop, i, yscale, 0);
    line(chartleft, y, chartright, y);
  }
  for (int16_t i = 0; i <= 10; i++) {
    const int16_t x = gridpos(chartleft, i, xscale, 0);
    line(x, charttop, x, chartbottom);
  }
  // The default 8 x 8 font is in force whenever the grid is drawn: 4 L and
  // 8 L are half and whole widths of an L-character number.
  settextjustify(LEFT_TEXT, TOP_TEXT);
  for (int16_t i = 0; i <= 10; i++) {
    char s[4];
    const int16_t l = static_cast<int16_t>(std::snprintf(s, sizeof s, "%d", i));
    outtextxy(gridpos(chartleft, i, xscale, static_cast<int16_t>(-4 * l)), static_cast<int16_t>(chartbottom + 6), s);
    const int16_t y = trunc16(static_cast<extended>(chartbottom) -
                              static_cast<extended>(30.0f) * static_cast<extended>(i) * static_cast<extended>(yscale) -
                              static_cast<extended>(2));
    outtextxy(static_cast<int16_t>(chartleft - 4 - 8 * l), y, s);
  }
}

void plotpoints() {
  setcolor(1);
  setfillstyle(SOLID_FILL, static_cast<int16_t>(7 * colordisplay));
  for (int16_t k = 0; k < npoints; k++) {
    int16_t px = 0, py = 0;
    mappoint(chartleft, chartbottom, xscale, yscale, px, py, static_cast<double>(tval[k]),
             static_cast<double>(yval[k]));
    fillellipse(px, py, 3, 3);  // round in pixels, also on Hercules
  }
}

// 996 samples: t starts at 0.05 and grows by the double 0.01, whose rounding
// accumulates so that the 996th t is 9.9999999999998, still below 10. Only
// the test on y keeps samples off the screen; no line joins them. On
// Hercules every degree is lit and told apart by a dash pattern over the
// pixel columns the samples reach, the pattern of its legend dash.
void plotcurve(int16_t n) {
  const int16_t colour = colordisplay != 0 ? static_cast<int16_t>(n + 10) : int16_t{15};
  int16_t visible = 1, counter = 0, lastx = 0;
  for (double t = 0.05; t < 10; t = t + 0.01) {
    const double y = horner(coef, n, t);
    const bool inside = 0 < y && y < 9.95;
    // The column depends on t alone; the row is only needed, and only sure to
    // fit in 16 bits, for a sample that is drawn.
    int16_t px = 0, py = 0;
    mappoint(chartleft, chartbottom, xscale, yscale, px, py, t, inside ? y : 0.0);
    if (colordisplay == 0 && px != lastx) {
      lastx = px;
      counter = static_cast<int16_t>(counter + 1);
      if (counter == n - 1) {
        counter = 0;
        visible = static_cast<int16_t>(1 - visible);
      }
    }
    if (inside && visible == 1) putpixel(px, py, colour);
  }
}
