// The two drawing primitives and the save-under popup. Each primitive draws
// its shape twice, the second time one pixel right and up in another colour;
// a monochrome panel is not filled and a monochrome label is drawn once.
#include "pc/farheap.hpp"
#include "pc/graphics.hpp"
#include "ui/ui.hpp"

void* savebuf = nullptr;

void drawpanel(int16_t colorflag, int16_t left, int16_t right, int16_t top, int16_t bottom, int16_t basecolor,
               int16_t topcolor, int16_t fillcolor) {
  setcolor(basecolor);
  setfillstyle(SOLID_FILL, colorflag != 0 ? fillcolor : 0);
  const int16_t base[8] = {left, top, left, bottom, right, bottom, right, top};
  fillpoly(4, base);
  setcolor(topcolor);
  const int16_t l = static_cast<int16_t>(left + 1), r = static_cast<int16_t>(right + 1);
  const int16_t t = static_cast<int16_t>(top - 1), b = static_cast<int16_t>(bottom - 1);
  const int16_t shifted[8] = {l, t, l, b, r, b, r, t};
  fillpoly(4, shifted);
}

void drawlabel(int16_t colorflag, int16_t x, int16_t y, int16_t bkcolor, int16_t basecolor, int16_t topcolor,
               int16_t hjust, int16_t vjust, const char* text) {
  setbkcolor(colorflag != 0 ? bkcolor : 0);
  setcolor(basecolor);
  settextjustify(hjust, vjust);
  outtextxy(x, y, text);
  if (colorflag != 0) {
    setcolor(topcolor);
    outtextxy(static_cast<int16_t>(x + 1), static_cast<int16_t>(y - 1), text);
  }
}

// The save rectangle of a panel is the panel plus its copy shifted one pixel
// right and up: (left, top - 1) to (right + 1, bottom).
void* saveunder(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  const int16_t t = static_cast<int16_t>(top - 1), r = static_cast<int16_t>(right + 1);
  void* buffer = farmalloc(imagesize(left, t, r, bottom));
  if (buffer != nullptr) getimage(left, t, r, bottom, buffer);
  return buffer;
}

void restoreunder(int16_t left, int16_t top, void* buffer) {
  putimage(left, static_cast<int16_t>(top - 1), buffer, COPY_PUT);
  farfree(buffer);
}
