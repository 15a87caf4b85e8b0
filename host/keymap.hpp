// The PC keyboard behind the window: the BIOS key word (keyboard service 00h,
// US layout) that a physical key gives under the shift state of the moment.
// Keys are SDL scancode numbers, the USB HID usage codes of the keyboard
// page; callers need not include SDL.
#pragma once
#include <cstdint>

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
