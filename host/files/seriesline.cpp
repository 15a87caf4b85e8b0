// One line of a series file: a point, t and y, as its fields and separators
// give them (blanks, a tab, a comma or a semicolon, quotes, decimal commas),
// or a "sep=X" line, or a header row, or what refuses the line.
//
// A line is read one of two ways. A file of t and y alone (most are) has
// each line read as a value, blanks or one separator, a value (readpoint),
// so that "1,5", "4 , 4" and "1<tab>2" all read alike. A file whose "sep=X"
// line names its separator, or whose header row chose its columns, is read
// by fields: each line split at that separator, t and y taken from their
// columns, the other columns passed over.
#include <vector>

#include "host/files/files.hpp"
#include "pc/convert.hpp"

namespace {

// The reading of one line: what refused it, if anything. A probe reads
// without the range check, only to see whether a line holds two numbers.
// Messages quote the line as the file has it (shown), which a line with
// decimal commas differs from only in its commas. Where a comma is no
// decimal comma outside quotes, a quoted "2,500" may be a thousands
// separator too: it is refused as ambiguous.
struct linereader {
  bool checkrange = true;
  const std::string* shown = nullptr;
  bool commasdecimal = false;
  bool ambiguous = false;  // refused as such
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

std::string quoted(const std::string& text) { return "\"" + escapedtext(text, QUOTED_MOST) + "\""; }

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

// The separator of a line that has its own: a semicolon outside quotes,
// else a tab between two fields, else a comma, else blanks (' '). Where a
// semicolon or a tab separates t from y, commas are decimal commas, as
// spreadsheets write them in many locales (and in their UTF-16 text).
char lineseparator(const std::string& text) {
  size_t last = text.size();
  while (last > 0 && asciispace(text[last - 1])) last--;
  bool quoted = false, tab = false, comma = false;
  for (size_t i = skipblanks(text, 0); i < last; i++) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ';') return ';';
    tab = tab || c == '\t';
    comma = comma || c == ',';
  }
  return tab ? '\t' : comma ? ',' : ' ';
}

bool commasdecimal(char separator) { return separator != ',' && separator != ' '; }

// The same line with the decimal commas outside quotes read as points
// (those inside quotes are read with the quoted value).
std::string decimalpoints(const std::string& text) {
  std::string dotted = text;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '"') quoted = !quoted;
    if (!quoted && decimalcomma(text, i)) dotted[i] = '.';
  }
  return dotted;
}

// "2,500" (one to three digits, not led by 0, a comma, three digits and
// nothing else) is 2.5 with a decimal comma and 2500 with a thousands
// separator.
bool thousandslike(const std::string& text) {
  size_t at = text[0] == '+' || text[0] == '-' ? 1 : 0;
  const size_t comma = text.find(',');
  if (comma == std::string::npos || comma == at || comma - at > 3 || text[at] == '0') return false;
  if (text.size() != comma + 4) return false;
  for (size_t i = at; i < text.size(); i++)
    if (i != comma && !asciidigit(text[i])) return false;
  return true;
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
    if (!r.commasdecimal && thousandslike(valuetext)) {
      std::string thousands = valuetext;
      thousands.erase(thousands.find(','), 1);
      r.refuse(quoted(valuetext) + " is ambiguous: " + withpoints(valuetext) + " with a decimal comma, " + thousands +
               " with a thousands separator; write " + withpoints(valuetext) + " or " + thousands);
      r.ambiguous = true;
      return false;
    }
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

// The values of a line read as readpoint reads it (blanks, or one separator
// with blanks beside it, between two), an empty one standing between two
// separators or beside one at an end: "1 2," has three.
size_t countvalues(const std::string& text) {
  size_t count = 0;
  bool empty = true;  // a separator here stands after an empty value
  for (size_t at = skipblanks(text, 0); at < text.size(); at = skipblanks(text, at)) {
    if (isseparator(text[at])) {
      if (empty) count++;
      empty = true;
      at++;
      continue;
    }
    bool quoted = false;
    for (; at < text.size() && (quoted || (!asciispace(text[at]) && !isseparator(text[at]))); at++)
      if (text[at] == '"') quoted = !quoted;
    count++;
    empty = false;
  }
  return empty && count > 0 ? count + 1 : count;
}

std::string columns(size_t n) { return std::to_string(n) + (n == 1 ? " column" : " columns"); }

std::string columnsrefusal(size_t n) {
  return columns(n) + "; a series file has t and y: give only those two, or name them t and y in a header row";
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
    r.refuse(columnsrefusal(countvalues(text)));
    return -1;
  }
  return 1;
}

