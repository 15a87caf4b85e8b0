// Decimal text to numbers, as the standard library of the PC converts them:
// leading white space, an optional sign, then as much of a decimal number as
// the text holds. No "nan", "inf" or hexadecimal forms: they convert as far
// as a decimal number reaches, or to 0. And text made safe for messages.
#pragma once
#include <cstdint>
#include <string>

int16_t decimaltoint(const char* text);    // digits only; no digits gives 0
double decimaltodouble(const char* text);  // digits, ".", exponent; none gives 0
// The same, also telling where the number ends (text itself when there is none).
double decimaltodouble(const char* text, const char** end);

// Text fit for a message on a terminal: every byte outside printable ASCII
// (0x20..0x7E) written as \xHH, so a binary file or an odd name never sends
// raw bytes or control sequences to the terminal. Past `most` bytes the
// text is cut and "..." follows; a word quoted from a file is cut at
// QUOTED_MOST.
std::string escapedtext(const std::string& text, size_t most = std::string::npos);
inline constexpr size_t QUOTED_MOST = 40;

// Character classes of ASCII alone, the same in every locale (<cctype>'s
// follow the locale, and take an int that a negative char must not be).
inline bool asciidigit(char c) { return c >= '0' && c <= '9'; }
inline bool asciixdigit(char c) { return asciidigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool asciilowerletter(char c) { return c >= 'a' && c <= 'z'; }
// Blank, tab, line feed, vertical tab, form feed, carriage return.
inline bool asciispace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline char asciilower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
