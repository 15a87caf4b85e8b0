// The key value the loops that edit or page read: the character when the
// key has one, else the whole BIOS key word.
#include "display/display.hpp"
#include "pc/keyboard.hpp"

int16_t readkey() {
  uint16_t k = bioskey(0);
  return static_cast<int16_t>((k & 0xFF) != 0 ? (k & 0xFF) : k);
}
