// The Edit menu, the popup on the road of the main task: S opens the series
// menu over it, O runs the fits of degrees 1 to 5 and draws them, C clears the
// chart, Esc closes it. Its save buffer is the shared savebuf.
//
// C and O take the popup off the screen, draw, and save the area again, so
// that Esc later restores the new chart and results, not the old screen.
#include <algorithm>

#include "app/app.hpp"
#include "approx/approx.hpp"
#include "platform/graphics.hpp"
#include "series/series.hpp"
#include "ui/ui.hpp"

// clang-format off
// The menu's boxes: offsets in design pixels from the popup's edges (x from
// L and R, or from cx for the button; y from B), topcolor and fillcolor.
struct menubox { float left, right, top, bottom; int16_t topcolor, fillcolor; };
static const menubox items[4] = {
  //  left    right   top     bottom   top  fill
  {   10,     -10,    -120,   -100,    12,  3 },   // "Seria pomiarowa", from L and R
  {   10,     -10,    -90,    -70,     12,  3 },   // "Obliczenia"
  {   10,     -10,    -60,    -40,     12,  3 },   // "Czyszczenie ekranu"
  {   -24,    24,     -30,    -10,     12,  3 },   // "Esc", from cx
};
// Label heights: from T for the title, from B for the others.
struct menulabel { float y; bool fromtop; const char* text; };
static const menulabel labels[5] = {
  { 11,   true,  "Edit" },
  { -110, false, "Seria pomiarowa" },
  { -80,  false, "Obliczenia" },
  { -50,  false, "Czyszczenie ekranu" },
  { -20,  false, "Esc" },
};
static const int16_t maxdegree = 5;
// clang-format on

// st is the top the saved area is taken from (saverect from st - 1): the
// frame's T, unless the first item box, placed up from B, reaches above it.
// That happens on the 350-line EGA screen only; there the saved area grows
// to take the box in, so that closing the popup leaves nothing behind.
struct rect {
  int16_t l, t, r, b, cx, st;
};
static rect menurect() {
  rect m;
  m.l = scaledpos(static_cast<int16_t>(width / 2), xscale, -10);
  m.t = static_cast<int16_t>((2 * height) / 3);
  m.r = scaledpos(static_cast<int16_t>((3 * width) / 4), xscale, 10);
  m.b = scaledpos(height, yscale, -10);
  m.cx = static_cast<int16_t>(5 * (width / 8));
  m.st = std::min(m.t, scaledpos(m.b, yscale, items[0].top));
  return m;
}

void draweditmenu() {
  const rect m = menurect();
  drawpanel(colordisplay, m.l, m.r, m.t, m.b, colordisplay, 2, 15);
  drawpanel(colordisplay, m.l, static_cast<int16_t>(m.r - 1), static_cast<int16_t>(m.t + 1),
            scaledpos(m.t, yscale, 20), colordisplay, 7, 1);
  for (int16_t n = 0; n < 4; n++) {
    const menubox& i = items[n];
    const bool button = n == 3;
    drawpanel(colordisplay, scaledpos(button ? m.cx : m.l, xscale, i.left),
              scaledpos(button ? m.cx : m.r, xscale, i.right), scaledpos(m.b, yscale, i.top),
              scaledpos(m.b, yscale, i.bottom), colordisplay, i.topcolor, i.fillcolor);
  }
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  for (const menulabel& l : labels)
    drawlabel(colordisplay, m.cx, scaledpos(l.fromtop ? m.t : m.b, yscale, l.y), 0, 1, 15, CENTER_TEXT,
              VCENTER_TEXT, l.text);
}

// Runs with the popup off the screen. The points are plotted again at the
// end so that they stand over the curves.
static void fittingrun() {
  plotpoints();
  buildpowers();
  clearresults();
  for (int16_t n = 1; n <= maxdegree; n++) {
    buildnormal(n);
    solvepolynomial(n, coef);
    showcoefficients(n);
    plotcurve(n);
  }
  plotpoints();
}

void editmenu() {
  const rect m = menurect();
  const int16_t savetop = static_cast<int16_t>(m.st - 1), saveright = static_cast<int16_t>(m.r + 1);
  savebuf = saveunder(m.l, m.st, m.r, m.b);
  if (savebuf == nullptr) return;
  draweditmenu();
  for (;;) {
    const int16_t key = readkey();
    switch (key) {
      case 0x1B:
        restoreunder(m.l, m.st, savebuf);
        savebuf = nullptr;
        return;
      case 'S':
      case 's': seriesmenu(); break;  // restores what it covered; no redraw here
      case 'C':
      case 'c':
        putimage(m.l, savetop, savebuf, COPY_PUT);
        drawgrid();
        getimage(m.l, savetop, saveright, m.b, savebuf);
        draweditmenu();
        break;
      case 'O':
      case 'o':
        if (npoints == 0) break;
        putimage(m.l, savetop, savebuf, COPY_PUT);
        fittingrun();
        getimage(m.l, savetop, saveright, m.b, savebuf);
        draweditmenu();
        break;
      default: break;  // ignored, without a beep
    }
  }
}
