// Decimal text to numbers, as the standard library of the PC converts them:
// leading white space, an optional sign, then as much of a decimal number as
// the text holds. No "nan", "inf" or hexadecimal forms: they convert as far
// as a decimal number reaches, or to 0.
#pragma once
#include <cstdint>

int16_t decimaltoint(const char* text);   // digits only; no digits gives 0
double decimaltodouble(const char* text); // digits, ".", exponent; none gives 0
// The same, also telling where the number ends (text itself when there is none).
double decimaltodouble(const char* text, const char** end);
