// Start-up, the main menu loop and the quit confirmation.
#include "app/app.hpp"
#include "approx/approx.hpp"
#include "display/display.hpp"
#include "display/keys.hpp"
#include "pc/graphics.hpp"
#include "pc/keyboard.hpp"
#include "print/print.hpp"
#include "series/series.hpp"
#include "ui/ui.hpp"

int trendalmain() {
  initgraphics(colordisplay, xscale, yscale);
  computelayout();
  drawbanner(colordisplay, width, height, xscale, yscale, "TRENDAL");
  drawpanels();
  if (npoints > 0) showseries();  // a series given on the command line
  drawgrid();
  drawmenubar(colordisplay, width, height, xscale, yscale);
  mainloop();
  closegraph();
  return 0;
}

int16_t mainloop() {
  for (;;) {
    int16_t k = readkey();
    switch (k) {
      case KEY_ESC: {
        int16_t r = confirmquit(colordisplay, width, height, xscale, yscale);
        if (r != 0) return r;
        break;
      }
      case 'E':
      case 'e': editmenu(); break;
      case 'A':
      case 'a': aboutbox(colordisplay, width, height, xscale, yscale); break;
      case 'H':
      case 'h':
      case KEY_ALTH:
      case KEY_F1: helpwindow(colordisplay, width, height, xscale, yscale, "trendal.hlp", "TRENDAL - HELP"); break;
      case 'P':
      case 'p': printdialog(colordisplay, width, height, xscale, yscale); break;
      default: break;  // keys the menu does not know are ignored
    }
  }
}

// The dialog reads characters, not key words: an extended key arrives as 0,
// which is ignored, and then its scan code, which is looked up like any
// character (Shift-F1 is 0x54 "T", Alt-F7 0x6E "n").
int16_t confirmquit(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale) {
  int16_t l = static_cast<int16_t>(width / 3), t = static_cast<int16_t>((2 * height) / 5);
  int16_t r = static_cast<int16_t>((2 * width) / 3), b = static_cast<int16_t>((3 * height) / 5);
  void* buffer = saveunder(l, t, r, b);
  if (buffer == nullptr) return 1;
  drawpanel(colorflag, l, r, t, b, colorflag, 15, 12);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  drawlabel(colorflag, static_cast<int16_t>(width / 2), scaledpos(t, yscale, 30), 0, 1, 15, 1, 1, "KONIEC PRACY?");
  int16_t c1 = static_cast<int16_t>((15 * width) / 36), c2 = static_cast<int16_t>((21 * width) / 36);
  for (int16_t cx : {c1, c2})
    drawpanel(colorflag, scaledpos(cx, xscale, -24), scaledpos(cx, xscale, 24), scaledpos(b, yscale, -32),
              scaledpos(b, yscale, -10), colorflag, 15, 7);
  drawlabel(colorflag, c1, scaledpos(b, yscale, -21), 0, 1, 15, 1, 1, "Tak");
  drawlabel(colorflag, c2, scaledpos(b, yscale, -21), 0, 1, 15, 1, 1, "Nie");
  int16_t result = -1;
  while (result < 0) {
    int16_t c = getch();
    if (c == 'T' || c == 't') result = 1;
    if (c == 'N' || c == 'n') result = 0;
  }
  restoreunder(l, t, buffer);
  return result;
}
