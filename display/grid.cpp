// The row grid, column positions and block table of the right-hand tables,
// by which the data table, the point editor and the results table place text,
// and the full blocks those tables blank their text with.
#include "display/display.hpp"

const int16_t resultrow[6] = {0, 4, 9, 14, 20, 26};

// clang-format off
// The widest blank a table takes, a coefficient line's 13 cells; every
// shorter blank is the tail of this one.
static const char    fullblockrow[] = "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB";
static const int16_t maxblocks      = sizeof fullblockrow - 1;
// clang-format on

const char* fullblocks(int16_t n) { return fullblockrow + (maxblocks - n); }
const char* const blankcell = fullblockrow + (maxblocks - 4);

// tableright - xscale x c in extended precision, truncated once.
int16_t colx(float c) {
  return trunc16(static_cast<extended>(tableright) - static_cast<extended>(xscale) * static_cast<extended>(c));
}

// The 16-bit product truncates toward zero, also for the negative rows above
// the first data row that the result blocks use.
int16_t rowy(int16_t k) {
  return static_cast<int16_t>(charttop + 2 * marginy +
                              static_cast<int16_t>(static_cast<int16_t>(k * tableheight) / 21));
}

int16_t countbandy() { return static_cast<int16_t>(charttop + marginy / 2 + 2); }
