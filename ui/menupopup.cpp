// The layout the Edit menu and the series menu share: a frame, a title bar,
// three item boxes and an Esc button, placed from the popup's rectangle.
#include <algorithm>

#include "display/display.hpp"
#include "pc/graphics.hpp"
#include "ui/ui.hpp"

// clang-format off
// The boxes: offsets in design pixels from the popup's edges (x from L and
// R, or from cx for the button; y from B), topcolor and fillcolor.
struct menubox { float left, right, top, bottom; int16_t topcolor, fillcolor; };
static const menubox items[4] = {
  //  left    right   top     bottom   top  fill
  {   10,     -10,    -120,   -100,    12,  3 },   // first item, from L and R
  {   10,     -10,    -90,    -70,     12,  3 },   // second item
  {   10,     -10,    -60,    -40,     12,  3 },   // third item
  {   -24,    24,     -30,    -10,     12,  3 },   // "Esc", from cx
};
// Label heights: from T for the title, from B for the others.
struct menulabel { float y; bool fromtop; };
static const menulabel labels[5] = {
  { 11,   true  },   // title
  { -110, false },   // items
  { -80,  false },
  { -50,  false },
  { -20,  false },   // "Esc"
};
// clang-format on

// st, the top the saved area is taken from (saverect from st - 1), is the
// frame's T, unless the first item box, placed up from B, reaches above it.
// That happens on the 350-line EGA screen only; there the saved area grows
// to take the box in, so that closing the popup leaves nothing behind.
menurect placemenu(int16_t l, int16_t t, int16_t r, int16_t b, int16_t cx) {
  return menurect{l, t, r, b, cx, std::min(t, scaledpos(b, yscale, items[0].top))};
}

void drawmenu(const menurect& m, const char* const words[5]) {
  drawpanel(colordisplay, m.l, m.r, m.t, m.b, colordisplay, 2, 15);
  drawpanel(colordisplay, m.l, static_cast<int16_t>(m.r - 1), static_cast<int16_t>(m.t + 1), scaledpos(m.t, yscale, 20),
            colordisplay, 7, 1);
  for (int16_t n = 0; n < 4; n++) {
    const menubox& i = items[n];
    const bool button = n == 3;
    drawpanel(colordisplay, scaledpos(button ? m.cx : m.l, xscale, i.left),
              scaledpos(button ? m.cx : m.r, xscale, i.right), scaledpos(m.b, yscale, i.top),
              scaledpos(m.b, yscale, i.bottom), colordisplay, i.topcolor, i.fillcolor);
  }
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  for (int16_t n = 0; n < 5; n++)
    drawlabel(colordisplay, m.cx, scaledpos(labels[n].fromtop ? m.t : m.b, yscale, labels[n].y), 0, 1, 15, CENTER_TEXT,
              VCENTER_TEXT, words[n]);
}
