// Series files for --series, --edit and --fit, the batch fit of --fit (the
// result texts, or the stored numbers beside them as JSON Lines or CSV), and
// the series written back by --save and --edit.
//
// A value is converted as the point editor converts its field: the decimal
// number rounded to double, then stored as single, and refused when that
// single lies outside 0..10. A series is read whole before the series store
// is touched, so a refused file leaves the store as it was. Files are read
// in large blocks and decoded on the way (UTF-16 to UTF-8), so that a batch
// of thousands of files costs little more than their fits.
#include "host/seriesfile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
static const size_t maxlinelen = 4096;   // bytes of a line; longer lines are refused, not read on
static const size_t blocksize  = 65536;  // bytes read at once
// clang-format on

namespace {

// ---------------------------------------------------------------- reading

// The bytes of one input, read in blocks. A UTF-16 input (it begins with
// its byte order mark) comes out as UTF-8; a UTF-8 byte order mark is
// skipped. Lines are counted here, across the series of standard input.
struct source {
  int fd = -1;
  unsigned char block[blocksize];
  size_t at = 0, end = 0;
  bool eof = false;
  int error = 0;             // errno of a read that failed
  int utf16 = 0;             // 0 UTF-8, 1 little-endian, 2 big-endian
  unsigned char utf8[4];     // a decoded character still to give
  int utf8at = 0, utf8end = 0;
  int back = -1;             // a byte given back (after a CR)
  int unit = -1;             // a UTF-16 unit given back (after a lone high surrogate)
  long line = 0;             // lines read so far
  bool stopped = false;      // a line too long or a read error: nothing more is read
};

// Reads more into the block, keeping the bytes not yet taken.
void fill(source& in) {
  if (in.eof) return;
  if (in.at > 0) {
    std::memmove(in.block, in.block + in.at, in.end - in.at);
    in.end -= in.at;
    in.at = 0;
  }
  for (;;) {
    const ssize_t n = read(in.fd, in.block + in.end, sizeof in.block - in.end);
    if (n > 0) {
      in.end += static_cast<size_t>(n);
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) in.error = errno;
    in.eof = true;
    return;
  }
}

int rawbyte(source& in) {
  if (in.at == in.end) fill(in);
  return in.at < in.end ? in.block[in.at++] : -1;
}

// The first bytes tell the encoding.
void begin(source& in) {
  while (in.end < 3 && !in.eof) fill(in);
  const unsigned char* b = in.block;
  const size_t n = in.end;
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    in.at = 3;
  } else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    in.at = 2;
    in.utf16 = 1;
  } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    in.at = 2;
    in.utf16 = 2;
  }
}

// One UTF-16 code unit, -1 at the end (a lone last byte is a unit of its own).
int utf16unit(source& in) {
  if (in.unit >= 0) {
    const int u = in.unit;
    in.unit = -1;
    return u;
  }
  const int a = rawbyte(in);
  if (a < 0) return -1;
  const int b = rawbyte(in);
  if (b < 0) return 0xFFFD;
  return in.utf16 == 1 ? (a | b << 8) : (a << 8 | b);
}

