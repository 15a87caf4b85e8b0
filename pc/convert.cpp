// Decimal text to numbers, as the PC's standard library converts it: leading
// white space, an optional sign, then as much of a decimal number as the text
// holds; what follows is ignored. Hexadecimal, "inf" and "nan" forms are not
// numbers here, so no NaN or infinity can come out: a decimal exponent beyond
// the double range gives the largest finite double of the sign.
#include "pc/convert.hpp"

#include <locale.h>
#include <stdlib.h>

#include <cfloat>
#include <cmath>
#include <string>

// The 16-bit count field takes at most two digits; longer texts saturate
// rather than wrap, so no typed number turns into a small valid one.
int16_t decimaltoint(const char* text) {
  const char* p = text;
  while (asciispace(*p)) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int32_t value = 0;
  for (; asciidigit(*p); p++)
    if (value <= INT16_MAX + 1) value = value * 10 + (*p - '0');
  if (negative) value = -value;
  if (value > INT16_MAX) value = INT16_MAX;
  if (value < INT16_MIN) value = INT16_MIN;
  return static_cast<int16_t>(value);
}

// The decimal number is scanned here, and only its own characters are handed
// to strtod (in the C locale, whatever the host's locale says the decimal
// point is), which rounds it correctly to double. On Windows that is
// MinGW-w64's own strtod (Windows' C library has no strtod_l), correctly
// rounded too; the program never leaves the C locale it starts in there.
double decimaltodouble(const char* text, const char** end) {
  const char* p = text;
  while (asciispace(*p)) p++;
  const char* start = p;
  if (*p == '+' || *p == '-') p++;
  const char* mantissa = p;
  while (asciidigit(*p)) p++;
  bool digits = p != mantissa;
  if (*p == '.') {
    const char* fraction = ++p;
    while (asciidigit(*p)) p++;
    digits = digits || p != fraction;
  }
  if (!digits) {
    if (end) *end = text;
    return 0.0;
  }
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') q++;
    if (asciidigit(*q)) {
      while (asciidigit(*q)) q++;
      p = q;
    }
  }
  if (end) *end = p;
  const std::string number(start, p);
#ifdef _WIN32
  const double value = __mingw_strtod(number.c_str(), nullptr);
#else
  static const locale_t clocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const double value = strtod_l(number.c_str(), nullptr, clocale);
#endif
  if (std::isinf(value)) return std::copysign(DBL_MAX, value);
  return value;
}

double decimaltodouble(const char* text) { return decimaltodouble(text, nullptr); }

std::string escapedtext(const std::string& text, size_t most) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text.substr(0, most)) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b <= 0x7E) {
      out += c;
    } else {
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 0xF];
    }
  }
  return text.size() > most ? out + "..." : out;
}
