// Series files for --series and --fit, and the batch fit of --fit (the
// result texts, or with --json the stored numbers beside them).
//
// A value is converted as the point editor converts its field: the decimal
// number rounded to double, then stored as single, and refused when that
// single lies outside 0..10. A file is read whole before the series store is
// touched, so a refused file leaves the store as it was.
#include "host/seriesfile.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "approx/approx.hpp"
#include "pc/convert.hpp"

// clang-format off
static const int    maxpoints  = 20;
static const size_t maxlinelen = 4096;  // longer lines are refused, not read on
// clang-format on

namespace {

// The reading of one line: what refused it, if anything. A probe reads
// without the range check, only to see whether a line holds two numbers.
struct linereader {
  bool checkrange = true;
  std::string refusal;

  void refuse(const std::string& what) { refusal = what; }
};

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool isseparator(char c) { return c == ',' || c == ';'; }
bool isdigit(char c) { return c >= '0' && c <= '9'; }

// The word starting at text[at], up to the next blank or separator, fit to be
// quoted in a message.
std::string word(const std::string& text, size_t at) {
  size_t end = at;
  while (end < text.size() && !isblank(text[end]) && !isseparator(text[end])) end++;
  return "\"" + escapedtext(text.substr(at, end - at), QUOTED_MOST) + "\"";
}

size_t skipblanks(const std::string& text, size_t at) {
  while (at < text.size() && isblank(text[at])) at++;
  return at;
}

// One value at text[at]: sets value and moves at past it, or refuses.
bool readvalue(linereader& r, const std::string& text, size_t& at, const char* axis, float& value) {
  const char* start = text.c_str() + at;
  const char* end = start;
  const double converted = decimaltodouble(start, &end);
  const size_t after = at + static_cast<size_t>(end - start);
  if (end == start || (after < text.size() && !isblank(text[after]) && !isseparator(text[after]))) {
    r.refuse(word(text, at) + " is not a number");
    return false;
  }
  value = static_cast<float>(converted);
  if (value == 0.0f) value = 0.0f;  // "-0" is stored as 0, as the cell editor stores it
  if (r.checkrange && (value < 0.0f || value > 10.0f)) {
    r.refuse(std::string(axis) + " = " + escapedtext(text.substr(at, after - at)) + " is outside 0..10");
    return false;
  }
  at = after;
  return true;
}

// A line without its comment: empty, or "t y" with one separator between.
// Returns 1 for a point, 0 for nothing, -1 when refused.
int readpoint(linereader& r, const std::string& text, float& t, float& y) {
  size_t at = skipblanks(text, 0);
  if (at == text.size()) return 0;
  if (isseparator(text[at])) {
    r.refuse(std::string("missing t before \"") + text[at] + "\"");
    return -1;
  }
  if (!readvalue(r, text, at, "t", t)) return -1;
  at = skipblanks(text, at);
  if (at < text.size() && isseparator(text[at])) at = skipblanks(text, at + 1);
  if (at == text.size()) {
    r.refuse("only one number; a point is t and y");
    return -1;
  }
  if (isseparator(text[at])) {
    r.refuse(std::string("missing y before \"") + text[at] + "\"");
    return -1;
  }
  if (!readvalue(r, text, at, "y", y)) return -1;
  at = skipblanks(text, at);
  if (at < text.size()) {
    r.refuse("more than two values; a point is t and y");
    return -1;
  }
  return 1;
}

// A comma between two digits may be a decimal comma.
bool decimalcomma(const std::string& text, size_t i) {
  return text[i] == ',' && i > 0 && i + 1 < text.size() && isdigit(text[i - 1]) && isdigit(text[i + 1]);
}

// A comma is also a separator, so "1,5" is the point t = 1, y = 5. A line
// that cannot be read as it stands, but holds two numbers once each comma
// between two digits is read as a decimal point ("1,5 2,5", "1,5;2",
// "3 0,25"), was written with decimal commas: the refusal says so and names
// the first such number. Empty when the line is not of that kind.
std::string decimalcommarefusal(const std::string& text) {
  std::string dotted = text;
  size_t first = std::string::npos;
  for (size_t i = 0; i < text.size(); i++)
    if (decimalcomma(text, i)) {
      dotted[i] = '.';
      if (first == std::string::npos) first = i;
    }
  if (first == std::string::npos) return "";
  linereader probe{false, ""};
  float t = 0.0f, y = 0.0f;
  if (readpoint(probe, dotted, t, y) != 1) return "";
  auto innumber = [&](size_t k) {
    const char c = text[k];
    return isdigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || decimalcomma(text, k);
  };
  size_t begin = first, end = first;
  while (begin > 0 && innumber(begin - 1)) begin--;
  while (end < text.size() && innumber(end)) end++;
  return "\"" + escapedtext(text.substr(begin, end - begin)) + "\": decimal commas are not read; write " +
         escapedtext(dotted.substr(begin, end - begin));
}

// Reads one line without its end (LF, CR LF or CR); false at the end of the
// file. A line longer than maxlinelen is cut there and marked.
bool readline(std::FILE* file, std::string& text, bool& toolong) {
  text.clear();
  toolong = false;
  int c = std::getc(file);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n' && c != '\r'; c = std::getc(file)) {
    if (text.size() == maxlinelen) {
      toolong = true;
      return true;
    }
    text += static_cast<char>(c);
  }
  if (c == '\r') {
    const int next = std::getc(file);
    if (next != '\n' && next != EOF) std::ungetc(next, file);
  }
  return true;
}

}  // namespace

