// Text of the graphics adapter: the 8 x 8 bitmap font and the two stroked
// fonts (Triplex, Small), with style, justification and measurement.
//
// The glyph tables come from fontdata.cpp, which the build generates with
// tools/fontgen. Stroked glyphs are in Hershey units: capitals run from -12
// (top) to 9 (baseline), the box from -20. Every coordinate is scaled by a rational factor and
// rounded from the text's own origin, so the same text in the same style
// always covers the same pixels, wherever it is drawn.
#include <cstdint>
#include <cstdlib>

#include "pc/adapter.hpp"
#include "pc/graphics.hpp"

extern const uint8_t fontbitmap[256][8];
extern const int8_t strokebounds[2][95][2];
extern const int16_t strokestart[2][96];
extern const int8_t strokepoints[];

namespace {

constexpr int PENUP = -128;
constexpr int FIRSTCHAR = 32, LASTCHAR = 126;
// A stroked text's box reaches from a line above the capitals (-20) down to
// the baseline: top-justified text leaves two rows clear above its capitals
// at the Small font's size 4, as the PC's stroked fonts did, so the results
// table's eight-row blanking at y + 2 covers a line drawn at y.
constexpr int BOXTOP = -20, BASELINE = 9;

// Design scale of each stroked font at size 4, Hershey units to pixels.
// Triplex is drawn a little narrower than tall so that a credit line of some
// 22 characters at size 1 stays under 300 pixels; Small has capitals of six
// rows and, with its descenders, stays within eight.
// clang-format off
struct ratio { int64_t num, den; };
const ratio designx[2] = { {1, 1}, {1, 4} };  // Triplex, Small
const ratio designy[2] = { {8, 7}, {1, 4} };
// Sizes 1..10 relative to size 4.
const ratio sizeratio[11] = {
  {1, 1},
  {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3}, {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1},
};
// clang-format on

// Rounds u * r to the nearest integer, halves upward, for either sign of u.
int scaled(int64_t u, ratio r) {
  int64_t n = 2 * u * r.num + r.den, d = 2 * r.den;
  int64_t q = n / d;
  if (n % d != 0 && n < 0) --q;
  return static_cast<int>(q);
}

bool stroked() { return gstate.font == TRIPLEX_FONT || gstate.font == SMALL_FONT; }

// The size's ratio, or the user's one while setusercharsize is in force.
ratio scalex() {
  ratio f = gstate.usersize ? ratio{gstate.usermx, gstate.userdx} : sizeratio[gstate.charsize];
  return {designx[gstate.font - 1].num * f.num, designx[gstate.font - 1].den * f.den};
}

ratio scaley() {
  ratio f = gstate.usersize ? ratio{gstate.usermy, gstate.userdy} : sizeratio[gstate.charsize];
  return {designy[gstate.font - 1].num * f.num, designy[gstate.font - 1].den * f.den};
}

// Characters the stroked fonts lack take the place of a space.
int glyphindex(unsigned char c) { return c < FIRSTCHAR || c > LASTCHAR ? 0 : c - FIRSTCHAR; }

int glyphwidth(int g) {
  const int8_t* b = strokebounds[gstate.font - 1][g];
  return b[1] - b[0];
}

int textunits(const char* text) {
  int units = 0;
  for (const char* p = text; *p; ++p) units += glyphwidth(glyphindex(static_cast<unsigned char>(*p)));
  return units;
}

int boxwidth(const char* text) {
  if (stroked()) return scaled(textunits(text), scalex());
  int n = 0;
  while (text[n]) ++n;
  return 8 * gstate.charsize * n;
}

int boxheight() {
  if (stroked()) return scaled(BASELINE - BOXTOP, scaley()) + 1;
  return 8 * gstate.charsize;
}

// One-pixel stroke, whatever the line width.
void strokeline(int x0, int y0, int x1, int y1, int colour) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(x0, y0, colour);
    if (x0 == x1 && y0 == y1) return;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void drawbitmap(int left, int top, const char* text) {
  int n = gstate.charsize;
  for (int k = 0; text[k]; ++k) {
    const uint8_t* rows = fontbitmap[static_cast<unsigned char>(text[k])];
    for (int r = 0; r < 8; ++r)
      for (int b = 0; b < 8; ++b) {
        if (!(rows[r] & (0x80 >> b))) continue;
        int x = left + 8 * n * k + b * n, y = top + r * n;
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) plot(x + j, y + i, gstate.colour);
      }
  }
}

void drawstrokes(int left, int top, const char* text) {
  int f = gstate.font - 1;
  ratio sx = scalex(), sy = scaley();
  int pen = 0;  // advance so far, in font units
  for (const char* p = text; *p; ++p) {
    int g = glyphindex(static_cast<unsigned char>(*p));
    int origin = pen - strokebounds[f][g][0];
    bool down = false;
    int lastx = 0, lasty = 0;
    for (int v = strokestart[f][g]; v < strokestart[f][g + 1]; ++v) {
      int ux = strokepoints[2 * v], uy = strokepoints[2 * v + 1];
      if (ux == PENUP) {
        down = false;
        continue;
      }
      int x = left + scaled(origin + ux, sx), y = top + scaled(uy - BOXTOP, sy);
      // A lone point after a pen-up is drawn as a dot; the next point joins it.
      strokeline(down ? lastx : x, down ? lasty : y, x, y, gstate.colour);
      down = true;
      lastx = x;
      lasty = y;
    }
    pen += glyphwidth(g);
  }
}

}  // namespace

void settextstyle(int16_t font, int16_t direction, int16_t size) {
  gstate.font = font == TRIPLEX_FONT || font == SMALL_FONT ? font : int16_t{DEFAULT_FONT};
  gstate.direction = direction;
  gstate.charsize = size < 1 ? 1 : size > 10 ? 10 : size;
  gstate.usersize = false;
}

void setusercharsize(int16_t mx, int16_t dx, int16_t my, int16_t dy) {
  if (mx <= 0 || dx <= 0 || my <= 0 || dy <= 0) return;  // no sensible scale
  gstate.usersize = true;
  gstate.usermx = mx;
  gstate.userdx = dx;
  gstate.usermy = my;
  gstate.userdy = dy;
}

void settextjustify(int16_t horizontal, int16_t vertical) {
  if (horizontal < LEFT_TEXT || horizontal > RIGHT_TEXT || vertical < BOTTOM_TEXT || vertical > TOP_TEXT) return;
  gstate.hjust = horizontal;
  gstate.vjust = vertical;
}

void outtextxy(int16_t x, int16_t y, const char* text) {
  int w = boxwidth(text), h = boxheight();
  int left = gstate.hjust == CENTER_TEXT ? x - w / 2 : gstate.hjust == RIGHT_TEXT ? x - w : x;
  int top = gstate.vjust == VCENTER_TEXT ? y - h / 2 : gstate.vjust == BOTTOM_TEXT ? y - h + 1 : y;
  if (stroked())
    drawstrokes(left, top, text);
  else
    drawbitmap(left, top, text);
}

int16_t textwidth(const char* text) { return static_cast<int16_t>(boxwidth(text)); }

int16_t textheight(const char*) { return static_cast<int16_t>(boxheight()); }
