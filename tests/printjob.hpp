// What the tests of the hardcopy, the printer port and the printed page
// share: a screen of noise to print, a job printed into a byte vector, the
// tests' own reader of the ESC/P stream the hardcopy sends, and a front end
// whose window is closed while a job is being printed.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.hpp"

using bytes = std::vector<uint8_t>;

// Every pixel down to the bottom row gets a colour: about a third of them one
// that prints, the rest 0 or 7; the top `blankrows` rows, and everything
// outside the rectangle, print nothing. Hashed rather than patterned, so that
// rows, columns and bits cannot be swapped unseen, and the byte 0x1A turns
// up many times.
void drawnoise(int blankrows, int left = 0, int top = 0, int right = 9999, int bottom = 9999);
// A pixel that the hardcopy prints (any colour but 0 and 7).
bool printable(int x, int y);
// The job of the format (0 A4, 1 A5) as it reaches a printer of that status.
bytes printtosink(int16_t format, int16_t status = 0x90);

// The commands the hardcopy may send (ESC 3 n, ESC * m n1 n2 + data, 32
// NULs CR LF) as a list of events, and the dots they leave on the paper,
// rows in 1/216 inch, columns in dots.
struct printout {
  std::string events;                  // "S24 I0:438 E ... S32"
  std::set<std::pair<int, int>> dots;  // (row, column)
  std::set<std::pair<int, int>> lost;  // the 0x02 dot of a 0x18 byte: maybe a 0x1A
  std::string fault;
};
printout decode(const bytes& s);

// A front end whose window is closed while a job is being printed: the
// keyboard poll after the given line ends the run.
struct closingfront : frontend {
  int polls = 0, closeat = 0;
  bool waitkey() override { return false; }
  void pollkeys() override {
    if (++polls == closeat) throw runended{0};
  }
};
