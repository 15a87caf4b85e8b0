// The help viewer: a window over the middle of the screen that reads the help
// file into one far block, turns every LF into a NUL so that each line is a
// string in place, and shows the lines a page at a time (PgDn, PgUp) until
// Esc. Lines starting with "*" are headings in the 8 x 8 font, the others are
// in the Small font.
//
// Limits: the block holds at most the first 65535 bytes of the file and the
// line table the starts of 200 lines, so at most 199 complete lines are
// shown; reading stops at the 199th line end, and a line cut by the byte
// limit has no line end and is not shown.
#include <cstring>

#include "display/display.hpp"
#include "display/keys.hpp"
#include "display/texts.hpp"
#include "pc/dosfile.hpp"
#include "pc/farheap.hpp"
#include "pc/graphics.hpp"
#include "ui/ui.hpp"

char* helptext = nullptr;
char* helplines[200];
int16_t helplast = -1;

namespace {

// clang-format off
constexpr int16_t  LF       = 0x0A;
constexpr int16_t  MAXLINES = 200;     // entries of helplines
constexpr uint16_t MAXTEXT  = 65535;   // bytes of helptext
constexpr int16_t  BUTTONHALF = 24;    // screen pixels in both profiles, not scaled
// clang-format on

// n x of div d, the product formed in 16 bits as the screen arithmetic is.
int16_t part(int16_t n, int16_t of, int16_t d) { return static_cast<int16_t>(static_cast<int16_t>(n * of) / d); }

// Draws one line of the page, cut where it would leave the text area: a line
// drawn whole past the window would land on the screen beneath, outside the
// saved area, and closing the window could not put that back. Lines that fit
// (every line of a proper help file) are drawn as they stand.
void drawhelpline(int16_t colorflag, int16_t x, int16_t y, char* line, int16_t arearight) {
  const int32_t room = arearight - x - 1;  // the shifted copy lies one pixel right
  size_t keep = std::strlen(line);
  // No glyph is narrower than a pixel, so a prefix of room characters is the
  // most that can fit; it also keeps textwidth within 16 bits.
  size_t hi = keep;
  if (room <= 0)
    hi = 0;
  else if (hi > static_cast<size_t>(room))
    hi = static_cast<size_t>(room);
  auto fits = [&](size_t n) {
    char c = line[n];
    line[n] = '\0';
    bool ok = textwidth(line) <= room;
    line[n] = c;
    return ok;
  };
  if (hi < keep || !fits(keep)) {
    size_t lo = 0;  // the longest prefix that fits lies in [lo, hi]
    while (lo < hi) {
      size_t mid = (lo + hi + 1) / 2;
      if (fits(mid))
        lo = mid;
      else
        hi = mid - 1;
    }
    keep = lo;
  }
  char saved = line[keep];
  line[keep] = '\0';
  drawlabel(colorflag, x, y, 0, WHITE, BLUE, LEFT_TEXT, TOP_TEXT, line);
  line[keep] = saved;
}

// Reads the text stream into helptext (size bytes at most) and records the
// line starts; sets helplast. A stream that cannot be opened leaves no line.
void loadhelp(const char* filename, uint16_t size) {
  helplines[0] = helptext;
  int16_t n = 1;
  dostext* in = dosopentext(filename);
  if (in != nullptr) {
    for (uint32_t i = 0; i < size; ++i) {
      int16_t c = dosgetc(in);
      if (c < 0) break;
      if (c != LF) {
        helptext[i] = static_cast<char>(c);
        continue;
      }
      helptext[i] = '\0';
      helplines[n] = helptext + i + 1;
      ++n;
      if (n == MAXLINES) break;  // no room for another line start
    }
    dosclose(in);
  }
  helplast = static_cast<int16_t>(n - 2);
}

}  // namespace

