// The data and results panel right of the chart: drawpanels lays out both
// framed tables once (frames, rules, headers, row numbers, the five result
// blocks with their legend dashes), showseries rewrites the data table's
// point count and values after the series has changed.
#include <cstdio>
#include <string>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "display/texts.hpp"
#include "pc/graphics.hpp"
#include "series/series.hpp"
#include "ui/ui.hpp"

// The vertical centres of the bands above the rows.
static int16_t headerbandy() { return static_cast<int16_t>(charttop - marginy / 2 + 2); }
static int16_t columnbandy() { return static_cast<int16_t>(charttop + (3 * marginy) / 2 + 2); }

// The monochrome legend dash of block b: the on/off state starts on and flips
// at every multiple of b before pixel j is decided (block 0 stays solid), the
// pattern the curve of that degree repeats by pixel column.
static bool dashpixel(int16_t b, int16_t j) {
  bool on = true;
  if (b >= 1)
    for (int16_t i = 1; i <= j; i++)
      if (i % b == 0) on = !on;
  return on;
}

static void drawcount(int16_t topcolor) {
  char text[8];
  std::snprintf(text, sizeof text, " %d", npoints);
  drawlabel(colordisplay, colx(50), countbandy(), 0, 7, topcolor, LEFT_TEXT, VCENTER_TEXT, text);
}

void drawpanels() {
  const int16_t top = static_cast<int16_t>(charttop - marginy);
  const int16_t bottom = static_cast<int16_t>(chartbottom + marginy);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  setcolor(1);
  rectangle(colx(100), top, tableright, bottom);
  rectangle(colx(230), top, colx(110), bottom);
  line(colx(230), charttop, colx(110), charttop);
  const int16_t rules[4] = {charttop, static_cast<int16_t>(charttop + marginy),
                            static_cast<int16_t>(charttop + 2 * marginy), chartbottom};
  for (int16_t y : rules) line(colx(100), y, tableright, y);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  line(colx(80), static_cast<int16_t>(charttop + marginy), colx(80), chartbottom);
  line(colx(40), static_cast<int16_t>(charttop + marginy), colx(40), chartbottom);

  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  // clang-format off
  struct label { float c; int16_t y, base, top, hjust; const char* text; };
  const label labels[6] = {
    {50,  headerbandy(), 1, 15, CENTER_TEXT, texts->datahead},
    {170, headerbandy(), 1, 15, CENTER_TEXT, texts->resultshead},
    {97,  columnbandy(), 7, 9,  LEFT_TEXT,   texts->columns[0]},
    {64,  columnbandy(), 7, 9,  LEFT_TEXT,   texts->columns[1]},
    {26,  columnbandy(), 7, 9,  LEFT_TEXT,   texts->columns[2]},
    {50,  countbandy(),  7, 9,  RIGHT_TEXT,  texts->counthead},
  };
  // clang-format on
  for (const label& l : labels)
    drawlabel(colordisplay, colx(l.c), l.y, 0, l.base, l.top, l.hjust, VCENTER_TEXT, l.text);
  drawcount(9);

  // Row numbers right-aligned against the first column rule.
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(9);
  for (int16_t k = 1; k <= 20; k++) {
    char text[4];
    int n = std::snprintf(text, sizeof text, "%d", k);
    outtextxy(static_cast<int16_t>(colx(80) - 8 * n), static_cast<int16_t>(rowy(k) - 2), text);
  }

  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  for (int16_t b = 0; b < 5; b++) {
    setcolor(1);
    // No separator above block 0: the rule at charttop closes it.
    if (b >= 1) {
      const int16_t y = scaledpos(static_cast<int16_t>(charttop + (resultrow[b] * tableheight) / 21), yscale, 4);
      line(colx(230), y, colx(110), y);
    }
    const int16_t headrow = rowy(static_cast<int16_t>(resultrow[b] - 3));
    const std::string heading = headingtext(static_cast<int16_t>(b + 1));
    drawlabel(colordisplay, colx(222), static_cast<int16_t>(headrow - 2), 0, 7, 9, LEFT_TEXT, TOP_TEXT,
              heading.c_str());
    drawlabel(colordisplay, colx(222), static_cast<int16_t>(rowy(static_cast<int16_t>(resultrow[b + 1] - 5)) - 2), 0, 7,
              9, LEFT_TEXT, TOP_TEXT, "Q=");
    // The dash sits in the blanks between the degree and "y(t)=", at the
    // height of the heading's fourth pixel row.
    const int16_t colour = colordisplay != 0 ? static_cast<int16_t>(11 + b) : int16_t{15};
    for (int16_t j = 1; j <= 23; j++)
      if (colordisplay != 0 || dashpixel(b, j))
        putpixel(static_cast<int16_t>(colx(222) + 32 + j), static_cast<int16_t>(headrow + 1), colour);
  }
}

void showseries() {
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  const int16_t backdrop = static_cast<int16_t>(colordisplay * 7);
  // The blank that leads the count and up to three digits.
  drawlabel(colordisplay, colx(50), countbandy(), 0, backdrop, backdrop, LEFT_TEXT, VCENTER_TEXT, blankcell);

  // Every row is blanked, whatever the count: lowering it clears the rows
  // beyond, while their values stay in the store.
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setcolor(backdrop);
  for (int16_t k = 1; k <= 20; k++) {
    outtextxy(colx(76), static_cast<int16_t>(rowy(k) - 2), blankcell);
    outtextxy(colx(36), static_cast<int16_t>(rowy(k) - 2), blankcell);
  }

  setcolor(10);
  for (int16_t k = 1; k <= npoints; k++) {
    char text[16];
    std::snprintf(text, sizeof text, "%4.1f", static_cast<double>(tval[k - 1]));
    outtextxy(colx(76), static_cast<int16_t>(rowy(k) - 2), text);
    std::snprintf(text, sizeof text, "%4.1f", static_cast<double>(yval[k - 1]));
    outtextxy(colx(36), static_cast<int16_t>(rowy(k) - 2), text);
  }
  drawcount(10);
}
