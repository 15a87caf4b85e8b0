// The title banner, which also lays the full-screen backdrop, and the menu bar
// of four picture buttons along the bottom edge. Both are drawn once at
// start-up; every position comes from the screen size and the scale factors.
#include "display/display.hpp"
#include "display/texts.hpp"
#include "pc/graphics.hpp"
#include "ui/ui.hpp"

// The laboratory's name over two Triplex lines, the institute's in the 8 x 8
// font, as the edition words them (display/texts.hpp). The longest Triplex
// line (the Polish second) inks some 245 pixels in colour and 236 on
// Hercules, the 8 x 8 line 256: centred on the credit column all three stay
// inside the banner box and clear of the title in every profile, in both
// editions.
void drawbanner(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale, const char* title) {
  const int16_t mx = scaled(xscale, 25), my = scaled(yscale, 25);
  const int16_t cx = scaled(xscale, 50), ty = scaled(yscale, 100);
  // The integer difference first, then the scaled offset.
  const int16_t bb = scaledpos(static_cast<int16_t>(ty - my), yscale, -10);
  const int16_t step = scaledpos(static_cast<int16_t>(bb / 4), yscale, 2);
  const int16_t cw = scaled(xscale, 130);
  const int16_t xr = static_cast<int16_t>(width - cx - cw);

  setbkcolor(0);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  drawpanel(colorflag, 1, static_cast<int16_t>(width - 2), 1, static_cast<int16_t>(height - 1),
            static_cast<int16_t>(7 * colorflag), 7, 7);
  // On the dark monochrome backdrop a line sets the menu bar apart; it takes
  // the colour the backdrop's outline left (7, lit).
  if (colorflag == 0) {
    const int16_t y = scaledpos(height, yscale, -43);
    line(2, y, width, y);
  }

  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  setcolor(1);
  rectangle(static_cast<int16_t>(cx - mx), scaled(yscale, 5), static_cast<int16_t>(width - cx + mx), bb);

  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  if (colorflag == 0) setusercharsize(9, 8, 29, 40);  // the monochrome profile's own scale
  drawlabel(colorflag, cx, static_cast<int16_t>(bb / 2), 0, 1, 15, LEFT_TEXT, VCENTER_TEXT, title);

  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
  if (colorflag == 0) setusercharsize(9, 16, 29, 80);
  drawlabel(colorflag, xr, step, 7, 1, 15, CENTER_TEXT, VCENTER_TEXT, texts->banner[0]);
  drawlabel(colorflag, xr, static_cast<int16_t>(2 * step), 7, 1, 15, CENTER_TEXT, VCENTER_TEXT, texts->banner[1]);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  drawlabel(colorflag, xr, static_cast<int16_t>(3 * step), 7, 1, 15, CENTER_TEXT, TOP_TEXT, texts->banner[2]);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  // The thick line style stays set; whatever draws next sets its own.
}

void drawmenubar(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale) {
  // The subtraction and the division by the single 8 both in extended
  // precision, one truncation at the end.
  const int16_t d =
      trunc16((static_cast<extended>(width) - static_cast<extended>(xscale) * static_cast<extended>(40.0f)) /
              static_cast<extended>(8.0f));
  const int16_t h = static_cast<int16_t>(width / 2);
  // clang-format off
  struct button { int16_t centre; const char* text; };
  const button buttons[4] = {
    {static_cast<int16_t>(h - 3 * d), texts->menubar[0]},  // About
    {static_cast<int16_t>(h - d),     texts->menubar[1]},  // Help
    {static_cast<int16_t>(h + d),     texts->menubar[2]},  // Edit
    {static_cast<int16_t>(h + 3 * d), texts->menubar[3]},  // Print
  };
  // clang-format on
  const int16_t top = scaledpos(height, yscale, -32), bottom = scaledpos(height, yscale, -10);
  for (const button& b : buttons)
    drawpanel(colorflag, scaledpos(b.centre, xscale, -24), scaledpos(b.centre, xscale, 24), top, bottom, colorflag, 12,
              3);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  const int16_t y = scaledpos(height, yscale, -21);
  for (const button& b : buttons) drawlabel(colorflag, b.centre, y, 7, 1, 15, CENTER_TEXT, VCENTER_TEXT, b.text);
}