void helpwindow(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale, const char* filename,
                const char* title) {
  const int16_t left = static_cast<int16_t>(width / 4), top = static_cast<int16_t>(height / 6);
  const int16_t right = part(3, width, 4), bottom = part(5, height, 6);
  const int16_t cx = static_cast<int16_t>(width / 2);
  savebuf = saveunder(left, top, right, bottom);
  if (savebuf == nullptr) return;

  drawpanel(colorflag, left, right, top, bottom, colorflag, GREEN, WHITE);
  drawpanel(colorflag, left, static_cast<int16_t>(right - 1), static_cast<int16_t>(top + 1), scaledpos(top, yscale, 20),
            colorflag, LIGHTGRAY, BLUE);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  drawlabel(colorflag, cx, scaledpos(top, yscale, 11), 0, BLUE, WHITE, CENTER_TEXT, VCENTER_TEXT, title);
  const int16_t mid[3] = {part(11, width, 32), cx, part(21, width, 32)};
  for (int16_t m : mid)
    drawpanel(colorflag, static_cast<int16_t>(m - BUTTONHALF), static_cast<int16_t>(m + BUTTONHALF),
              scaledpos(bottom, yscale, -32), scaledpos(bottom, yscale, -10), colorflag, LIGHTRED, CYAN);
  for (int k = 0; k < 3; ++k)
    drawlabel(colorflag, mid[k], scaledpos(bottom, yscale, -21), 0, BLUE, WHITE, CENTER_TEXT, VCENTER_TEXT,
              texts->helpbuttons[k]);

  helpbrowse(colorflag, width, height, xscale, yscale, filename);

  restoreunder(left, top, savebuf);
  savebuf = nullptr;
}

// A file that cannot be opened shows an empty page, as a file without a
// complete line does, and the window waits for Esc; an empty file, or no
// memory for the text, closes the window again at once.
int16_t helpbrowse(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale,
                   const char* filename) {
  helplast = -1;
  const int32_t length = dosfilelength(filename);
  if (length == 0) return 0;
  if (length > 0) {
    const uint16_t size = length > MAXTEXT ? MAXTEXT : static_cast<uint16_t>(length);
    helptext = static_cast<char*>(farmalloc(size));
    if (helptext == nullptr) return 0;
    loadhelp(filename, size);
  }

  int16_t next = helppage(colorflag, width, height, xscale, yscale, 0, helplast);
  const int16_t firstpage = next;
  for (;;) {
    const int16_t k = readkey();
    if (k == KEY_ESC) break;
    if (k == KEY_PGDN && next <= helplast) {
      next = helppage(colorflag, width, height, xscale, yscale, next, helplast);
    } else if (k == KEY_PGUP && next > firstpage) {
      // Two first-page lengths back from next: one page when the page being
      // left was full.
      int16_t start = static_cast<int16_t>(next - 2 * firstpage);
      if (start < 0) start = 0;
      next = helppage(colorflag, width, height, xscale, yscale, start, helplast);
    }
  }
  if (helptext != nullptr) farfree(helptext);
  helptext = nullptr;
  return next;
}

int16_t helppage(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale, int16_t start,
                 int16_t last) {
  const int16_t left = static_cast<int16_t>(width / 4), top = static_cast<int16_t>(height / 6);
  const int16_t right = part(3, width, 4), bottom = part(5, height, 6);
  int16_t y = scaledpos(top, yscale, 25);
  const int16_t step =
      trunc16(static_cast<extended>(yscale) * static_cast<extended>(11.0f) + static_cast<extended>(0.5));
  const int16_t x = static_cast<int16_t>(left + (colorflag != 0 ? 4 : 24));
  // The page ends where the next line would start at or below this, compared
  // without truncation.
  const extended ylimit = static_cast<extended>(bottom) - static_cast<extended>(yscale) * static_cast<extended>(55.0f);

  const int16_t arearight = scaledpos(right, xscale, -2);
  const int16_t blank = static_cast<int16_t>(WHITE * colorflag);
  drawpanel(colorflag, scaledpos(left, xscale, 2), arearight, scaledpos(top, yscale, 22),
            scaledpos(bottom, yscale, -35), blank, blank, blank);
  settextstyle(SMALL_FONT, HORIZ_DIR, 4);
  int16_t i = start;
  while (i <= last) {
    char* line = helplines[i];
    if (line[0] == '*') {
      settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
      drawhelpline(colorflag, x, y, line + 1, arearight);
      settextstyle(SMALL_FONT, HORIZ_DIR, 4);
    } else {
      drawhelpline(colorflag, x, y, line, arearight);
    }
    ++i;
    if (i > last) break;
    y = static_cast<int16_t>(y + step);
    if (static_cast<extended>(y) >= ylimit) break;
  }
  return i;
}
