// Start-up, the main menu loop and the quit confirmation, in the words and
// with the keys of the edition (display/texts.hpp).
#include "app/app.hpp"
#include "approx/approx.hpp"
#include "display/display.hpp"
#include "display/keys.hpp"
#include "display/texts.hpp"
#include "pc/graphics.hpp"
#include "pc/keyboard.hpp"
#include "print/print.hpp"
#include "series/series.hpp"
#include "ui/ui.hpp"

int trendalmain() {
  initgraphics(colordisplay, xscale, yscale);
  computelayout();
  drawbanner(colordisplay, width, height, xscale, yscale, texts->title);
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
    const int16_t k = readkey();
    if (k == KEY_ESC) {
      const int16_t r = confirmquit(colordisplay, width, height, xscale, yscale);
      if (r != 0) return r;
    } else if (answers(texts->editkeys, k)) {
      editmenu();
    } else if (answers(texts->aboutkeys, k)) {
      aboutbox(colordisplay, width, height, xscale, yscale);
    } else if (answers(texts->helpkeys, k) || k == KEY_ALTH || k == KEY_F1) {
      helpwindow(colordisplay, width, height, xscale, yscale, texts->helpfile, texts->helptitle);
    } else if (answers(texts->printkeys, k)) {
      printdialog(colordisplay, width, height, xscale, yscale);
    }
    // keys the menu does not know are ignored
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
  drawlabel(colorflag, static_cast<int16_t>(width / 2), scaledpos(t, yscale, 30), 0, 1, 15, 1, 1, texts->quitquestion);
  int16_t c1 = static_cast<int16_t>((15 * width) / 36), c2 = static_cast<int16_t>((21 * width) / 36);
  for (int16_t cx : {c1, c2})
    drawpanel(colorflag, scaledpos(cx, xscale, -24), scaledpos(cx, xscale, 24), scaledpos(b, yscale, -32),
              scaledpos(b, yscale, -10), colorflag, 15, 7);
  drawlabel(colorflag, c1, scaledpos(b, yscale, -21), 0, 1, 15, 1, 1, texts->yes);
  drawlabel(colorflag, c2, scaledpos(b, yscale, -21), 0, 1, 15, 1, 1, texts->no);
  int16_t result = -1;
  while (result < 0) {
    const int16_t c = getch();
    if (answers(texts->yeskeys, c)) result = 1;
    if (answers(texts->nokeys, c)) result = 0;
  }
  restoreunder(l, t, buffer);
  return result;
}