// The next byte of the input as UTF-8, -1 at the end.
int nextbyte(source& in) {
  if (in.back >= 0) {
    const int c = in.back;
    in.back = -1;
    return c;
  }
  if (in.utf16 == 0) return rawbyte(in);
  if (in.utf8at < in.utf8end) return in.utf8[in.utf8at++];
  int unit = utf16unit(in);
  if (unit < 0) return -1;
  uint32_t code = static_cast<uint32_t>(unit);
  if (unit >= 0xD800 && unit < 0xDC00) {
    // A high surrogate and, where it belongs, the low one after it; a
    // surrogate out of its pair stands for a character that is not there.
    const int low = utf16unit(in);
    if (low >= 0xDC00 && low < 0xE000) {
      code = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
    } else {
      code = 0xFFFD;
      in.unit = low;  // the unit after it is a character of its own
    }
  } else if (unit >= 0xDC00 && unit < 0xE000) {
    code = 0xFFFD;
  }
  in.utf8at = 0;
  if (code < 0x80) return static_cast<int>(code);
  if (code < 0x800) {
    in.utf8[0] = static_cast<unsigned char>(0xC0 | code >> 6);
    in.utf8[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    in.utf8end = 2;
  } else if (code < 0x10000) {
    in.utf8[0] = static_cast<unsigned char>(0xE0 | code >> 12);
    in.utf8[1] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
    in.utf8[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    in.utf8end = 3;
  } else {
    in.utf8[0] = static_cast<unsigned char>(0xF0 | code >> 18);
    in.utf8[1] = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
    in.utf8[2] = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
    in.utf8[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    in.utf8end = 4;
  }
  return in.utf8[in.utf8at++];
}

// Reads one line without its end (LF, CR LF or CR); false at the end of the
// input. A line longer than maxlinelen is cut there and marked.
bool readline(source& in, std::string& text, bool& toolong) {
  text.clear();
  toolong = false;
  int c = nextbyte(in);
  if (c < 0) return false;
  for (; c >= 0 && c != '\n' && c != '\r'; c = nextbyte(in)) {
    if (text.size() == maxlinelen) {
      toolong = true;
      return true;
    }
    text += static_cast<char>(c);
  }
  if (c == '\r') {
    const int next = nextbyte(in);
    if (next != '\n') in.back = next;
  }
  return true;
}

// ---------------------------------------------------------------- one line

// The reading of one line: what refused it, if anything. A probe reads
// without the range check, only to see whether a line holds two numbers.
// Messages quote the line as the file has it (shown), which a line with
// decimal commas differs from only in its commas.
struct linereader {
  bool checkrange = true;
  const std::string* shown = nullptr;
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

std::string trimmed(const std::string& text) {
  const size_t first = skipblanks(text, 0);
  size_t last = text.size();
  while (last > first && isblank(text[last - 1])) last--;
  return text.substr(first, last - first);
}

// A comma between two digits may be a decimal comma.
bool decimalcomma(const std::string& text, size_t i) {
  return text[i] == ',' && i > 0 && i + 1 < text.size() && isdigit(text[i - 1]) && isdigit(text[i + 1]);
}

// The text with each comma between two digits read as a decimal point.
std::string withpoints(const std::string& text) {
  std::string dotted = text;
  for (size_t i = 0; i < text.size(); i++)
    if (decimalcomma(text, i)) dotted[i] = '.';
  return dotted;
}

// Whether a semicolon stands in the line outside quotes: then it separates
// t from y, and commas are decimal commas, as spreadsheets write them in
// many locales.
bool semicolonline(const std::string& text) {
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) return true;
  }
  return false;
}

// The same line with the decimal commas outside quotes read as points
// (those inside quotes are read with the quoted value).
std::string semicolonpoints(const std::string& text) {
  std::string dotted = text;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '"') quoted = !quoted;
    if (!quoted && decimalcomma(text, i)) dotted[i] = '.';
  }
  return dotted;
}

