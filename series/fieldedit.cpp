// The one-line field editor of the graphics screen. It edits the caller's
// buffer at its end only, shows the text in light red with a '_' cursor behind
// it, and returns the key that ended editing; the first printable key replaces
// the whole initial text, and refused keys beep.
//
// The caller's buffer has room for the maximum length + 2 characters, every
// byte after the initial text's terminator zero: after every key it then holds
// the text, the cursor and a terminator.
#include <cstring>

#include "display/display.hpp"
#include "display/keys.hpp"
#include "pc/graphics.hpp"
#include "pc/speaker.hpp"
#include "series/series.hpp"

// clang-format off
static const int16_t fieldcolour = 12;    // LIGHTRED, in both profiles
static const int16_t cellwidth   = 8;     // the default font at size 1
static const char    cursor[]    = "_";
static const int16_t endkeys[6]  = {KEY_TAB, KEY_ENTER, KEY_ESC, KEY_SHIFTTAB, KEY_UP, KEY_DOWN};
// clang-format on

static bool endkey(int16_t key) {
  for (int16_t k : endkeys)
    if (key == k) return true;
  return false;
}

static void beep() {
  sound(1000);
  delay(10);
  nosound();
}

// The character at index n stands in the cell at x + 8n.
static int16_t cellx(int16_t x, int16_t n) { return static_cast<int16_t>(x + cellwidth * n); }

int16_t editfield(char* text, int16_t x, int16_t y, int16_t maxlength) {
  // Text is removed by drawing it again in the colour of the backdrop.
  const int16_t backdrop = static_cast<int16_t>(colordisplay * 7);
  int16_t i = static_cast<int16_t>(std::strlen(text));
  bool replace = true;
  std::strcat(text, cursor);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  setcolor(fieldcolour);
  outtextxy(x, y, text);

  for (;;) {
    const int16_t key = readkey();
    if (key == KEY_BACKSPACE) {
      // Backspace also ends the replace mode, with or without a character.
      replace = false;
      if (i > 0) {
        setcolor(backdrop);
        outtextxy(cellx(x, i), y, cursor);
        text[i] = 0;
        i--;
        outtextxy(cellx(x, i), y, text + i);
        setcolor(fieldcolour);
        outtextxy(cellx(x, i), y, cursor);
        text[i] = '_';
      }
    } else if (endkey(key)) {
      setcolor(backdrop);
      outtextxy(x, y, text);
      text[i] = 0;
      return key;
    } else if (key >= 32 && key <= 127 && (i < maxlength || replace)) {
      setcolor(backdrop);
      outtextxy(cellx(x, i), y, cursor);
      if (replace) {
        replace = false;
        text[i] = 0;
        outtextxy(x, y, text);
        std::memset(text, 0, static_cast<size_t>(i));
        i = 0;
      }
      text[i] = static_cast<char>(key);
      i++;
      text[i] = '_';
      setcolor(fieldcolour);
      outtextxy(x, y, text);
    } else {
      // Control codes, codes 128..255, extended keys, and a full field.
      beep();
    }
  }
}