// A line that is not a point as it stands (and has no semicolon), but holds
// two numbers once each comma between two digits is read as a decimal point
// ("1,5 2,5", "1, 2,5"), was written with decimal commas where a comma also
// separates: the refusal says where they are read and names the first such
// number. Empty when the line is not of that kind.
std::string decimalcommarefusal(const std::string& text) {
  size_t first = std::string::npos;
  for (size_t i = 0; i < text.size() && first == std::string::npos; i++)
    if (decimalcomma(text, i)) first = i;
  if (first == std::string::npos) return "";
  const std::string dotted = withpoints(text);
  linereader probe{false, nullptr, false, false, ""};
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
         "\": a decimal comma is read only where a semicolon or a tab separates t and y (1,5;2,5) or in quotes; "
         "else write " +
         escapedtext(dotted.substr(begin, end - begin));
}

// ---------------------------------------------------------------- fields

// The fields of a line split at the separator outside quotes (at runs of
// blanks for ' '), each without the blanks around it: [at, end) a field.
struct field {
  size_t at, end;
};
void splitfields(const std::string& text, char separator, std::vector<field>& fields) {
  fields.clear();
  size_t at = 0;
  if (separator == ' ') {
    for (at = skipblanks(text, 0); at < text.size(); at = skipblanks(text, at)) {
      size_t end = at;
      for (bool quoted = false; end < text.size() && (quoted || !asciispace(text[end])); end++)
        if (text[end] == '"') quoted = !quoted;
      fields.push_back({at, end});
      at = end;
    }
    return;
  }
  for (;;) {
    size_t end = at;
    for (bool quoted = false; end < text.size() && (quoted || text[end] != separator); end++)
      if (text[end] == '"') quoted = !quoted;
    size_t first = skipblanks(text, at), last = end;
    while (last > first && asciispace(text[last - 1])) last--;
    fields.push_back({first, last});
    if (end == text.size()) return;
    at = end + 1;
  }
}

// A header row's name: its field without the quotes around it.
std::string fieldname(const std::string& text, field f) {
  std::string name = text.substr(f.at, f.end - f.at);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = trimmed(name.substr(1, name.size() - 2));
  return name;
}

// A name may head a column: it does not begin as a number does.
bool columnname(const std::string& name) {
  const char c = name[0];
  return !asciidigit(c) && c != '+' && c != '-' && c != '.' && c != ',' && c != '"';
}

// Whether a name is that of axis ('t', 'x' or 'y'): the letter alone or
// before a unit ("t", "T", "t (s)", "y [V]").
bool axisname(const std::string& name, char axis) {
  return asciilower(name[0]) == axis && (name.size() == 1 || asciispace(name[1]) || name[1] == '(' || name[1] == '[');
}

// What a header row says: nothing (the line is no header row: a field that
// is not a name, or fewer than two names), the columns of t and y, or a
// refusal (more than two columns without t and y among them). Names are
// non-empty fields that do not begin as a number does; an empty one beside
// them is an unnamed column (a data frame's index, a stray column). The
// names t (else x) and y choose their columns wherever they stand; else two
// names, after an unnamed first column if there is one, are t and y.
enum class headerkind { none, columns, refused };
headerkind headerrow(const std::string& text, char separator, int16_t& tcolumn, int16_t& ycolumn, size_t& columns,
                     std::string& names) {
  std::vector<field> fields;
  splitfields(text, separator, fields);
  columns = fields.size();
  std::vector<std::string> name;
  int named = 0;
  for (const field f : fields) {
    name.push_back(fieldname(text, f));
    if (name.back().empty()) continue;
    if (!columnname(name.back())) return headerkind::none;
    named++;
  }
  if (named < 2) return headerkind::none;
  names.clear();
  for (const std::string& n : name) names += (names.empty() ? "" : ", ") + quoted(n);
  auto find = [&](char axis) {
    for (size_t k = 0; k < name.size(); k++)
      if (!name[k].empty() && axisname(name[k], axis)) return static_cast<int16_t>(k);
    return static_cast<int16_t>(-1);
  };
  tcolumn = find('t');
  if (tcolumn < 0) tcolumn = find('x');
  ycolumn = find('y');
  const size_t first = name[0].empty() ? 1 : 0;
  if (tcolumn < 0 || ycolumn < 0) {
    if (name.size() - first != 2 || named != 2) return headerkind::refused;
    tcolumn = static_cast<int16_t>(first);
    ycolumn = static_cast<int16_t>(first + 1);
  }
  return headerkind::columns;
}