// One value at text[at], bare or in double quotes: sets value and moves at
// past it, or refuses.
bool readvalue(linereader& r, const std::string& text, size_t& at, const char* axis, float& value) {
  const std::string& shown = r.shown != nullptr ? *r.shown : text;
  double converted = 0.0;
  size_t after = at;
  std::string valuetext;  // as a range refusal quotes it
  if (text[at] == '"') {
    const size_t close = text.find('"', at + 1);
    if (close == std::string::npos) {
      r.refuse("a quote without its closing quote: \"" + escapedtext(shown.substr(at + 1), QUOTED_MOST) + "\"");
      return false;
    }
    valuetext = trimmed(shown.substr(at + 1, close - at - 1));
    const std::string inside = withpoints(valuetext);
    const char* start = inside.c_str();
    const char* end = start;
    converted = decimaltodouble(start, &end);
    after = close + 1;
    if (end == start || *end != '\0' || (after < text.size() && !isblank(text[after]) && !isseparator(text[after]))) {
      r.refuse("\"" + escapedtext(shown.substr(at + 1, close - at - 1), QUOTED_MOST) + "\" is not a number");
      return false;
    }
  } else {
    const char* start = text.c_str() + at;
    const char* end = start;
    converted = decimaltodouble(start, &end);
    after = at + static_cast<size_t>(end - start);
    if (end == start || (after < text.size() && !isblank(text[after]) && !isseparator(text[after]))) {
      r.refuse(word(shown, at) + " is not a number");
      return false;
    }
    valuetext = shown.substr(at, after - at);
  }
  value = static_cast<float>(converted);
  if (value == 0.0f) value = 0.0f;  // "-0" is stored as 0, as the cell editor stores it
  if (r.checkrange && (value < 0.0f || value > 10.0f)) {
    r.refuse(std::string(axis) + " = " + escapedtext(valuetext) + " is outside 0..10");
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

// A line that is not a point as it stands (and has no semicolon), but holds
// two numbers once each comma between two digits is read as a decimal point
// ("1,5 2,5", "3 0,25", "1, 2,5"), was written with decimal commas where a
// comma also separates: the refusal says where they are read and names the
// first such number. Empty when the line is not of that kind.
std::string decimalcommarefusal(const std::string& text) {
  size_t first = std::string::npos;
  for (size_t i = 0; i < text.size() && first == std::string::npos; i++)
    if (decimalcomma(text, i)) first = i;
  if (first == std::string::npos) return "";
  const std::string dotted = withpoints(text);
  linereader probe{false, nullptr, ""};
  float t = 0.0f, y = 0.0f;
  if (readpoint(probe, dotted, t, y) != 1) return "";
  auto innumber = [&](size_t k) {
    const char c = text[k];
    return isdigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || decimalcomma(text, k);
  };
  size_t begin = first, end = first;
  while (begin > 0 && innumber(begin - 1)) begin--;
  while (end < text.size() && innumber(end)) end++;
  return "\"" + escapedtext(text.substr(begin, end - begin)) +
         "\": a decimal comma is read only where a semicolon separates t and y (1,5;2,5) or in quotes; "
         "else write " +
         escapedtext(dotted.substr(begin, end - begin));
}

// A header row: two names (neither begins as a number does), separated as
// a point's t and y are: by the line's semicolon, else its comma, else its
// tab, else blanks; each may stand in quotes. Sets names for a message.
bool headerrow(const std::string& text, std::string& names) {
  char separator = ' ';
  for (char c : {';', ',', '\t'})
    if (separator == ' ' && text.find(c) != std::string::npos) separator = c;
  std::vector<std::string> fields;
  if (separator == ' ') {
    for (size_t at = skipblanks(text, 0); at < text.size(); at = skipblanks(text, at)) {
      size_t end = at;
      while (end < text.size() && !isblank(text[end])) end++;
      fields.push_back(text.substr(at, end - at));
      at = end;
    }
  } else {
    size_t at = 0;
    for (size_t next; (next = text.find(separator, at)) != std::string::npos; at = next + 1)
      fields.push_back(trimmed(text.substr(at, next - at)));
    fields.push_back(trimmed(text.substr(at)));
  }
  if (fields.size() != 2) return false;
  for (std::string& f : fields) {
    if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = trimmed(f.substr(1, f.size() - 2));
    if (f.empty() || isdigit(f[0]) || f[0] == '+' || f[0] == '-' || f[0] == '.' || f[0] == ',' || f[0] == '"')
      return false;
  }
  names = "\"" + escapedtext(fields[0], QUOTED_MOST) + "\", \"" + escapedtext(fields[1], QUOTED_MOST) + "\"";
  return true;
}

// ---------------------------------------------------------------- one series

struct seriesread {
  int16_t count = 0;
  float t[maxpoints] = {}, y[maxpoints] = {};
  long line = 0;  // the line a refusal names (0: none)
  std::string refusal;
};

enum class readresult { points, refused, nothing, end };

bool blankline(const std::string& text) { return skipblanks(text, 0) == text.size(); }

// What refuses one line of a series, or "" when it is a point (added) or
// nothing. header tells whether the series has its header row.
std::string readseriesline(seriesread& s, std::string& text, bool& header) {
  const size_t comment = text.find('#');
  if (comment != std::string::npos) text.erase(comment);
  if (text.find('\0') != std::string::npos)
    return "a NUL byte: a series file is text, UTF-8 or UTF-16 with a byte order mark";
  const bool semicolons = semicolonline(text);
  const std::string dotted = semicolons ? semicolonpoints(text) : text;
  linereader r;
  r.shown = &text;
  float tk = 0.0f, yk = 0.0f;
  const int got = readpoint(r, dotted, tk, yk);
  if (got == 0) return "";
  if (got < 0) {
    std::string names;
    if (headerrow(text, names)) {
      if (s.count == 0 && !header) {
        header = true;
        return "";
      }
      return names + ": a header row must be the first line";
    }
    const std::string commas = semicolons ? "" : decimalcommarefusal(text);
    return commas.empty() ? r.refusal : commas;
  }
  if (s.count == maxpoints) return "more than 20 points";
  s.t[s.count] = tk;
  s.y[s.count] = yk;
  s.count++;
  return "";
}

// One series: the whole input, or with blankends the lines up to the next
// blank line (blank lines before them are skipped). In a refused series of
// standard input the lines up to the next blank line are passed over; a
// line too long or a read error ends the input.
readresult readseries(source& in, bool blankends, seriesread& s) {
  s = seriesread{};
  std::string text;
  bool toolong = false, started = false, header = false;
  while (!in.stopped && readline(in, text, toolong)) {
    in.line++;
    if (toolong) {
      if (s.refusal.empty()) {
        s.refusal = "line longer than " + std::to_string(maxlinelen) + " characters";
        s.line = in.line;
      }
      in.stopped = true;
      break;
    }
    if (blankline(text)) {
      if (blankends && started) break;
      continue;
    }
    started = true;
    if (!s.refusal.empty()) continue;
    s.refusal = readseriesline(s, text, header);
    if (!s.refusal.empty()) {
      s.line = in.line;
      if (!blankends) break;
    }
  }
  if (in.error != 0 && s.refusal.empty()) {
    s.line = in.line + 1;
    s.refusal = std::string("cannot read: ") + std::strerror(in.error);
    in.error = 0;  // said once
    in.stopped = true;
    started = true;
  }
  if (!s.refusal.empty()) return readresult::refused;
  if (blankends && !started) return readresult::end;
  if (s.count == 0) {
    if (blankends) return readresult::nothing;
    s.line = in.line == 0 ? 1 : in.line;
    s.refusal = "no points";
    return readresult::refused;
  }
  return readresult::points;
}

// The input of a path ("-" is standard input); false with the reason.
bool openinput(source& in, const std::string& path, std::string& why) {
  if (path == "-") {
    in.fd = 0;
  } else {
    in.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
      why = std::string("cannot open: ") + std::strerror(errno);
      return false;
    }
  }
  begin(in);
  return true;
}

void closeinput(source& in) {
  if (in.fd > 0) close(in.fd);
  in.fd = -1;
}

std::string shownname(const std::string& path) { return path == "-" ? "(standard input)" : escapedtext(path); }

void putstore(const seriesread& s) {
  npoints = s.count;
  for (int16_t k = 0; k < maxpoints; k++) {
    tval[k] = s.t[k];
    yval[k] = s.y[k];
  }
}

void sayrefusal(const std::string& path, long line, const std::string& why) {
  const std::string where = line > 0 ? ":" + std::to_string(line) : "";
  std::fprintf(stderr, "trendal: %s%s: %s\n", shownname(path).c_str(), where.c_str(), why.c_str());
}

// ---------------------------------------------------------------- numbers out

// The shortest decimal that reads back to the same single or double,
// appended; false (nothing appended) for a value with no decimal (an
// infinity after an overflow). The JSON library is not asked to write
// numbers: it widens a single to double (0.8 would come out as
// 0.800000011920929) and writes 3 as 3.0.
template <typename real>
bool appendshortest(std::string& out, real x) {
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
  appendshortest(s, x);
  return s;
}

// JSON has no infinity: such a value is written null, as the library writes
// any non-finite number. CSV has inf and -inf, which spreadsheets and
// Python's float() read.
template <typename real>
void jsonnumber(std::string& out, real x) {
  if (!appendshortest(out, x)) out += "null";
}

template <typename real>
void csvnumber(std::string& out, real x) {
  if (!appendshortest(out, x)) out += std::isnan(x) ? "nan" : x > 0 ? "inf" : "-inf";
}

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

// The texts of degree n's result block as the results table shows them:
// the heading, each coefficient line, "Q=" and the Q text.
std::vector<std::string> resulttexts(int16_t n, double q) {
  std::vector<std::string> lines{headingtext(n)};
  for (int16_t j = 0; j < coefficientlines(n); j++) lines.push_back(coefficientline(coef, n, j));
  lines.push_back("Q=" + qtext(q));
  return lines;
}

std::string refusalresults(fitformat format, const std::string& file, int series, long line,
                           const std::string& why) {
  switch (format) {
    case fitformat::json:
      return "{\"file\": " + jsonstring(file) + ", \"series\": " + std::to_string(series) +
             (line > 0 ? ", \"line\": " + std::to_string(line) : std::string()) + ", \"error\": " + jsonstring(why) +
             "}\n";
    case fitformat::csv:
      return csvfield(file) + "," + std::to_string(series) + ",,,,,,,,,,," +
             csvfield(line > 0 ? "line " + std::to_string(line) + ": " + why : why) + "\n";
    case fitformat::text: break;
  }
  return "";
}

// ---------------------------------------------------------------- output

// Standard output of the batch, gathered in large writes. In the text form
// a heading names each series once a second one shows that there is more
// than one; until then the first series' results are held back.
struct batchoutput {
  fitformat format = fitformat::text;
  std::string buffer;
  std::string heldheading, held;
  int series = 0;
  bool headed = false;  // a series has been shown under its heading
  int error = 0;        // errno of a write that failed

  void put(const std::string& text) {
    buffer += text;
    if (buffer.size() >= blocksize) flush();
  }

  void flush() {
    if (!buffer.empty() && error == 0 && std::fwrite(buffer.data(), 1, buffer.size(), stdout) != buffer.size())
      error = errno != 0 ? errno : EIO;
    buffer.clear();
  }

  void show(const std::string& heading, const std::string& text) {
    if (text.empty()) return;
    put(std::string(headed ? "\n" : "") + "==> " + heading + " <==\n" + text);
    headed = true;
  }

  void result(const std::string& heading, const std::string& text) {
    if (format != fitformat::text) {
      put(text);
      return;
    }
    if (++series == 1) {
      heldheading = heading;
      held = text;
      return;
    }
    if (series == 2) show(heldheading, held);
    show(heading, text);
  }

  // False (said on standard error) when standard output failed.
  bool finish() {
    if (format == fitformat::text && series == 1) put(held);
    flush();
    if (std::fflush(stdout) != 0 && error == 0) error = errno;
    if (std::ferror(stdout) && error == 0) error = EIO;
    if (error == 0) return true;
    std::fprintf(stderr, "trendal: standard output: %s\n", std::strerror(error));
    return false;
  }
};

}  // namespace

