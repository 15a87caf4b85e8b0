// The keys of a PC keyboard with the US layout, in one table: where each key
// is (the host's key code) and the BIOS key words (keyboard service 00h) it
// gives plain, shifted, with Ctrl and with Alt. From that table come the
// window's and the page's key map (a physical key under a shift state to a
// key word), the key-script vocabulary (--keys, --keys-file, the page's
// keys= and its key pad) and the key storms of the tests and the soak.
//
// The host's key code is the USB HID usage of the keyboard page: SDL's
// scancode numbers and what the page makes of KeyboardEvent.code, so callers
// need not include SDL.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// ---------------------------------------------------------------- the table

enum class keykind : uint8_t {
  none,    // a key the BIOS queues nothing for (shift keys, locks, Windows keys)
  letter,  // Caps Lock works on it
  typing,  // the other keys that type a character
  named,   // a key without a character of its own
  keypad,  // a keypad key that NumLock turns into a digit (its shift column)
};

struct keyrow {
  int usage;                  // the host's key code (USB HID usage)
  const char* code;           // the browser's KeyboardEvent.code of the key
  const char* name;           // its key-script name, null when a script types it by its character
  char plainchar, shiftchar;  // the characters a script types it by, 0 for none
  // The words the keyboard interrupt buffers: gray keys marked E0, keys of
  // the enhanced keyboard only F0 or a scan code above 0x84 (service 00h
  // hands out the words an 84-key keyboard knows); 0 where nothing is queued.
  uint16_t plain, shift, ctrl, alt;
  keykind kind;
};
extern const keyrow keyboard[];
extern const int keyboardrows;
// The row of a host key code, null for a key the table does not have.
const keyrow* keyrowof(int usage);

// ---------------------------------------------------------------- key map

// Shift state of the keyboard flag byte: which shift keys are held.
constexpr int modshift = 1;
constexpr int modctrl = 2;
constexpr int modalt = 4;

// The key word the BIOS queues for the key, 0 when it queues nothing (lone
// shift keys, keys and combinations an 84-key keyboard lacks, F11, F12).
uint16_t sdltobios(int scancode, int modifiers, bool numlock, bool capslock);

// 0..9 for a keypad digit key (either NumLock state), else -1: with Alt held
// the keypad digits type a character code, queued when Alt is let go.
int keypaddigit(int scancode);

// What a front end does with a key event.
enum class keyaction { none, queue, fullscreen, screenshot };

// The key events of one front end (the window, the page) as the PC takes
// them. Alt-Enter (full screen) and Ctrl-F5 (screenshot) are the front end's
// own and never reach the program; Alt with the keypad digits types a
// character code, queued when Alt is let go; a held key repeats.
struct keyentry {
  int altcode = -1;  // the character code being typed, -1 when none
  // A key goes down (repeat: it is held): queue sets word.
  keyaction press(int scancode, int modifiers, bool numlock, bool capslock, bool repeat, uint16_t& word);
  // A key goes up: the character typed with Alt on the keypad when Alt goes up, else 0.
  uint16_t release(int scancode);
};

// ---------------------------------------------------------------- key scripts

// The key word a printable character (0x20..0x7E) gives on a US keyboard.
std::optional<uint16_t> asciikeyword(char c);
// The BIOS scan code of a letter key (A..Z, either case).
uint8_t letterscan(char letter);
// One key-script token: a printable character (its case kept: e and E are
// two keys), a named key in any letter case (esc, ESC, alt-h) or 0xHHHH.
std::optional<uint16_t> keytoken(const std::string& token);
// The names for messages and --help: "Esc Enter ... F1..F10 ... 0xHHHH".
std::string keynames();
// Every name a token may spell, in the table's letter case (the printable
// characters and 0xHHHH aside).
std::vector<std::string> keyscriptnames();
// The name an unknown token most likely meant, or "" when none is close.
std::string nearestkey(const std::string& token);
// A whole script, tokens between white space; on an unknown token returns
// false with that token in bad.
bool parsekeys(const std::string& script, std::vector<uint16_t>& words, std::string& bad);
// A key file: the same tokens over any number of lines (ended by LF, CR LF
// or CR), "#" to the end of a line a comment, so the # key is written 0x0423
// there. On an unknown token returns false with the token in bad and its
// line (from 1) in line.
bool parsekeyfile(const std::string& text, std::vector<uint16_t>& words, std::string& bad, long& line);
