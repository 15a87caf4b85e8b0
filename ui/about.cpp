// The About box: a save-under popup in the middle of the screen with eight
// credit lines of this project and an Esc button; it waits for Esc alone.
#include "display/display.hpp"
#include "display/keys.hpp"
#include "display/texts.hpp"
#include "pc/graphics.hpp"
#include "pc/keyboard.hpp"
#include "ui/ui.hpp"

namespace {

// A line's y is a percentage of the screen height, not a scaled design
// position: the lines follow the real height while the margins follow yscale.
// Each text, the edition's (display/texts.hpp), fits the inner panel in the
// 8 x 8 font (33 characters at most); the institute and the laboratory are
// those of the title banner.
struct creditplace {
  int16_t percent;
  int16_t basecolor;
};
// clang-format off
const creditplace places[8] = {
  // y %  basecolor  role
  {30,    WHITE},   // institute
  {33,    WHITE},   // university
  {37,    WHITE},   // street address
  {40,    WHITE},   // postal code and city
  {45,    WHITE},   // department
  {51,    YELLOW},  // laboratory, in capitals
  {56,    WHITE},   // author credit
  {59,    WHITE},   // telephone
};
// clang-format on

}  // namespace

void aboutbox(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale) {
  const int16_t left = static_cast<int16_t>(width / 4), top = static_cast<int16_t>(height / 4);
  const int16_t right = static_cast<int16_t>(static_cast<int16_t>(3 * width) / 4);
  const int16_t bottom = static_cast<int16_t>(static_cast<int16_t>(3 * height) / 4);
  const int16_t cx = static_cast<int16_t>(width / 2);
  void* buffer = saveunder(left, top, right, bottom);
  if (buffer == nullptr) return;

  drawpanel(colorflag, left, right, top, bottom, colorflag, YELLOW, LIGHTBLUE);
  drawpanel(colorflag, scaledpos(left, xscale, 10), scaledpos(right, xscale, -10), scaledpos(top, yscale, 10),
            scaledpos(bottom, yscale, -10), colorflag, YELLOW, WHITE);
  drawpanel(colorflag, scaledpos(cx, xscale, -24), scaledpos(cx, xscale, 24), scaledpos(bottom, yscale, -42),
            scaledpos(bottom, yscale, -20), colorflag, LIGHTRED, CYAN);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  drawlabel(colorflag, cx, scaledpos(bottom, yscale, -31), 0, BLUE, WHITE, CENTER_TEXT, VCENTER_TEXT, texts->aboutesc);
  for (int k = 0; k < 8; ++k) {
    const int16_t y = static_cast<int16_t>(static_cast<int16_t>(places[k].percent * height) / 100);
    drawlabel(colorflag, cx, y, 0, places[k].basecolor, BLUE, CENTER_TEXT, VCENTER_TEXT, texts->credits[k]);
  }

  // Characters, not key words: an extended key is 0 and then its scan code,
  // each compared on its own.
  while (getch() != KEY_ESC) {
  }
  restoreunder(left, top, buffer);
}
