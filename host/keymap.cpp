// SDL scancodes to BIOS key words. The tables hold what the keyboard
// interrupt of an enhanced-keyboard BIOS puts in the buffer; service 00h
// then hands out the words an 84-key keyboard knows: the gray keys' E0 is
// dropped, keypad Enter and slash become their main-block words, and the
// enhanced-only words (scan code above 0x84, or the F0 marker) are skipped.
#include "host/keymap.hpp"

#include <SDL_scancode.h>

#include <cctype>

#include "host/keyscript.hpp"

namespace {

// A printable key of the main block besides the letters: its characters
// without and with Shift (key words from the US table), and its Ctrl and Alt
// words.
struct printablerow {
  int scancode;
  char plain, shifted;
  uint16_t ctrl, alt;
};

// A key whose words do not follow from a character; on the keypad rows NumLock
// swaps the plain and the Shift column.
struct namedrow {
  int scancode;
  uint16_t plain, shift, ctrl, alt;
  bool keypad;
};

// clang-format off
const printablerow printables[] = {
  // scancode                    plain shifted  ctrl    alt
  {SDL_SCANCODE_1,               '1',  '!',     0,      0x7800},
  {SDL_SCANCODE_2,               '2',  '@',     0x0300, 0x7900},
  {SDL_SCANCODE_3,               '3',  '#',     0,      0x7A00},
  {SDL_SCANCODE_4,               '4',  '$',     0,      0x7B00},
  {SDL_SCANCODE_5,               '5',  '%',     0,      0x7C00},
  {SDL_SCANCODE_6,               '6',  '^',     0x071E, 0x7D00},
  {SDL_SCANCODE_7,               '7',  '&',     0,      0x7E00},
  {SDL_SCANCODE_8,               '8',  '*',     0,      0x7F00},
  {SDL_SCANCODE_9,               '9',  '(',     0,      0x8000},
  {SDL_SCANCODE_0,               '0',  ')',     0,      0x8100},
  {SDL_SCANCODE_MINUS,           '-',  '_',     0x0C1F, 0x8200},
  {SDL_SCANCODE_EQUALS,          '=',  '+',     0,      0x8300},
  {SDL_SCANCODE_LEFTBRACKET,     '[',  '{',     0x1A1B, 0x1AF0},
  {SDL_SCANCODE_RIGHTBRACKET,    ']',  '}',     0x1B1D, 0x1BF0},
  {SDL_SCANCODE_SEMICOLON,       ';',  ':',     0,      0x27F0},
  {SDL_SCANCODE_APOSTROPHE,      '\'', '"',     0,      0x28F0},
  {SDL_SCANCODE_GRAVE,           '`',  '~',     0,      0x29F0},
  {SDL_SCANCODE_BACKSLASH,       '\\', '|',     0x2B1C, 0x2BF0},
  {SDL_SCANCODE_NONUSHASH,       '\\', '|',     0x2B1C, 0x2BF0},  // same place on ISO boards
  {SDL_SCANCODE_COMMA,           ',',  '<',     0,      0x33F0},
  {SDL_SCANCODE_PERIOD,          '.',  '>',     0,      0x34F0},
  {SDL_SCANCODE_SLASH,           '/',  '?',     0,      0x35F0},
  {SDL_SCANCODE_SPACE,           ' ',  ' ',     0x3920, 0x3920},
};

const namedrow named[] = {
  // scancode                    plain   shift   ctrl    alt     keypad
  {SDL_SCANCODE_ESCAPE,          0x011B, 0x011B, 0x011B, 0x01F0, false},
  {SDL_SCANCODE_BACKSPACE,       0x0E08, 0x0E08, 0x0E7F, 0x0EF0, false},
  {SDL_SCANCODE_TAB,             0x0F09, 0x0F00, 0x9400, 0xA500, false},
  {SDL_SCANCODE_RETURN,          0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0, false},
  {SDL_SCANCODE_F1,              0x3B00, 0x5400, 0x5E00, 0x6800, false},
  {SDL_SCANCODE_F2,              0x3C00, 0x5500, 0x5F00, 0x6900, false},
  {SDL_SCANCODE_F3,              0x3D00, 0x5600, 0x6000, 0x6A00, false},
  {SDL_SCANCODE_F4,              0x3E00, 0x5700, 0x6100, 0x6B00, false},
  {SDL_SCANCODE_F5,              0x3F00, 0x5800, 0x6200, 0x6C00, false},
  {SDL_SCANCODE_F6,              0x4000, 0x5900, 0x6300, 0x6D00, false},
  {SDL_SCANCODE_F7,              0x4100, 0x5A00, 0x6400, 0x6E00, false},
  {SDL_SCANCODE_F8,              0x4200, 0x5B00, 0x6500, 0x6F00, false},
  {SDL_SCANCODE_F9,              0x4300, 0x5C00, 0x6600, 0x7000, false},
  {SDL_SCANCODE_F10,             0x4400, 0x5D00, 0x6700, 0x7100, false},
  {SDL_SCANCODE_F11,             0x8500, 0x8700, 0x8900, 0x8B00, false},
  {SDL_SCANCODE_F12,             0x8600, 0x8800, 0x8A00, 0x8C00, false},
  {SDL_SCANCODE_PRINTSCREEN,     0,      0,      0x7200, 0,      false},  // Shift: print screen
  // the gray block beside the main keys
  {SDL_SCANCODE_INSERT,          0x52E0, 0x52E0, 0x92E0, 0xA200, false},
  {SDL_SCANCODE_DELETE,          0x53E0, 0x53E0, 0x93E0, 0xA300, false},
  {SDL_SCANCODE_HOME,            0x47E0, 0x47E0, 0x77E0, 0x9700, false},
  {SDL_SCANCODE_END,             0x4FE0, 0x4FE0, 0x75E0, 0x9F00, false},
  {SDL_SCANCODE_PAGEUP,          0x49E0, 0x49E0, 0x84E0, 0x9900, false},
  {SDL_SCANCODE_PAGEDOWN,        0x51E0, 0x51E0, 0x76E0, 0xA100, false},
  {SDL_SCANCODE_UP,              0x48E0, 0x48E0, 0x8DE0, 0x9800, false},
  {SDL_SCANCODE_DOWN,            0x50E0, 0x50E0, 0x91E0, 0xA000, false},
  {SDL_SCANCODE_LEFT,            0x4BE0, 0x4BE0, 0x73E0, 0x9B00, false},
  {SDL_SCANCODE_RIGHT,           0x4DE0, 0x4DE0, 0x74E0, 0x9D00, false},
  // the keypad: cursor keys, digits with NumLock (or Shift); with Alt the
  // digits type a character code instead
  {SDL_SCANCODE_KP_7,            0x4700, 0x4737, 0x7700, 0,      true},
  {SDL_SCANCODE_KP_8,            0x4800, 0x4838, 0x8D00, 0,      true},
  {SDL_SCANCODE_KP_9,            0x4900, 0x4939, 0x8400, 0,      true},
  {SDL_SCANCODE_KP_4,            0x4B00, 0x4B34, 0x7300, 0,      true},
  {SDL_SCANCODE_KP_5,            0x4CF0, 0x4C35, 0x8F00, 0,      true},
  {SDL_SCANCODE_KP_6,            0x4D00, 0x4D36, 0x7400, 0,      true},
  {SDL_SCANCODE_KP_1,            0x4F00, 0x4F31, 0x7500, 0,      true},
  {SDL_SCANCODE_KP_2,            0x5000, 0x5032, 0x9100, 0,      true},
  {SDL_SCANCODE_KP_3,            0x5100, 0x5133, 0x7600, 0,      true},
  {SDL_SCANCODE_KP_0,            0x5200, 0x5230, 0x9200, 0,      true},
  {SDL_SCANCODE_KP_PERIOD,       0x5300, 0x532E, 0x9300, 0,      true},
  {SDL_SCANCODE_KP_DIVIDE,       0xE02F, 0xE02F, 0x9500, 0xA400, false},
  {SDL_SCANCODE_KP_MULTIPLY,     0x372A, 0x372A, 0x9600, 0x37F0, false},
  {SDL_SCANCODE_KP_MINUS,        0x4A2D, 0x4A2D, 0x8E00, 0x4AF0, false},
  {SDL_SCANCODE_KP_PLUS,         0x4E2B, 0x4E2B, 0x9000, 0x4EF0, false},
  {SDL_SCANCODE_KP_ENTER,        0xE00D, 0xE00D, 0xE00A, 0xA600, false},
  // the extra key of 102-key boards, left of Z
  {SDL_SCANCODE_NONUSBACKSLASH,  0x565C, 0x567C, 0,      0,      false},
};

const int keypaddigits[10] = {
  SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4,
  SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9,
};
// clang-format on

// What service 00h makes of a buffered word.
uint16_t service00(uint16_t word) {
  uint8_t scan = static_cast<uint8_t>(word >> 8), ch = static_cast<uint8_t>(word & 0xFF);
  if (scan == 0xE0) return static_cast<uint16_t>((ch == 0x0D || ch == 0x0A ? 0x1C00 : 0x3500) | ch);
  if (scan > 0x84 || (scan != 0 && ch == 0xF0)) return 0;
  if (scan != 0 && ch == 0xE0) return static_cast<uint16_t>(scan << 8);
  return word;
}

uint16_t charword(char c) { return asciikeyword(c).value_or(0); }

}  // namespace