int loadseriesfile(const std::string& path) {
  source in;
  std::string why;
  if (!openinput(in, path, why)) {
    sayrefusal(path, 0, why);
    return 2;
  }
  seriesread s;
  const readresult got = readseries(in, false, s);
  closeinput(in);
  if (got != readresult::points) {
    sayrefusal(path, s.line, s.refusal);
    return 2;
  }
  putstore(s);
  return 0;
}

std::string csvheader() { return "file,series,degree,c0,c1,c2,c3,c4,c5,q,exchanges,complete,error\n"; }

namespace {

// fitresults, appended to out: the batch writes straight into its output.
void appendresults(std::string& out, fitformat format, const std::string& file, int series) {
  buildpowers();
  const std::string name = format == fitformat::json ? jsonstring(file) : csvfield(file);
  const std::string number = std::to_string(series);
  if (format == fitformat::json) {
    out += "{\"file\": ";
    out += name;
    out += ", \"series\": ";
    out += number;
    out += ", \"points\": [";
    for (int16_t k = 0; k < npoints; k++) {
      out += k ? ", [" : "[";
      jsonnumber(out, tval[k]);
      out += ", ";
      jsonnumber(out, yval[k]);
      out += ']';
    }
    out += "], \"fits\": [";
  }
  for (int16_t n = 1; n <= 5; n++) {
    buildnormal(n);
    solvepolynomial(n, coef);
    const double q = rmserror(coef, n);
    const char* complete = nexchanges == nunknowns ? "true" : "false";
    switch (format) {
      case fitformat::text:
        for (const std::string& line : resulttexts(n, q)) {
          out += line;
          out += '\n';
        }
        break;
      case fitformat::json: {
        out += n > 1 ? ", {\"degree\": " : "{\"degree\": ";
        out += static_cast<char>('0' + n);
        out += ", \"coefficients\": [";
        for (int16_t j = 0; j <= n; j++) {
          if (j) out += ", ";
          jsonnumber(out, coef[j]);
        }
        out += "], \"q\": ";
        jsonnumber(out, q);
        out += ", \"exchanges\": ";
        out += std::to_string(nexchanges);
        out += ", \"complete\": ";
        out += complete;
        out += ", \"text\": [";
        const std::vector<std::string> lines = resulttexts(n, q);
        for (size_t i = 0; i < lines.size(); i++) {
          if (i) out += ", ";
          jsonstring(out, lines[i]);
        }
        out += "]}";
        break;
      }
      case fitformat::csv:
        out += name;
        out += ',';
        out += number;
        out += ',';
        out += static_cast<char>('0' + n);
        for (int16_t j = 0; j <= 5; j++) {
          out += ',';
          if (j <= n) csvnumber(out, coef[j]);
        }
        out += ',';
        csvnumber(out, q);
        out += ',';
        out += std::to_string(nexchanges);
        out += ',';
        out += complete;
        out += ",\n";
        break;
    }
  }
  if (format == fitformat::json) out += "]}\n";
}

}  // namespace

