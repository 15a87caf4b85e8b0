// The results of one series as --fit writes them: the result texts of the
// results table, or the stored numbers beside them as JSON Lines or CSV.
#include "approx/approx.hpp"
#include "host/batch/batch.hpp"
#include "host/files/files.hpp"

namespace {

// The texts of degree n's result block as the results table shows them:
// the heading, each coefficient line, "Q=" and the Q text.
std::vector<std::string> resulttexts(int16_t n, double q) {
  std::vector<std::string> lines{headingtext(n)};
  for (int16_t j = 0; j < coefficientlines(n); j++) lines.push_back(coefficientline(coef, n, j));
  lines.push_back("Q=" + qtext(q));
  return lines;
}

}  // namespace

namespace {

// The JSON of degree n's fit, just solved into coef.
void jsonfit(std::string& out, int16_t n, double q) {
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
  out += nexchanges == nunknowns ? "true" : "false";
  out += ", \"text\": [";
  const std::vector<std::string> lines = resulttexts(n, q);
  for (size_t i = 0; i < lines.size(); i++) {
    if (i) out += ", ";
    jsonstring(out, lines[i]);
  }
  out += "]}";
}

// The CSV row of degree n's fit; name and number are the file's and the
// series' fields.
void csvfit(std::string& out, const std::string& name, const std::string& number, int16_t n, double q) {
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
  out += nexchanges == nunknowns ? "true" : "false";
  out += ",\n";
}

// The head of a series' JSON line: its file, number and stored points.
void jsonhead(std::string& out, const std::string& name, const std::string& number) {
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

}  // namespace

void appendresults(std::string& out, fitformat format, const std::string& file, int series) {
  buildpowers();
  const std::string name = format == fitformat::json ? jsonstring(file) : csvfield(file);
  const std::string number = std::to_string(series);
  if (format == fitformat::json) jsonhead(out, name, number);
  for (int16_t n = 1; n <= 5; n++) {
    buildnormal(n);
    solvepolynomial(n, coef);
    const double q = rmserror(coef, n);
    switch (format) {
      case fitformat::text:
        for (const std::string& line : resulttexts(n, q)) {
          out += line;
          out += '\n';
        }
        break;
      case fitformat::json: jsonfit(out, n, q); break;
      case fitformat::csv: csvfit(out, name, number, n, q); break;
    }
  }
  if (format == fitformat::json) out += "]}\n";
}

std::string refusalresults(fitformat format, const std::string& file, int series, long line, const std::string& why) {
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
  std::string out;
  appendresults(out, format, file, series);
  return out;
}

std::string csvheader() { return "file,series,degree,c0,c1,c2,c3,c4,c5,q,exchanges,complete,error\n"; }
