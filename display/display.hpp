// The display profile and the screen layout every widget is placed by,
// fixed once at start-up, the truncations every scaled position goes
// through, the mapping from chart values to pixels, the grid of the
// right-hand tables, and the key reading of the loops that edit or page.
#pragma once
#include <cstdint>

#include "pc/extended.hpp"

// Display profile, written once by initgraphics.
extern int16_t colordisplay;  // 1 colour, 0 monochrome
extern double xscale;         // 1.0 colour, 1.125 (720/640) monochrome
extern double yscale;         // 1.0 colour, 0.725 (348/480) monochrome

// Layout, written once by computelayout.
extern int16_t width, height;
extern int16_t chartright, chartbottom, chartleft, charttop;
extern int16_t marginx, marginy;
extern int16_t tableright, tableheight;

// Truncates an extended-precision value toward zero into a 16-bit integer:
// the one conversion every scaled screen position goes through.
inline int16_t trunc16(extended v) { return static_cast<int16_t>(static_cast<long long>(v)); }
// trunc(s x c): the double scale times the single-precision design constant,
// formed in extended precision.
inline int16_t scaled(double s, float c) { return trunc16(static_cast<extended>(s) * static_cast<extended>(c)); }

// trunc(a + s x c): an integer position plus a scaled design offset, the sum
// in extended precision (a negative c subtracts, exactly).
inline int16_t scaledpos(int16_t a, double s, float c) {
  return trunc16(static_cast<extended>(a) + static_cast<extended>(s) * static_cast<extended>(c));
}

void initgraphics(int16_t& colordisplay, double& xscale, double& yscale);
void computelayout();
void mappoint(int16_t x0, int16_t y0, double xs, double ys, int16_t& px, int16_t& py, double t, double y);

// The grid of the right-hand tables: the data table, the point editor and
// the results table place their text by it.
extern const int16_t resultrow[6];
int16_t colx(float c);
int16_t rowy(int16_t k);
int16_t countbandy();  // vertical centre of the "k =" band, where the count stands
// Full blocks of the 8 x 8 font, painted in the backdrop colour to blank
// text: fullblocks(n) is a text of n of them, n from 1 to 13; blankcell is
// the four of a 32 x 8 cell, wide enough for a "%4.1f" value.
const char* fullblocks(int16_t n);
extern const char* const blankcell;

// Key value: the character when the key has one, else the whole key word
// (the values the loops compare are named in display/keys.hpp).
int16_t readkey();