int loadseriesfile(const std::string& path) {
  const bool standardinput = path == "-";
  const std::string name = standardinput ? "(standard input)" : escapedtext(path);
  std::FILE* file = standardinput ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "%s: cannot open: %s\n", name.c_str(), std::strerror(errno));
    return 2;
  }
  float t[maxpoints] = {}, y[maxpoints] = {};
  int16_t count = 0;
  long line = 0;
  std::string text, refusal;
  bool toolong = false;
  while (refusal.empty() && readline(file, text, toolong)) {
    line++;
    if (toolong) {
      refusal = "line longer than " + std::to_string(maxlinelen) + " characters";
      break;
    }
    // A byte order mark is how some editors begin a UTF-8 file.
    if (line == 1 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    const size_t comment = text.find('#');
    if (comment != std::string::npos) text.erase(comment);
    linereader r;
    float tk = 0.0f, yk = 0.0f;
    const int got = readpoint(r, text, tk, yk);
    if (got < 0) {
      refusal = decimalcommarefusal(text);
      if (refusal.empty()) refusal = r.refusal;
      break;
    }
    if (got == 0) continue;
    if (count == maxpoints) {
      refusal = "more than 20 points";
      break;
    }
    t[count] = tk;
    y[count] = yk;
    count++;
  }
  if (refusal.empty() && std::ferror(file)) {
    line++;
    refusal = std::string("cannot read: ") + std::strerror(errno);
  }
  if (!standardinput) std::fclose(file);
  if (refusal.empty() && count == 0) {
    if (line == 0) line = 1;
    refusal = "no points";
  }
  if (!refusal.empty()) {
    std::fprintf(stderr, "%s:%ld: %s\n", name.c_str(), line, refusal.c_str());
    return 2;
  }
  npoints = count;
  for (int16_t k = 0; k < maxpoints; k++) {
    tval[k] = t[k];
    yval[k] = y[k];
  }
  return 0;
}

// The texts of degree n's result block as the results table shows them:
// the heading, each coefficient line, "Q=" and the Q text.
static std::vector<std::string> resulttexts(int16_t n, double q) {
  std::vector<std::string> lines{headingtext(n)};
  for (int16_t j = 0; j < coefficientlines(n); j++) lines.push_back(coefficientline(coef, n, j));
  lines.push_back("Q=" + qtext(q));
  return lines;
}

// The shortest decimal that reads back to the same single or double. The
// JSON library is not asked to write numbers: it widens a single to double
// (0.8 would come out as 0.800000011920929) and writes 3 as 3.0. JSON has no
// infinity, so a value that overflowed is written null, as the library
// writes any non-finite number.
template <typename real>
static std::string shortest(real x) {
  if (!std::isfinite(x)) return "null";
  char buffer[64];
#ifdef __cpp_lib_to_chars
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, static_cast<size_t>(result.ptr - buffer));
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
  return std::strlen(buffer) <= exponent.size() ? std::string(buffer) : exponent;
#endif
}

// A string as JSON, escaped by the library (non-ASCII as \u escapes).
static std::string jsonstring(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// The JSON document opens with the stored points; then comes a line per
// degree with the stored coefficients, Q, the solver's exchange count and
// the screen texts.
static std::string jsonpoints() {
  std::string out = "{\"points\": [";
  for (int16_t k = 0; k < npoints; k++)
    out += (k ? ", [" : "[") + shortest(tval[k]) + ", " + shortest(yval[k]) + "]";
  return out + "],\n \"fits\": [\n";
}

static std::string jsonfit(int16_t n, double q, const std::vector<std::string>& lines) {
  std::string out = "  {\"degree\": " + std::to_string(n) + ", \"coefficients\": [";
  for (int16_t j = 0; j <= n; j++) out += (j ? ", " : "") + shortest(coef[j]);
  out += "], \"q\": " + shortest(q) + ", \"exchanges\": " + std::to_string(nexchanges) + ", \"text\": [";
  for (size_t i = 0; i < lines.size(); i++) out += (i ? ", " : "") + jsonstring(lines[i]);
  return out + (n < 5 ? "]},\n" : "]}\n ]}\n");
}

int fitseriesfile(const std::string& path, bool json) {
  const int status = loadseriesfile(path);
  if (status != 0) return status;
  buildpowers();
  std::string out = json ? jsonpoints() : "";
  for (int16_t n = 1; n <= 5; n++) {
    buildnormal(n);
    solvepolynomial(n, coef);
    const double q = rmserror(coef, n);
    const std::vector<std::string> lines = resulttexts(n, q);
    if (json) {
      out += jsonfit(n, q, lines);
    } else {
      for (const std::string& line : lines) out += line + "\n";
    }
  }
  std::fputs(out.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