uint16_t sdltobios(int scancode, int modifiers, bool numlock, bool capslock) {
  bool shift = (modifiers & modshift) != 0, ctrl = (modifiers & modctrl) != 0;
  bool alt = (modifiers & modalt) != 0;
  // The BIOS looks at Alt first, then Ctrl, then Shift.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    char letter = static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
    uint16_t scan = static_cast<uint16_t>(letterscan(letter) << 8);
    if (alt) return scan;
    if (ctrl) return static_cast<uint16_t>(scan | (letter - 'a' + 1));
    // Caps Lock works on the letters only, and Shift undoes it.
    bool upper = shift != capslock;
    return charword(upper ? static_cast<char>(std::toupper(letter)) : letter);
  }
  for (const auto& k : printables) {
    if (k.scancode != scancode) continue;
    if (alt) return service00(k.alt);
    if (ctrl) return service00(k.ctrl);
    return charword(shift ? k.shifted : k.plain);
  }
  for (const auto& k : named) {
    if (k.scancode != scancode) continue;
    if (alt) return service00(k.alt);
    if (ctrl) return service00(k.ctrl);
    bool shifted = k.keypad ? shift != numlock : shift;
    return service00(shifted ? k.shift : k.plain);
  }
  return 0;  // modifiers, locks, Windows keys, media keys, ...
}

int keypaddigit(int scancode) {
  for (int d = 0; d < 10; ++d)
    if (keypaddigits[d] == scancode) return d;
  return -1;
}

keyaction keyentry::press(int scancode, int modifiers, bool numlock, bool capslock, bool repeat, uint16_t& word) {
  word = 0;
  const bool enter = scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER;
  if (modifiers == modalt && enter) return repeat ? keyaction::none : keyaction::fullscreen;
  if (modifiers == modctrl && scancode == SDL_SCANCODE_F5) return repeat ? keyaction::none : keyaction::screenshot;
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
  if (scancode != SDL_SCANCODE_LALT && scancode != SDL_SCANCODE_RALT) return 0;
  // The code typed on the keypad goes in as a character without a scan code.
  const int code = altcode;
  altcode = -1;
  return static_cast<uint16_t>(code > 0 ? code : 0);
}
