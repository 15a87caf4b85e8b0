// The window's and the page's key map: a physical key under a shift state
// to the key word keyboard service 00h hands out for it. The keyboard table
// holds what the keyboard interrupt buffers; service 00h then hands out the
// words an 84-key keyboard knows: the gray keys' E0 is dropped, keypad Enter
// and slash become their main-block words, and the enhanced-only words (scan
// code above 0x84, or the F0 marker) are skipped.
#include "host/keys/keys.hpp"

namespace {

// clang-format off
// Host key codes (USB HID usages) of the keys the front end keeps for itself.
const int ENTERKEY     = 40;
const int F5KEY        = 62;
const int KEYPADENTER  = 88;
const int LEFTALT      = 226;
const int RIGHTALT     = 230;
// clang-format on

// What service 00h makes of a buffered word.
uint16_t service00(uint16_t word) {
  uint8_t scan = static_cast<uint8_t>(word >> 8), ch = static_cast<uint8_t>(word & 0xFF);
  if (scan == 0xE0) return static_cast<uint16_t>((ch == 0x0D || ch == 0x0A ? 0x1C00 : 0x3500) | ch);
  if (scan > 0x84 || (scan != 0 && ch == 0xF0)) return 0;
  if (scan != 0 && ch == 0xE0) return static_cast<uint16_t>(scan << 8);
  return word;
}

}  // namespace

uint16_t sdltobios(int scancode, int modifiers, bool numlock, bool capslock) {
  const keyrow* k = keyrowof(scancode);
  if (k == nullptr) return 0;  // media keys, ...
  const bool shift = (modifiers & modshift) != 0;
  // The BIOS looks at Alt first, then Ctrl, then Shift; Caps Lock works on
  // the letters only and NumLock on the keypad, and Shift undoes either.
  if ((modifiers & modalt) != 0) return service00(k->alt);
  if ((modifiers & modctrl) != 0) return service00(k->ctrl);
  const bool shifted = k->kind == keykind::letter   ? shift != capslock
                       : k->kind == keykind::keypad ? shift != numlock
                                                    : shift;
  return service00(shifted ? k->shift : k->plain);
}

int keypaddigit(int scancode) {
  const keyrow* k = keyrowof(scancode);
  if (k == nullptr || k->kind != keykind::keypad || k->name[2] < '0' || k->name[2] > '9') return -1;
  return k->name[2] - '0';
}

keyaction keyentry::press(int scancode, int modifiers, bool numlock, bool capslock, bool repeat, uint16_t& word) {
  word = 0;
  const bool enter = scancode == ENTERKEY || scancode == KEYPADENTER;
  if (modifiers == modalt && enter) return repeat ? keyaction::none : keyaction::fullscreen;
  if (modifiers == modctrl && scancode == F5KEY) return repeat ? keyaction::none : keyaction::screenshot;
  const int digit = keypaddigit(scancode);
  if ((modifiers & modalt) != 0 && digit >= 0) {
    if (!repeat) altcode = ((altcode < 0 ? 0 : altcode) * 10 + digit) & 0xFF;
    return keyaction::none;
  }
  // Repeats of a held key queue again, as the keyboard's typematic does.
  word = sdltobios(scancode, modifiers, numlock, capslock);
  return word != 0 ? keyaction::queue : keyaction::none;
}

uint16_t keyentry::release(int scancode) {
  if (scancode != LEFTALT && scancode != RIGHTALT) return 0;
  // The code typed on the keypad goes in as a character without a scan code.
  const int code = altcode;
  altcode = -1;
  return static_cast<uint16_t>(code > 0 ? code : 0);
}