// A "sep=X" line, as a spreadsheet writes it first: sets separator, or
// refuses what cannot separate. False when the line is no such line.
bool sepline(const std::string& text, char& separator, std::string& refusal) {
  const size_t at = skipblanks(text, 0);
  if (text.size() < at + 5 || asciilower(text[at]) != 's' || asciilower(text[at + 1]) != 'e' ||
      asciilower(text[at + 2]) != 'p' || text[at + 3] != '=')
    return false;
  separator = text[at + 4];
  if (skipblanks(text, at + 5) != text.size()) return false;
  if (separator != ',' && separator != ';' && separator != '\t' && separator != '|')
    refusal = quoted(trimmed(text)) + ": the separator of a series file is a comma, a semicolon, a tab or a bar (|)";
  return true;
}

// A line of a file read by fields: t and y from their columns. Returns 1
// for a point, -1 when refused.
int readfields(linereader& r, const std::string& text, const seriesshape& shape, float& t, float& y) {
  const char separator = shape.separator;
  r.commasdecimal = commasdecimal(separator);
  const std::string dotted = r.commasdecimal ? decimalpoints(text) : text;
  std::vector<field> fields;
  splitfields(dotted, separator, fields);
  const bool chosen = shape.tcolumn >= 0;
  if (!chosen && fields.size() > 2) {
    r.refuse(columnsrefusal(fields.size()));
    return -1;
  }
  auto value = [&](int16_t column, const char* axis, float& v) {
    if (static_cast<size_t>(column) >= fields.size()) {
      r.refuse(chosen ? columns(fields.size()) + "; the header row puts " + axis + " in column " +
                            std::to_string(column + 1)
                      : std::string("only one number; a point is t and y"));
      return false;
    }
    const field f = fields[static_cast<size_t>(column)];
    if (f.at == f.end) {
      r.refuse(std::string("no ") + axis + " in column " + std::to_string(column + 1));
      return false;
    }
    const std::string inside = dotted.substr(f.at, f.end - f.at), shown = text.substr(f.at, f.end - f.at);
    linereader one = r;
    one.shown = &shown;
    size_t at = 0;
    if (!readvalue(one, inside, at, axis, v)) {
      r.refuse(one.refusal);
      return false;
    }
    if (at != inside.size()) {
      r.refuse(quoted(shown) + " is not a number");
      return false;
    }
    return true;
  };
  if (!value(chosen ? shape.tcolumn : 0, "t", t) || !value(chosen ? shape.ycolumn : 1, "y", y)) return -1;
  return 1;
}

}  // namespace

// What refuses one line of a series, or "" when it is a point (added) or
// nothing; shape carries what earlier lines said.
std::string readseriesline(seriesread& s, std::string& text, seriesshape& shape) {
  if (text.find('\0') != std::string::npos) return NULREFUSAL;
  const size_t comment = text.find('#');
  if (comment != std::string::npos) text.erase(comment);
  if (skipblanks(text, 0) == text.size()) return "";
  const bool first = shape.lines++ == 0;
  char separator = 0;
  std::string refusal;
  if (sepline(text, separator, refusal)) {
    if (!refusal.empty()) return refusal;
    if (!first) return quoted(trimmed(text)) + ": a sep= line must be the first line";
    shape.separator = separator;
    return "";
  }
  linereader r;
  r.shown = &text;
  float tk = 0.0f, yk = 0.0f;
  int got = 0;
  std::string dotted;
  if (shape.separator != 0) {
    got = readfields(r, text, shape, tk, yk);
  } else {
    separator = lineseparator(text);
    r.commasdecimal = commasdecimal(separator);
    dotted = r.commasdecimal ? decimalpoints(text) : text;
    got = readpoint(r, dotted, tk, yk);
  }
  if (got < 0) {
    std::string names;
    int16_t tcolumn = -1, ycolumn = -1;
    size_t columns = 0;
    const char headerseparator = shape.separator != 0 ? shape.separator : lineseparator(text);
    switch (headerrow(text, headerseparator, tcolumn, ycolumn, columns, names)) {
      case headerkind::none: break;
      case headerkind::refused: return names + ": a header row of more than two columns must name t (or x) and y";
      case headerkind::columns:
        if (s.count > 0 || shape.header) return names + ": a header row must be the first line";
        shape.header = true;
        // Two names, of t and y in that order, leave the lines read as they are.
        if (tcolumn == 0 && ycolumn == 1 && columns == 2) return "";
        shape.separator = headerseparator;
        shape.tcolumn = tcolumn;
        shape.ycolumn = ycolumn;
        return "";
    }
    const std::string commas = shape.separator != 0 || r.commasdecimal || r.ambiguous ? "" : decimalcommarefusal(text);
    return commas.empty() ? r.refusal : commas;
  }
  if (s.count == MAXPOINTS) return "more than 20 points";
  s.t[s.count] = tk;
  s.y[s.count] = yk;
  s.count++;
  return "";
}
