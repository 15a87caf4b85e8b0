// The size a window opens at, apart from the window so that every build
// (one without SDL too) has it.
#include "host/frontend/frontend.hpp"

int openingmultiple(int w, int h, int usablewidth, int usableheight) {
  int factor = 1;
  while ((factor + 1) * w <= usablewidth * 9 / 10 && (factor + 1) * h <= usableheight * 9 / 10) ++factor;
  return factor;
}
