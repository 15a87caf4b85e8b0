// The series menu, a popup over the Edit menu, and what it opens: the count
// editor and the cell editor, which edit the data table in place, and the
// loading of the sample series.
//
// Only validated numbers reach the series store: the count stays within
// 1..20 and every value within 0..10. The texts are converted as decimal
// numbers only, so "nan", "inf" or hexadecimal forms never become values.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "display/keys.hpp"
#include "display/texts.hpp"
#include "pc/convert.hpp"
#include "pc/graphics.hpp"
#include "series/series.hpp"
#include "ui/ui.hpp"

// clang-format off
static const int16_t maxcount   = 20;
static const int16_t countchars = 2;       // characters of the count field
static const float   maxvalue   = 10;
static const int16_t maxchars   = 3;       // characters of a t or y value
// clang-format on

// The popup stands 20 design pixels right of and above the Edit menu.
static menurect menuplace() {
  return placemenu(scaledpos(static_cast<int16_t>(width / 2), xscale, 10),
                   scaledpos(static_cast<int16_t>((2 * height) / 3), yscale, -20),
                   scaledpos(static_cast<int16_t>((3 * width) / 4), xscale, 30), scaledpos(height, yscale, -30),
                   static_cast<int16_t>(5 * scaledpos(static_cast<int16_t>(width / 8), xscale, 4)));
}

void drawseriesmenu() { drawmenu(menuplace(), texts->seriesmenu); }

void seriesmenu() {
  const menurect m = menuplace();
  void* buffer = saveunder(m.l, m.st, m.r, m.b);
  if (buffer == nullptr) return;
  drawseriesmenu();
  for (;;) {
    const int16_t key = readkey();
    if (key == KEY_ESC) {
      restoreunder(m.l, m.st, buffer);
      return;
    }
    if (answers(texts->samplekeys, key)) {
      loadsample();
    } else if (answers(texts->countkeys, key)) {
      // Tab or Down after the count go on to the cells at once.
      const int16_t last = editcount();
      if (last == KEY_TAB || last == KEY_DOWN) editpoints();
    } else if (answers(texts->pointkeys, key)) {
      if (npoints != 0) editpoints();
    }
    // any other key is ignored, without a beep
  }
}

// Every ending key, Esc included, takes the typed text; an out-of-range count
// is offered again as the field's text. The count is kept apart until it is
// valid, so the series store never holds one outside 1..20.
int16_t editcount() {
  const int16_t x = static_cast<int16_t>(colx(50) + 8);  // behind the blank that leads the count
  const int16_t y = countbandy();
  const int16_t backdrop = static_cast<int16_t>(colordisplay * 7);
  int16_t count = npoints;
  int16_t key = 0;
  do {
    char buffer[10];
    std::memset(buffer, 0, sizeof buffer);
    std::snprintf(buffer, sizeof buffer, "%d", count);
    // Also leaves the justification left and vertically centred for the field.
    drawlabel(colordisplay, x, y, 0, backdrop, backdrop, LEFT_TEXT, VCENTER_TEXT, fullblocks(countchars));
    key = editfield(buffer, x, y, countchars);
    count = decimaltoint(buffer);
  } while (count < 1 || count > maxcount);
  npoints = count;
  showseries();
  return key;
}

// A decimal text as a single-precision value. A double beyond the float range
// becomes an infinity of its sign, as the narrowing store gives it, and is
// then refused like any value above 10.
static float tosingle(double d) {
  if (std::fabs(d) > static_cast<double>(FLT_MAX)) return d > 0 ? HUGE_VALF : -HUGE_VALF;
  return static_cast<float>(d);
}

void editpoints() {
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  const int16_t backdrop = static_cast<int16_t>(colordisplay * 7);
  int16_t r = 1;
  bool ycolumn = false;
  for (;;) {
    const int16_t y = static_cast<int16_t>(rowy(r) - 2);
    const int16_t x = ycolumn ? colx(36) : colx(76);
    float* cell = ycolumn ? &yval[r - 1] : &tval[r - 1];
    char buffer[10];
    std::memset(buffer, 0, sizeof buffer);
    // 10 is offered as two characters, every smaller value with one decimal.
    // A value just below 10 (9.96 from a series file) rounds to "10.0", one
    // character more than the field holds, whose cursor would stand outside
    // the cell: it is offered as 10, the value its shown text reads as.
    std::snprintf(buffer, sizeof buffer, *cell < 10 ? "%3.1f" : "%2.0f", static_cast<double>(*cell));
    if (std::strlen(buffer) > static_cast<size_t>(maxchars))
      std::snprintf(buffer, sizeof buffer, "%2.0f", static_cast<double>(*cell));

    int16_t key = 0;
    float f = 0;
    for (;;) {
      setcolor(backdrop);
      outtextxy(x, y, blankcell);
      key = editfield(buffer, x, y, maxchars);
      f = tosingle(decimaltodouble(buffer));
      setcolor(backdrop);
      outtextxy(x, y, blankcell);
      // A rejected text is offered again as typed.
      if (f >= 0 && f <= maxvalue) break;
    }

    setcolor(10);
    *cell = f == 0 ? 0.0f : f;  // a typed "-0" is stored as 0
    char shown[16];
    std::snprintf(shown, sizeof shown, "%4.1f", static_cast<double>(*cell));
    outtextxy(x, y, shown);

    // Tab and Enter run t, y along a row and on to the next row; Shift-Tab
    // runs back; Up and Down keep the column. All wrap at the rows' ends.
    const int16_t next = r == npoints ? int16_t{1} : static_cast<int16_t>(r + 1);
    const int16_t previous = r == 1 ? npoints : static_cast<int16_t>(r - 1);
    switch (key) {
      case KEY_TAB:
      case KEY_ENTER:
        if (ycolumn) r = next;
        ycolumn = !ycolumn;
        break;
      case KEY_SHIFTTAB:
        if (!ycolumn) r = previous;
        ycolumn = !ycolumn;
        break;
      case KEY_UP: r = previous; break;
      case KEY_DOWN: r = next; break;
      default: return;  // Esc: the cell it ended is stored like any other
    }
  }
}

void loadsample() {
  npoints = 11;
  for (int16_t k = 0; k < 20; k++) {
    tval[k] = 0;
    yval[k] = 0;
  }
  for (int16_t k = 0; k < 11; k++) {
    tval[k] = samplet[k];
    yval[k] = sampley[k];
  }
  showseries();
}