std::string fitresults(fitformat format, const std::string& file, int series) {
  std::string out;
  appendresults(out, format, file, series);
  return out;
}

int fitseriesfiles(const std::vector<std::string>& paths, fitformat format) {
  batchoutput output;
  output.format = format;
  if (format == fitformat::csv) output.put(csvheader());
  bool refused = false;
  for (const std::string& path : paths) {
    const bool standardinput = path == "-";
    // The name a series goes by: its file, or standard input's series number.
    auto heading = [&](int k) { return standardinput ? "(standard input), series " + std::to_string(k) : escapedtext(path); };
    auto refuse = [&](int k, long line, const std::string& why) {
      refused = true;
      sayrefusal(path, line, why);
      output.result(heading(k), refusalresults(format, path, k, line, why));
    };
    source in;
    std::string why;
    if (!openinput(in, path, why)) {
      refuse(1, 0, why);
      continue;
    }
    int k = 0;
    for (bool more = true; more && output.error == 0;) {
      seriesread s;
      switch (readseries(in, standardinput, s)) {
        case readresult::points:
          putstore(s);
          k++;
          if (format == fitformat::text) {
            output.result(heading(k), fitresults(format, path, k));
          } else {
            appendresults(output.buffer, format, path, k);
            output.put("");
          }
          break;
        case readresult::refused: refuse(++k, s.line, s.refusal); break;
        case readresult::nothing: break;
        case readresult::end: more = false; break;
      }
      more = more && standardinput;
    }
    // Standard input that held no series at all is refused as an empty file is.
    if (k == 0) refuse(1, in.line == 0 ? 1 : in.line, "no points");
    closeinput(in);
    if (output.error != 0) break;
  }
  if (!output.finish()) return 1;
  return refused ? 2 : 0;
}

