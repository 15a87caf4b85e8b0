// The window's key mapping: physical keys and shift states against the key
// words a PC BIOS (service 00h, US keyboard) hands out for them.
#include <gtest/gtest.h>

#include <SDL_scancode.h>

#include "host/keys/keys.hpp"

namespace {

// Tables of SDL key input and the 16-bit words expected for it drive these checks. The sdltobios
// and keypaddigit tests pass the whole key state as arguments, so each check is one call that
// stands by itself. The keyentry test instead sends a sequence of presses and releases to one
// object, and there the order of the rows matters, because a code typed with Alt builds up over
// several events. Failures are reported by row name or letter. S, C and A are short forms of the
// modifier bits, joined with | when several are held.
constexpr int S = modshift, C = modctrl, A = modalt;

// Rows are filled by position, so a new or moved field means changing the whole table. Modifiers
// and lock states are separate inputs, because the same key with the same Shift state can give
// different words under a lock.
struct keycase {
  const char* name;
  int scancode;
  // Zero means no modifier is held. When Ctrl and Alt are both set Alt wins: C | A with H expects
  // 0x2300, the Alt-H word, and not 0x2308.
  int modifiers;
  // Shift and a lock cancel each other on the keys the lock affects. KP7 gives 0x4737 with either
  // NumLock or Shift, but 0x4700 (Home) with both or neither. CapsLock does the same for letters
  // and leaves digits alone: 1 stays 0x0231.
  bool numlock, capslock;
  // The high byte is the scan code and the low byte the character: 0x1265 is scan code 12h with
  // 65h, "e". Keys without a character have a low byte of 0, as F1 with 0x3B00. A modifier can
  // change the high byte too (Left is 0x4B00, Ctrl-Left 0x7300), so such words are written out and
  // not worked out from the plain key.
  uint16_t word;  // 0: nothing is queued
};

// clang-format off
const keycase keycases[] = {
  // name                  scancode                      mods   num    caps   word
  {"e",                    SDL_SCANCODE_E,               0,     false, false, 0x1265},
  {"Shift-E",              SDL_SCANCODE_E,               S,     false, false, 0x1245},
  {"CapsLock e",           SDL_SCANCODE_E,               0,     false, true,  0x1245},
  {"CapsLock Shift-E",     SDL_SCANCODE_E,               S,     false, true,  0x1265},
  {"NumLock leaves e",     SDL_SCANCODE_E,               0,     true,  false, 0x1265},
  {"a",                    SDL_SCANCODE_A,               0,     false, false, 0x1E61},
  {"z",                    SDL_SCANCODE_Z,               0,     false, false, 0x2C7A},
  {"Alt-H",                SDL_SCANCODE_H,               A,     false, false, 0x2300},
  {"Alt-Shift-H",          SDL_SCANCODE_H,               A | S, false, true,  0x2300},
  {"Ctrl-H",               SDL_SCANCODE_H,               C,     false, false, 0x2308},
  {"Ctrl-CapsLock-Z",      SDL_SCANCODE_Z,               C,     false, true,  0x2C1A},
  {"Ctrl-Alt-H is Alt-H",  SDL_SCANCODE_H,               C | A, false, false, 0x2300},
  {"1",                    SDL_SCANCODE_1,               0,     false, false, 0x0231},
  {"Shift-1",              SDL_SCANCODE_1,               S,     false, false, 0x0221},
  {"CapsLock leaves 1",    SDL_SCANCODE_1,               0,     false, true,  0x0231},
  {"0",                    SDL_SCANCODE_0,               0,     false, false, 0x0B30},
  {"Alt-1",                SDL_SCANCODE_1,               A,     false, false, 0x7800},
  {"Ctrl-2",               SDL_SCANCODE_2,               C,     false, false, 0x0300},
  {"Ctrl-1",               SDL_SCANCODE_1,               C,     false, false, 0},
  {".",                    SDL_SCANCODE_PERIOD,          0,     false, false, 0x342E},
  {"-",                    SDL_SCANCODE_MINUS,           0,     false, false, 0x0C2D},
  {"+",                    SDL_SCANCODE_EQUALS,          S,     false, false, 0x0D2B},
  {"Space",                SDL_SCANCODE_SPACE,           0,     false, false, 0x3920},
  {"Shift-Space",          SDL_SCANCODE_SPACE,           S,     false, false, 0x3920},
  {"'",                    SDL_SCANCODE_APOSTROPHE,      0,     false, false, 0x2827},
  {"~",                    SDL_SCANCODE_GRAVE,           S,     false, false, 0x297E},
  {"Alt-[ enhanced only",  SDL_SCANCODE_LEFTBRACKET,     A,     false, false, 0},
  {"Esc",                  SDL_SCANCODE_ESCAPE,          0,     false, false, 0x011B},
  {"Shift-Esc",            SDL_SCANCODE_ESCAPE,          S,     false, false, 0x011B},
  {"Alt-Esc enhanced only",SDL_SCANCODE_ESCAPE,          A,     false, false, 0},
  {"Enter",                SDL_SCANCODE_RETURN,          0,     false, false, 0x1C0D},
  {"Ctrl-Enter",           SDL_SCANCODE_RETURN,          C,     false, false, 0x1C0A},
  {"keypad Enter",         SDL_SCANCODE_KP_ENTER,        0,     true,  false, 0x1C0D},
  {"keypad /",             SDL_SCANCODE_KP_DIVIDE,       0,     false, false, 0x352F},
  {"keypad *",             SDL_SCANCODE_KP_MULTIPLY,     0,     false, false, 0x372A},
  {"keypad -",             SDL_SCANCODE_KP_MINUS,        0,     true,  false, 0x4A2D},
  {"keypad +",             SDL_SCANCODE_KP_PLUS,         S,     false, false, 0x4E2B},
  {"Backspace",            SDL_SCANCODE_BACKSPACE,       0,     false, false, 0x0E08},
  {"Ctrl-Backspace",       SDL_SCANCODE_BACKSPACE,       C,     false, false, 0x0E7F},
  {"Tab",                  SDL_SCANCODE_TAB,             0,     false, false, 0x0F09},
  {"Shift-Tab",            SDL_SCANCODE_TAB,             S,     false, false, 0x0F00},
  {"Ctrl-Tab enhanced",    SDL_SCANCODE_TAB,             C,     false, false, 0},
  {"F1",                   SDL_SCANCODE_F1,              0,     false, false, 0x3B00},
  {"Shift-F1",             SDL_SCANCODE_F1,              S,     false, false, 0x5400},
  {"Ctrl-F1",              SDL_SCANCODE_F1,              C,     false, false, 0x5E00},
  {"Alt-F1",               SDL_SCANCODE_F1,              A,     false, false, 0x6800},
  {"Alt-F7",               SDL_SCANCODE_F7,              A,     false, false, 0x6E00},
  {"F10",                  SDL_SCANCODE_F10,             0,     false, false, 0x4400},
  {"Ctrl-F10",             SDL_SCANCODE_F10,             C,     false, false, 0x6700},
  {"F11 enhanced only",    SDL_SCANCODE_F11,             0,     false, false, 0},
  {"Shift-F12",            SDL_SCANCODE_F12,             S,     false, false, 0},
  {"Up",                   SDL_SCANCODE_UP,              0,     false, false, 0x4800},
  {"Up with NumLock",      SDL_SCANCODE_UP,              0,     true,  false, 0x4800},
  {"Shift-Down",           SDL_SCANCODE_DOWN,            S,     false, false, 0x5000},
  {"Left",                 SDL_SCANCODE_LEFT,            0,     false, false, 0x4B00},
  {"Right",                SDL_SCANCODE_RIGHT,           0,     false, false, 0x4D00},
  {"Ctrl-Left",            SDL_SCANCODE_LEFT,            C,     false, false, 0x7300},
  {"Ctrl-Right",           SDL_SCANCODE_RIGHT,           C,     false, false, 0x7400},
  {"Ctrl-Up enhanced",     SDL_SCANCODE_UP,              C,     false, false, 0},
  {"Alt-Down enhanced",    SDL_SCANCODE_DOWN,            A,     false, false, 0},
  {"PgUp",                 SDL_SCANCODE_PAGEUP,          0,     false, false, 0x4900},
  {"PgDn",                 SDL_SCANCODE_PAGEDOWN,        0,     false, false, 0x5100},
  {"Ctrl-PgUp",            SDL_SCANCODE_PAGEUP,          C,     false, false, 0x8400},
  {"Ctrl-PgDn",            SDL_SCANCODE_PAGEDOWN,        C,     false, false, 0x7600},
  {"Home",                 SDL_SCANCODE_HOME,            0,     false, false, 0x4700},
  {"End",                  SDL_SCANCODE_END,             0,     false, false, 0x4F00},
  {"Ctrl-Home",            SDL_SCANCODE_HOME,            C,     false, false, 0x7700},
  {"Ins",                  SDL_SCANCODE_INSERT,          0,     false, false, 0x5200},
  {"Del",                  SDL_SCANCODE_DELETE,          0,     false, false, 0x5300},
  {"KP7 NumLock",          SDL_SCANCODE_KP_7,            0,     true,  false, 0x4737},
  {"KP0 NumLock",          SDL_SCANCODE_KP_0,            0,     true,  false, 0x5230},
  {"KP. NumLock",          SDL_SCANCODE_KP_PERIOD,       0,     true,  false, 0x532E},
  {"KP5 NumLock",          SDL_SCANCODE_KP_5,            0,     true,  false, 0x4C35},
  {"KP7 is Home",          SDL_SCANCODE_KP_7,            0,     false, false, 0x4700},
  {"KP8 is Up",            SDL_SCANCODE_KP_8,            0,     false, false, 0x4800},
  {"KP3 is PgDn",          SDL_SCANCODE_KP_3,            0,     false, false, 0x5100},
  {"KP. is Del",           SDL_SCANCODE_KP_PERIOD,       0,     false, false, 0x5300},
  {"KP5 gives nothing",    SDL_SCANCODE_KP_5,            0,     false, false, 0},
  {"Shift-KP7 digit",      SDL_SCANCODE_KP_7,            S,     false, false, 0x4737},
  {"Shift-KP7 NumLock",    SDL_SCANCODE_KP_7,            S,     true,  false, 0x4700},
  {"Ctrl-KP4",             SDL_SCANCODE_KP_4,            C,     true,  false, 0x7300},
  {"Alt-KP7 composes",     SDL_SCANCODE_KP_7,            A,     true,  false, 0},
  {"ISO key left of Z",    SDL_SCANCODE_NONUSBACKSLASH,  0,     false, false, 0x565C},
  {"Ctrl-PrtSc",           SDL_SCANCODE_PRINTSCREEN,     C,     false, false, 0x7200},
  {"PrtSc",                SDL_SCANCODE_PRINTSCREEN,     0,     false, false, 0},
  {"left Shift alone",     SDL_SCANCODE_LSHIFT,          S,     false, false, 0},
  {"right Alt alone",      SDL_SCANCODE_RALT,            A,     false, false, 0},
  {"Caps Lock",            SDL_SCANCODE_CAPSLOCK,        0,     false, true,  0},
  {"Num Lock",             SDL_SCANCODE_NUMLOCKCLEAR,    0,     true,  false, 0},
  {"Windows key",          SDL_SCANCODE_LGUI,            0,     false, false, 0},
  {"Menu key",             SDL_SCANCODE_APPLICATION,     0,     false, false, 0},
  {"Pause",                SDL_SCANCODE_PAUSE,           0,     false, false, 0},
};
// clang-format on

TEST(KeyMap, PhysicalKeysGiveTheBiosKeyWords) {
  // NumLock goes before CapsLock in the call. Both are bool, so the compiler would not notice them
  // swapped. EXPECT lets the loop go on after a mismatch, so one run lists all the rows that
  // differ.
  for (const auto& k : keycases) EXPECT_EQ(sdltobios(k.scancode, k.modifiers, k.numlock, k.capslock), k.word) << k.name;
}

// The plain word of each letter supplies the scan code that its Shift, Ctrl and Alt words must
// keep. Absolute scan codes are not compared here; the keycases table fixes them for a few letters
// such as E, A, Z and H.
TEST(KeyMap, EveryLetterGivesItsScanCodeWithCtrlAndAlt) {
  for (char c = 'a'; c <= 'z'; ++c) {
    // SDL numbers the letter keys in alphabetical order without gaps, whatever their place on the
    // keyboard, so the offset from "a" finds the key.
    int sc = SDL_SCANCODE_A + (c - 'a');
    uint16_t plain = sdltobios(sc, 0, false, false);
    EXPECT_EQ(plain & 0xFF, c) << c;
    // Upper case lies 20h below lower case in ASCII: for "e", 65h becomes 45h and the word 0x1245.
    EXPECT_EQ(sdltobios(sc, modshift, false, false), (plain & 0xFF00) | (c - 0x20)) << c;
    // Ctrl gives the letter's place in the alphabet, counted from 1. For "h" that is 8, so the
    // word is 0x2308; Backspace has the same character, and only its scan code 0Eh tells the two
    // apart.
    EXPECT_EQ(sdltobios(sc, modctrl, false, false), (plain & 0xFF00) | (c - 'a' + 1)) << c;
    // With Alt the character byte is 0 and only the scan code identifies the letter.
    EXPECT_EQ(sdltobios(sc, modalt, false, false), plain & 0xFF00) << c;
  }
}

// The result for a key that is no keypad digit is -1, since 0 is itself a digit.
TEST(KeyMap, KeypadDigitsForAltCodes) {
  // The array index is the digit expected. The keys are written out because SDL places KP_0 after
  // KP_9, so adding d to KP_0 would not reach the other digits.
  const int keys[] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4,
                      SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_9};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(keypaddigit(keys[d]), d) << "KP" << d;
  // The 1 in the main block types the same character but is no part of an Alt code; Alt with it
  // has a word of its own, 0x7800.
  EXPECT_EQ(keypaddigit(SDL_SCANCODE_1), -1) << "main-block 1";
  // KP_PERIOD directly follows KP_0 in SDL's numbering, which makes it the neighbour that a range
  // one too wide would take in.
  EXPECT_EQ(keypaddigit(SDL_SCANCODE_KP_PERIOD), -1) << "KP.";
}

}  // namespace

