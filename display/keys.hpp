// The program's key words: the values the loops that edit, page and choose
// compare what they read against.
//
// readkey gives the character of a key that has one, else its whole BIOS key
// word (scan code x 256); getch gives characters only, an extended key as 0
// and then its scan code. Esc, Enter, Tab and Backspace are characters, so
// both calls return the values below for them; the words from 0x0F00 up come
// from readkey alone.
#pragma once
#include <cstdint>

// clang-format off
//                name            value       key         read by
constexpr int16_t KEY_BACKSPACE = 0x08;    // Backspace   readkey
constexpr int16_t KEY_TAB       = 0x09;    // Tab         readkey
constexpr int16_t KEY_ENTER     = 0x0D;    // Enter       readkey
constexpr int16_t KEY_ESC       = 0x1B;    // Esc         readkey, getch
constexpr int16_t KEY_SHIFTTAB  = 0x0F00;  // Shift-Tab   readkey
constexpr int16_t KEY_ALTH      = 0x2300;  // Alt-H       readkey
constexpr int16_t KEY_F1        = 0x3B00;  // F1          readkey
constexpr int16_t KEY_UP        = 0x4800;  // Up          readkey
constexpr int16_t KEY_PGUP      = 0x4900;  // PgUp        readkey
constexpr int16_t KEY_DOWN      = 0x5000;  // Down        readkey
constexpr int16_t KEY_PGDN      = 0x5100;  // PgDn        readkey
// clang-format on
