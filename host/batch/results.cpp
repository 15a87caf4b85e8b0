// The results of one series as --fit writes them: the result texts of the
// results table, or the stored numbers beside them as JSON Lines or CSV.
//
// A series is written straight into the output's buffer, which has room
// for the most it can take (resultsroom), numbers by the one shortest-decimal
// routine: no text of a field is made apart and copied, so that a series
// costs its fits and little more, in every form alike.
#include <cstring>

#include "approx/approx.hpp"
#include "host/batch/batch.hpp"
#include "host/files/files.hpp"

namespace {

// clang-format off
constexpr size_t TEXTROOM   = 1024;  // the result texts of five degrees: some 400 bytes
constexpr size_t SERIESROOM = 8192;  // a series' points, fits and texts but its name: some 3000 bytes at most
// clang-format on

// Where the next byte goes, in a buffer with room for what it is given.
struct cursor {
  char* p;

  template <size_t N>
  void put(const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    p += N - 1;
  }
  void put(const std::string& text) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  }
  void put(char c) { *p++ = c; }
};

// The texts of degree n's result block as the results table shows them,
// each written by line(at, text) in the form's way: the heading, each
// coefficient line, "Q=" and the Q text. The texts are printable ASCII
// without quotes or backslashes, JSON strings as they stand.
template <class Line>
void resulttexts(cursor& at, int16_t n, double q, Line line) {
  line(at, headingtext(n));
  static std::string text;  // a coefficient line, kept: it is longer than a short string
  for (int16_t j = 0; j < coefficientlines(n); j++) {
    text.clear();
    appendcoefficientline(text, coef, n, j);
    line(at, text);
  }
  text = "Q=";
  text += qtext(q);
  line(at, text);
}

bool complete() { return nexchanges == nunknowns; }

// The JSON of degree n's fit, just solved into coef.
void jsonfit(cursor& at, int16_t n, double q) {
  if (n > 1) at.put(", ");
  at.put("{\"degree\": ");
  at.put(static_cast<char>('0' + n));
  at.put(", \"coefficients\": [");
  for (int16_t j = 0; j <= n; j++) {
    if (j) at.put(", ");
    at.p = jsonnumber(at.p, coef[j]);
  }
  at.put("], \"q\": ");
  at.p = jsonnumber(at.p, q);
  at.put(", \"exchanges\": ");
  at.p = writecount(at.p, nexchanges);
  if (complete()) {
    at.put(", \"complete\": true, \"text\": [");
  } else {
    at.put(", \"complete\": false, \"text\": [");
  }
  bool first = true;
  resulttexts(at, n, q, [&first](cursor& to, const std::string& line) {
    if (!first) to.put(", ");
    to.put('"');
    to.put(line);
    to.put('"');
    first = false;
  });
  at.put("]}");
}

// The CSV row of degree n's fit; name is the file's field.
void csvfit(cursor& at, const std::string& name, long series, int16_t n, double q) {
  at.put(name);
  at.put(',');
  at.p = writecount(at.p, series);
  at.put(',');
  at.put(static_cast<char>('0' + n));
  for (int16_t j = 0; j <= 5; j++) {
    at.put(',');
    if (j <= n) at.p = csvnumber(at.p, coef[j]);
  }
  at.put(',');
  at.p = csvnumber(at.p, q);
  at.put(',');
  at.p = writecount(at.p, nexchanges);
  if (complete()) {
    at.put(",true,\n");
  } else {
    at.put(",false,\n");
  }
}

// The head of a series' JSON line: its file, number and stored points.
void jsonhead(cursor& at, const std::string& name, long series) {
  at.put("{\"file\": ");
  at.put(name);
  at.put(", \"series\": ");
  at.p = writecount(at.p, series);
  at.put(", \"points\": [");
  for (int16_t k = 0; k < npoints; k++) {
    at.put(k ? ", [" : "[");
    at.p = jsonnumber(at.p, tval[k]);
    at.put(", ");
    at.p = jsonnumber(at.p, yval[k]);
    at.put(']');
  }
  at.put("], \"fits\": [");
}

}  // namespace

std::string resultname(fitformat format, const std::string& file) {
  switch (format) {
    case fitformat::json: return jsonstring(file);
    case fitformat::csv: return csvfield(file);
    case fitformat::text: break;
  }
  return file;
}

size_t resultsroom(fitformat format, const std::string& name) {
  switch (format) {
    case fitformat::json: return name.size() + SERIESROOM;
    case fitformat::csv: return 5 * name.size() + SERIESROOM;  // the name on each row
    case fitformat::text: break;
  }
  return TEXTROOM;
}

char* writeresults(char* p, fitformat format, const std::string& name, long series) {
  cursor at{p};
  buildpowers();
  if (format == fitformat::json) jsonhead(at, name, series);
  for (int16_t n = 1; n <= 5; n++) {
    buildnormal(n);
    solvepolynomial(n, coef);
    const double q = rmserror(coef, n);
    switch (format) {
      case fitformat::text:
        resulttexts(at, n, q, [](cursor& to, const std::string& line) {
          to.put(line);
          to.put('\n');
        });
        break;
      case fitformat::json: jsonfit(at, n, q); break;
      case fitformat::csv: csvfit(at, name, series, n, q); break;
    }
  }
  if (format == fitformat::json) at.put("]}\n");
  return at.p;
}

std::string refusalresults(fitformat format, const std::string& file, long series, long line, const std::string& why) {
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

std::string fitresults(fitformat format, const std::string& file, int series) {
  const std::string name = resultname(format, file);
  std::string out(resultsroom(format, name), '\0');
  out.resize(static_cast<size_t>(writeresults(out.data(), format, name, series) - out.data()));
  return out;
}

std::string csvheader() { return "file,series,degree,c0,c1,c2,c3,c4,c5,q,exchanges,complete,error\n"; }
