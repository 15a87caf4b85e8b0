// The Edit menu, the popup on the road of the main task: S opens the series
// menu over it, O runs the fits of degrees 1 to 5 and draws them (F too in
// English), C clears the chart, Esc closes it; its words and keys are the
// edition's (display/texts.hpp). Its save buffer is the shared savebuf.
//
// C and O take the popup off the screen, draw, and save the area again, so
// that Esc later restores the new chart and results, not the old screen.
#include "app/app.hpp"
#include "approx/approx.hpp"
#include "display/display.hpp"
#include "display/keys.hpp"
#include "display/texts.hpp"
#include "pc/graphics.hpp"
#include "series/series.hpp"
#include "ui/ui.hpp"

static const int16_t maxdegree = 5;

static menurect menuplace() {
  return placemenu(scaledpos(static_cast<int16_t>(width / 2), xscale, -10), static_cast<int16_t>((2 * height) / 3),
                   scaledpos(static_cast<int16_t>((3 * width) / 4), xscale, 10), scaledpos(height, yscale, -10),
                   static_cast<int16_t>(5 * (width / 8)));
}

void draweditmenu() { drawmenu(menuplace(), texts->editmenu); }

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

// Takes the popup off the screen, lets draw change what lies beneath, then
// saves the new area into the same buffer and puts the popup back, so that
// Esc later restores what draw left.
static void redrawunder(const menurect& m, void (*draw)()) {
  const int16_t savetop = static_cast<int16_t>(m.st - 1), saveright = static_cast<int16_t>(m.r + 1);
  putimage(m.l, savetop, savebuf, COPY_PUT);
  draw();
  getimage(m.l, savetop, saveright, m.b, savebuf);
  draweditmenu();
}

void editmenu() {
  const menurect m = menuplace();
  savebuf = saveunder(m.l, m.st, m.r, m.b);
  if (savebuf == nullptr) return;
  draweditmenu();
  for (;;) {
    const int16_t key = readkey();
    if (key == KEY_ESC) {
      restoreunder(m.l, m.st, savebuf);
      savebuf = nullptr;
      return;
    }
    if (answers(texts->serieskeys, key)) {
      seriesmenu();  // restores what it covered; no redraw here
    } else if (answers(texts->clearkeys, key)) {
      redrawunder(m, drawgrid);
    } else if (answers(texts->fitkeys, key)) {
      if (npoints != 0) redrawunder(m, fittingrun);
    }
    // any other key is ignored, without a beep
  }
}