// ---------------------------------------------------------------- writing

namespace {

// A stored single as the shortest decimal that the loader's own conversion
// (decimal to double, then to single) reads back to it; a value where the
// two roundings part (none of the usual ones) is written with the digits of
// its double.
std::string storedtext(float x) {
  const std::string s = shortest(x);
  if (static_cast<float>(decimaltodouble(s.c_str())) == x) return s;
  return shortest(static_cast<double>(x));
}

bool writeall(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string seriesfiletext() {
  std::string text;
  for (int16_t k = 0; k < npoints; k++) text += storedtext(tval[k]) + " " + storedtext(yval[k]) + "\n";
  return text;
}

bool saveseriesfile(const std::string& path, bool keepprevious, std::string& why) {
  const std::string text = seriesfiletext();
  // A link is followed: the file it leads to is the one written.
  std::string target = path;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    why = std::strerror(EISDIR);
    return false;
  }
  // A device or a pipe is written as it stands: nothing may be renamed over it.
  if (exists && !S_ISREG(st.st_mode)) {
    const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    const bool ok = fd >= 0 && writeall(fd, text);
    const int error = errno;
    if (fd >= 0 && close(fd) != 0 && ok) {
      why = std::strerror(errno);
      return false;
    }
    if (!ok) why = std::strerror(error);
    return ok;
  }
  // A regular or new file: the series goes into a new file beside it, which
  // takes the name once it is written whole, so that a failed write leaves
  // the file that was there as it was.
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~mask)) == 0 && writeall(fd, text) && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  const std::string previous = target + "~";
  if (ok && keepprevious && exists && rename(target.c_str(), previous.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
    if (keepprevious && exists) rename(previous.c_str(), target.c_str());
  }
  if (!ok) {
    unlink(temp.c_str());
    why = std::strerror(error);
  }
  return ok;
}
