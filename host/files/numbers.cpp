// Numbers as text: the shortest decimal that reads back to the same single
// or double, as JSON and CSV write them, and the text of a stored value in
// a series file.
#include <nlohmann/json.hpp>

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
// appended; false (nothing appended) for a value with no decimal (an
// infinity after an overflow). The JSON library is not asked to write
// numbers: it widens a single to double (0.8 would come out as
// 0.800000011920929) and writes 3 as 3.0.
template <typename real>
bool shortestof(std::string& out, real x) {
  if (!std::isfinite(x)) return false;
  char buffer[64];
#ifdef __cpp_lib_to_chars
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  out.append(buffer, static_cast<size_t>(result.ptr - buffer));
#else
  // A standard library without floating-point to_chars (the browser build's)
  // writes what to_chars writes: the fewest significant digits that read
  // back, in fixed or exponent form, whichever is shorter (fixed on a tie):
  // 10, 0.1, 2.5e-07.
  int digits = 1;
  for (;; digits++) {
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, static_cast<double>(x));
    const real back = sizeof(real) == sizeof(float) ? std::strtof(buffer, nullptr) : std::strtod(buffer, nullptr);
    if (back == x || digits >= 17) break;
  }
  const std::string exponent = buffer;
  const int power = std::atoi(std::strchr(buffer, 'e') + 1);
  std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, digits - 1 - power), static_cast<double>(x));
  out += std::strlen(buffer) <= exponent.size() ? std::string(buffer) : exponent;
#endif
  return true;
}

template <typename real>
std::string shortest(real x) {
  std::string s;
  shortestof(s, x);
  return s;
}

// JSON has no infinity: such a value is written null, as the library writes
// any non-finite number. CSV has inf and -inf, which spreadsheets and
// Python's float() read.
template <typename real>
void jsonof(std::string& out, real x) {
  if (!shortestof(out, x)) out += "null";
}

template <typename real>
void csvof(std::string& out, real x) {
  if (!shortestof(out, x)) out += std::isnan(x) ? "nan" : x > 0 ? "inf" : "-inf";
}

}  // namespace

bool appendshortest(std::string& out, float x) { return shortestof(out, x); }
bool appendshortest(std::string& out, double x) { return shortestof(out, x); }
void jsonnumber(std::string& out, float x) { jsonof(out, x); }
void jsonnumber(std::string& out, double x) { jsonof(out, x); }
void csvnumber(std::string& out, float x) { csvof(out, x); }
void csvnumber(std::string& out, double x) { csvof(out, x); }

// A string as JSON, appended. The result texts are printable ASCII, quoted
// as they stand; anything else (a file name) is escaped by the library,
// bytes that are not UTF-8 replaced.
void jsonstring(std::string& out, const std::string& text) {
  bool plain = true;
  for (char c : text) plain = plain && c >= 0x20 && c <= 0x7E && c != '"' && c != '\\';
  if (plain) {
    out += '"';
    out += text;
    out += '"';
  } else {
    out += nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  }
}

std::string jsonstring(const std::string& text) {
  std::string out;
  jsonstring(out, text);
  return out;
}

// A CSV field, quoted (quotes doubled) when it holds a separator, a quote or
// a line end.
std::string csvfield(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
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
