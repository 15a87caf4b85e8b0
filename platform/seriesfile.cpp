// Series files for --series and --fit, and the batch fit of --fit.
//
// A value is converted as the point editor converts its field: the decimal
// number rounded to double, then stored as single, and refused when that
// single lies outside 0..10. A file is read whole before the series store is
// touched, so a refused file leaves the store as it was.
#include "platform/seriesfile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "approx/approx.hpp"
#include "platform/convert.hpp"

// clang-format off
static const int    maxpoints  = 20;
static const size_t maxlinelen = 4096;  // longer lines are refused, not read on
// clang-format on

namespace {

struct reader {
  const std::string& name;
  long line = 0;
  bool failed = false;

  void refuse(const std::string& what) {
    std::fprintf(stderr, "%s:%ld: %s\n", name.c_str(), line, what.c_str());
    failed = true;
  }
};

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool isseparator(char c) { return c == ',' || c == ';'; }

// The word starting at text[at], up to the next blank or separator, fit to be
// quoted in a message.
std::string word(const std::string& text, size_t at) {
  std::string w;
  for (size_t i = at; i < text.size() && !isblank(text[i]) && !isseparator(text[i]); i++)
    w += (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7F) ? '?' : text[i];
  return "\"" + w + "\"";
}

size_t skipblanks(const std::string& text, size_t at) {
  while (at < text.size() && isblank(text[at])) at++;
  return at;
}

// One value at text[at]: sets value and moves at past it, or refuses.
bool readvalue(reader& r, const std::string& text, size_t& at, const char* axis, float& value) {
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
  if (value < 0.0f || value > 10.0f) {
    r.refuse(std::string(axis) + " = " + text.substr(at, after - at) + " is outside 0..10");
    return false;
  }
  at = after;
  return true;
}

// A line without its comment: empty, or "t y" with one separator between.
// Returns 1 for a point, 0 for nothing, -1 when refused.
int readpoint(reader& r, const std::string& text, float& t, float& y) {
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

// Reads one line without its end; false at the end of the file. A line
// longer than maxlinelen is cut there and marked.
bool readline(std::FILE* file, std::string& text, bool& toolong) {
  text.clear();
  toolong = false;
  int c = std::getc(file);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(file)) {
    if (text.size() == maxlinelen) {
      toolong = true;
      break;
    }
    text += static_cast<char>(c);
  }
  return true;
}

}  // namespace

int loadseriesfile(const std::string& path) {
  const bool standardinput = path == "-";
  const std::string name = standardinput ? "(standard input)" : path;
  std::FILE* file = standardinput ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "%s: cannot open: %s\n", name.c_str(), std::strerror(errno));
    return 2;
  }
  reader r{name};
  float t[maxpoints] = {}, y[maxpoints] = {};
  int16_t count = 0;
  std::string text;
  bool toolong = false;
  while (!r.failed && readline(file, text, toolong)) {
    r.line++;
    if (toolong) {
      r.refuse("line longer than " + std::to_string(maxlinelen) + " characters");
      break;
    }
    const size_t comment = text.find('#');
    if (comment != std::string::npos) text.erase(comment);
    float tk = 0.0f, yk = 0.0f;
    const int got = readpoint(r, text, tk, yk);
    if (got < 0) break;
    if (got == 0) continue;
    if (count == maxpoints) {
      r.refuse("more than 20 points");
      break;
    }
    t[count] = tk;
    y[count] = yk;
    count++;
  }
  if (!r.failed && std::ferror(file)) {
    std::fprintf(stderr, "%s:%ld: cannot read: %s\n", name.c_str(), r.line + 1,
                 std::strerror(errno));
    r.failed = true;
  }
  if (!standardinput) std::fclose(file);
  if (!r.failed && count == 0) {
    if (r.line == 0) r.line = 1;
    r.refuse("no points");
  }
  if (r.failed) return 2;
  npoints = count;
  for (int16_t k = 0; k < maxpoints; k++) {
    tval[k] = t[k];
    yval[k] = y[k];
  }
  return 0;
}

int fitseriesfile(const std::string& path) {
  const int status = loadseriesfile(path);
  if (status != 0) return status;
  buildpowers();
  for (int16_t n = 1; n <= 5; n++) {
    buildnormal(n);
    solvepolynomial(n, coef);
    std::string block = headingtext(n) + "\n";
    for (int16_t j = 0; j < coefficientlines(n); j++) block += coefficientline(coef, n, j) + "\n";
    block += "Q=" + qtext(rmserror(coef, n)) + "\n";
    std::fputs(block.c_str(), stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
