// Numbers as text: the shortest decimal that reads back to the same single
// or double, as JSON and CSV write them, and the text of a stored value in
// a series file.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/files/files.hpp"
#include "pc/convert.hpp"

namespace {

// The shortest decimal that reads back to the same single or double,
// written at p (which has NUMBERROOM bytes); its end, or p itself for a
// value with no decimal (an infinity after an overflow). The JSON library
// is not asked to write numbers: it widens a single to double (0.8 would
// come out as 0.800000011920929) and writes 3 as 3.0.
template <typename real>
char* shortestat(char* p, real x) {
  if (!std::isfinite(x)) return p;
#ifdef __cpp_lib_to_chars
  return std::to_chars(p, p + NUMBERROOM, x).ptr;
#else
  // A standard library without floating-point to_chars (the browser build's)
  // writes what to_chars writes: the fewest significant digits that read
  // back, in fixed or exponent form, whichever is shorter (fixed on a tie):
  // 10, 0.1, 2.5e-07.
  char buffer[64];
  int digits = 1;
  for (;; digits++) {
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, static_cast<double>(x));
    const real back = sizeof(real) == sizeof(float) ? std::strtof(buffer, nullptr) : std::strtod(buffer, nullptr);
    if (back == x || digits >= 17) break;
  }
  const std::string exponent = buffer;
  const int power = std::atoi(std::strchr(buffer, 'e') + 1);
  std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, digits - 1 - power), static_cast<double>(x));
  const std::string shorter = std::strlen(buffer) <= exponent.size() ? std::string(buffer) : exponent;
  std::memcpy(p, shorter.data(), shorter.size());
  return p + shorter.size();
#endif
}

template <typename real>
bool shortestof(std::string& out, real x) {
  char buffer[NUMBERROOM];
  const char* end = shortestat(buffer, x);
  out.append(buffer, static_cast<size_t>(end - buffer));
  return end != buffer;
}

template <typename real>
std::string shortest(real x) {
  std::string s;
  shortestof(s, x);
  return s;
}

char* written(char* p, const char* text) {
  const size_t n = std::strlen(text);
  std::memcpy(p, text, n);
  return p + n;
}

// JSON has no infinity: such a value is written null, as the library writes
// any non-finite number. CSV has inf and -inf, which spreadsheets and
// Python's float() read.
template <typename real>
char* jsonof(char* p, real x) {
  char* end = shortestat(p, x);
  return end != p ? end : written(p, "null");
}

template <typename real>
char* csvof(char* p, real x) {
  char* end = shortestat(p, x);
  return end != p ? end : written(p, std::isnan(x) ? "nan" : x > 0 ? "inf" : "-inf");
}

}  // namespace

bool appendshortest(std::string& out, float x) { return shortestof(out, x); }
bool appendshortest(std::string& out, double x) { return shortestof(out, x); }
char* jsonnumber(char* p, float x) { return jsonof(p, x); }
char* jsonnumber(char* p, double x) { return jsonof(p, x); }
char* csvnumber(char* p, float x) { return csvof(p, x); }
char* csvnumber(char* p, double x) { return csvof(p, x); }

char* writecount(char* p, long k) { return std::to_chars(p, p + NUMBERROOM, k).ptr; }

namespace {

// The length of the well-formed UTF-8 character at text[at] (no overlong
// form, no surrogate, none past U+10FFFF), 0 when the byte there begins none;
// code is the character.
size_t utf8character(const std::string& text, size_t at, uint32_t& code) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(at);
  if (b < 0x80) {
    code = b;
    return 1;
  }
  size_t length = 0;
  uint32_t least = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2, least = 0x80, code = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, least = 0x800, code = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, least = 0x10000, code = b & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (size_t k = 1; k < length; k++) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + k) & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
  return length;
}

// A byte as messages show it (\xFF), and a UTF-16 unit as the JSON library
// writes it (\u00e9).
void appendbyte(std::string& out, unsigned char b) {
  out += "\\x";
  out += "0123456789ABCDEF"[b >> 4];
  out += "0123456789ABCDEF"[b & 0xF];
}

void appendunit(std::string& out, uint32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += "0123456789abcdef"[unit >> shift & 0xF];
}

}  // namespace

// A string as JSON, appended. The result texts are printable ASCII, quoted
// as they stand; anything else (a file name) is escaped as the JSON library
// escapes it, with its bytes that are not UTF-8 as \xHH (the backslash
// itself escaped).
void jsonstring(std::string& out, const std::string& text) {
  out += '"';
  size_t plain = 0;  // text[plain, at) is still to be written as it stands
  for (size_t at = 0; at < text.size();) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      at++;
      continue;
    }
    out.append(text, plain, at - plain);
    uint32_t code = 0;
    const size_t length = utf8character(text, at, code);
    if (length == 0) {
      out += '\\';
      appendbyte(out, b);
    } else if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code == '\b' || code == '\f' || code == '\n' || code == '\r' || code == '\t') {
      out += '\\';
      out += "btnvfr"[code - '\b'];
    } else if (code < 0x10000) {
      appendunit(out, code);
    } else {
      appendunit(out, 0xD800 + ((code - 0x10000) >> 10));
      appendunit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
    }
    at += length == 0 ? 1 : length;
    plain = at;
  }
  out.append(text, plain, text.size() - plain);
  out += '"';
}

std::string jsonstring(const std::string& text) {
  std::string out;
  jsonstring(out, text);
  return out;
}

// A CSV field, its bytes that are not UTF-8 as \xHH, quoted (quotes
// doubled) when it holds a separator, a quote or a line end.
std::string csvfield(const std::string& text) {
  std::string valid;
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    const size_t length = utf8character(text, at, code);
    if (length == 0) {
      appendbyte(valid, static_cast<unsigned char>(text[at++]));
    } else {
      valid.append(text, at, length);
      at += length;
    }
  }
  if (valid.find_first_of(",\"\r\n") == std::string::npos) return valid;
  std::string out = "\"";
  for (char c : valid) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A stored single as the shortest decimal that the loader's own conversion
// (decimal to double, then to single) reads back to it; a value where the
// two roundings part (none of the usual ones) is written with the digits of
// its double.
std::string storedtext(float x) {
  const std::string s = shortest(x);
  if (static_cast<float>(decimaltodouble(s.c_str())) == x) return s;
  return shortest(static_cast<double>(x));
}