// A front end's key events in order: the window's own keys stay out of the
// queue, Alt with keypad digits types the code when Alt goes up, and a held
// key repeats (but a held keypad digit adds no digit).
TEST(KeyEntry, EventsGiveActionsAndWords) {
  // One row is one event, and its result may depend on the rows before it. Inserting, removing or
  // moving a row among the Alt digits changes the code that the next Alt release types.
  struct event {
    const char* name;
    // True sends the row to press, false to release. A release is given the scancode alone, so
    // modifiers and repeat have no effect in those rows.
    bool down;
    int scancode, modifiers;
    // A held "e" queues its word again, while the held window keys Alt-Enter and Ctrl-F5 expect
    // none, so holding them acts once.
    bool repeat;
    // Compared for presses only; in release rows it just tells the reader what the word means.
    keyaction action;  // for a release: queue when word is typed
    // For a finished Alt code this is the bare number with a scan code of 0: digits 6 and 5 give
    // 65, or 0x0041. Codes wrap at 256, so 3, 0, 0 give 300 - 256 = 44. Zero from a release means
    // that nothing was typed.
    uint16_t word;
  };
  // clang-format off
  const event events[] = {
    // name                 down   scancode               mods   repeat action                 word
    {"e",                   true,  SDL_SCANCODE_E,        0,     false, keyaction::queue,      0x1265},
    {"e held",              true,  SDL_SCANCODE_E,        0,     true,  keyaction::queue,      0x1265},
    {"Alt-Enter",           true,  SDL_SCANCODE_RETURN,   A,     false, keyaction::fullscreen, 0},
    {"Alt-Enter held",      true,  SDL_SCANCODE_RETURN,   A,     true,  keyaction::none,       0},
    {"Alt-keypad Enter",    true,  SDL_SCANCODE_KP_ENTER, A,     false, keyaction::fullscreen, 0},
    {"Ctrl-F5",             true,  SDL_SCANCODE_F5,       C,     false, keyaction::screenshot, 0},
    {"Ctrl-F5 held",        true,  SDL_SCANCODE_F5,       C,     true,  keyaction::none,       0},
    {"Shift-F5 is a key",   true,  SDL_SCANCODE_F5,       S,     false, keyaction::queue,      0x5800},
    {"Alt KP6",             true,  SDL_SCANCODE_KP_6,     A,     false, keyaction::none,       0},
    {"Alt KP6 held",        true,  SDL_SCANCODE_KP_6,     A,     true,  keyaction::none,       0},
    {"Alt KP5",             true,  SDL_SCANCODE_KP_5,     A,     false, keyaction::none,       0},
    {"e up",                false, SDL_SCANCODE_E,        0,     false, keyaction::none,       0},
    {"Alt up types 65",     false, SDL_SCANCODE_LALT,     0,     false, keyaction::queue,      65},
    {"Alt up again",        false, SDL_SCANCODE_RALT,     0,     false, keyaction::none,       0},
    {"Alt KP3 KP0 KP0",     true,  SDL_SCANCODE_KP_3,     A,     false, keyaction::none,       0},
    {"",                    true,  SDL_SCANCODE_KP_0,     A,     false, keyaction::none,       0},
    {"",                    true,  SDL_SCANCODE_KP_0,     A,     false, keyaction::none,       0},
    {"Alt up: 300 mod 256", false, SDL_SCANCODE_RALT,     0,     false, keyaction::queue,      44},
  };
  // clang-format on
  keyentry keys;
  // All rows share the one keyentry. The held KP6 must add nothing, or 6, 6, 5 would make 665 and
  // wrap to 153 instead of 65. The release of "e" in between must leave the pending digits alone.
  // The first Alt release must clear them: the second then gives 0, and the next code starts
  // afresh. Either Alt key ends a code.
  for (const event& e : events) {
    if (e.down) {
      // No row expects 0xFFFF, so this start value shows whether press wrote the word. Starting
      // from 0 would let the rows that expect 0 pass even if press left it untouched.
      uint16_t word = 0xFFFF;
      EXPECT_EQ(keys.press(e.scancode, e.modifiers, false, false, e.repeat, word), e.action) << e.name;
      // press hands the word back through its last argument, so it is compared in a statement
      // after the call.
      EXPECT_EQ(word, e.word) << e.name;
    } else {
      // release returns the word directly.
      EXPECT_EQ(keys.release(e.scancode), e.word) << e.name;
    }
  }
}
