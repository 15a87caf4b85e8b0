// One line of a series file: a point, t and y, as its fields and separators
// give them (blanks, a tab, a comma or a semicolon, quotes, decimal commas),
// or a header row, or what refuses the line.
#include <vector>

#include "host/files/files.hpp"
#include "pc/convert.hpp"

namespace {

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

bool isseparator(char c) { return c == ',' || c == ';'; }

// The word starting at text[at], up to the next blank or separator, fit to be
// quoted in a message.
std::string word(const std::string& text, size_t at) {
  size_t end = at;
  while (end < text.size() && !asciispace(text[end]) && !isseparator(text[end])) end++;
  return "\"" + escapedtext(text.substr(at, end - at), QUOTED_MOST) + "\"";
}

size_t skipblanks(const std::string& text, size_t at) {
  while (at < text.size() && asciispace(text[at])) at++;
  return at;
}

std::string trimmed(const std::string& text) {
  const size_t first = skipblanks(text, 0);
  size_t last = text.size();
  while (last > first && asciispace(text[last - 1])) last--;
  return text.substr(first, last - first);
}

// A comma between two digits may be a decimal comma.
bool decimalcomma(const std::string& text, size_t i) {
  return text[i] == ',' && i > 0 && i + 1 < text.size() && asciidigit(text[i - 1]) && asciidigit(text[i + 1]);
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
    if (end == start || *end != '\0' ||
        (after < text.size() && !asciispace(text[after]) && !isseparator(text[after]))) {
      r.refuse("\"" + escapedtext(shown.substr(at + 1, close - at - 1), QUOTED_MOST) + "\" is not a number");
      return false;
    }
  } else {
    const char* start = text.c_str() + at;
    const char* end = start;
    converted = decimaltodouble(start, &end);
    after = at + static_cast<size_t>(end - start);
    if (end == start || (after < text.size() && !asciispace(text[after]) && !isseparator(text[after]))) {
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
    return asciidigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' || decimalcomma(text, k);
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
      while (end < text.size() && !asciispace(text[end])) end++;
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
    if (f.empty() || asciidigit(f[0]) || f[0] == '+' || f[0] == '-' || f[0] == '.' || f[0] == ',' || f[0] == '"')
      return false;
  }
  names = "\"" + escapedtext(fields[0], QUOTED_MOST) + "\", \"" + escapedtext(fields[1], QUOTED_MOST) + "\"";
  return true;
}

}  // namespace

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
  if (s.count == MAXPOINTS) return "more than 20 points";
  s.t[s.count] = tk;
  s.y[s.count] = yk;
  s.count++;
  return "";
}
