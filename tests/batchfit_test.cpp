// The batch fit (--fit): the result texts it prints, large numbers, a
// refused file, the stored numbers of --json and the rows of --csv, and many
// series in one run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "approx/approx.hpp"
#include "host/batch/batch.hpp"
#include "host/files/files.hpp"
#include "tests/harness.hpp"

namespace {

// The five result blocks of the sample series.
const char samplefit[] =
    "n=1     y(t)=\n"
    "+0.2727  +0.8000t \n"
    "Q=1.119327 \n"
    "n=2     y(t)=\n"
    "+1.2517  +0.1473t \n"
    "+0.0653t2\n"
    "Q=0.959489 \n"
    "n=3     y(t)=\n"
    "+1.7902  -0.7082t \n"
    "+0.2896t2-0.0150t3\n"
    "Q=0.891615 \n"
    "n=4     y(t)=\n"
    "+1.6014  -0.0526t \n"
    "-0.0382t2+0.0375t3\n"
    "-0.0026t4\n"
    "Q=0.877058 \n"
    "n=5     y(t)=\n"
    "+2.1591  -4.4243t \n"
    "+3.5636t2-0.9772t3\n"
    "+0.1136t4-0.0046t5\n"
    "Q=0.528335 \n";

// The sample series written the ways a file may write it.
const char samplefile[] =
    "# the sample series\n"
    "0 2\n"
    "1\t1\n"
    "2,1\n"
    "3;2\n"
    "\n"
    "  4 , 4   # separators may carry blanks\n"
    "5 4\r\n"
    "6e0 3\n"
    "7.0 +5\n"
    "8 8\n"
    "9 9\n"
    "10 8\n";

// A named file is one series, blank lines and all; standard input without
// a blank line is one series too.
TEST(FitCommand, PrintsTheResultBlocks) {
  const std::string path = writefile("sample.txt", samplefile);
  std::string oneblock = samplefile;
  oneblock.erase(oneblock.find("\n\n"), 1);
  const std::string block = writefile("block.txt", oneblock);
  struct row {
    const char* name;
    std::string arguments;
  };
  const row rows[] = {
      {"file", "--fit '" + path + "'"},
      {"standard input", "--fit - <'" + block + "'"},
  };
  for (const row& r : rows) {
    const outcome o = runtrendal(r.arguments);
    EXPECT_EQ(o.status, 0) << r.name;
    EXPECT_EQ(o.out, samplefit) << r.name;
    EXPECT_EQ(o.err, "") << r.name;
  }
}

// Crowded t: a Q of 10 or more and coefficients of millions, which keep
// their integer digits in the exponent form.
TEST(FitCommand, LargeNumbersKeepTheirDigits) {
  const std::string path = writefile("crowded.txt", slurp(TRENDAL_SOURCE_DIR "/tests/data/crowded.txt"));
  const outcome o = runtrendal("--fit '" + path + "'");
  EXPECT_EQ(o.status, 0);
  const std::string degree5 =
      "n=5     y(t)=\n"
      "-6.81e7  +3.80e7t \n"
      "-8.44e6t2+935681t3\n"
      "-51782.t4+1144.1t5\n"
      "Q=39.493935\n";
  ASSERT_GE(o.out.size(), degree5.size());
  EXPECT_EQ(o.out.substr(o.out.size() - degree5.size()), degree5);
}

// A refused file: its message on standard error, no results, and in JSON
// and CSV the line that says why.
TEST(FitCommand, RefusesABadFile) {
  const std::string path = writefile("bad_fit.txt", "0 2\n1 1\n2 12\n");
  struct row {
    const char* format;
    std::string out;
  };
  const row rows[] = {
      {"", ""},
      {" --json", "{\"file\": \"" + path + "\", \"series\": 1, \"line\": 3, \"error\": \"y = 12 is outside 0..10\"}\n"},
      {" --csv", csvheader() + path + ",1,,,,,,,,,,,line 3: y = 12 is outside 0..10\n"},
  };
  for (const row& r : rows) {
    const outcome o = runtrendal("--fit '" + path + "'" + r.format);
    EXPECT_EQ(o.status, 2) << r.format;
    EXPECT_EQ(o.out, r.out) << r.format;
    EXPECT_EQ(o.err, "trendal: " + path + ":3: y = 12 is outside 0..10\n") << r.format;
  }
}

// The number texts of a JSON document in document order, as they stand
// (an integer's text is its value written out again).
struct numbertexts : nlohmann::json_sax<nlohmann::json> {
  std::vector<std::string> texts;
  bool null() override { return texts.emplace_back("null"), true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t v) override { return texts.push_back(std::to_string(v)), true; }
  bool number_unsigned(number_unsigned_t v) override { return texts.push_back(std::to_string(v)), true; }
  bool number_float(number_float_t, const string_t& s) override { return texts.push_back(s), true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

// Significant digits of a decimal text: no sign, point, exponent, leading or
// trailing zeros ("0.0125" and "1250" have 3).
int significantdigits(const std::string& text) {
  std::string digits;
  for (char c : text.substr(0, text.find_first_of("eE")))
    if (c >= '0' && c <= '9') digits += c;
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

// The fewest significant digits that read back to x, found by trying each
// count in turn.
int fewestdigits(double x, bool single) {
  for (int p = 1;; p++) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", p - 1, x);
    if (single ? std::strtof(buffer, nullptr) == static_cast<float>(x) : std::strtod(buffer, nullptr) == x) return p;
  }
}

// A number text of the document read back as a single: the very value, in
// the fewest digits.
void expectsingle(const std::string& text, float value, const std::string& what) {
  EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << what << ": " << text;
  EXPECT_EQ(significantdigits(text), fewestdigits(value, true)) << what << ": " << text;
}

void expectdouble(const std::string& text, double value, const std::string& what) {
  EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << what << ": " << text;
  EXPECT_EQ(significantdigits(text), fewestdigits(value, false)) << what << ": " << text;
}

// --json beside --fit of the same file: one line that names the file, whose
// texts are the lines --fit prints, and whose numbers are the values the
// program stores, read back to single and double exactly and written in the
// fewest digits; complete tells an elimination that stopped early.
TEST(FitJson, StoredNumbersBesideTheScreenTexts) {
  struct row {
    const char* name;
    std::string content;
  };
  // clang-format off
  const row rows[] = {
    {"sample",                samplefile},
    // five abscissae crowded near 10: coefficients of millions, degree 4
    // stops after four exchanges and a4 reads 0
    {"huge coefficients",     "9.348 5.15\n9.273 3.77\n9.019 8.4\n8.891 1.16\n8.863 3.8\n"},
    {"zero coefficients",     "1 0\n2 0\n3 0\n"},
    {"one point",             "5 3\n"},
    // degree 3 stops after three exchanges with a2 read 0 between a1 and a3
    {"zero in the middle",    "9.997 0.2\n9.92 7.2\n9.935 0.2\n"},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = writefile("series.txt", r.content);
    const outcome plain = runtrendal("--fit '" + path + "'");
    const outcome o = runtrendal("--fit '" + path + "' --json");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    ASSERT_EQ(o.out.find('\n'), o.out.size() - 1) << "one line";
    const nlohmann::json doc = nlohmann::json::parse(o.out);
    numbertexts numbers;
    ASSERT_TRUE(nlohmann::json::sax_parse(o.out, &numbers));
    EXPECT_EQ(doc.at("file"), path);
    EXPECT_EQ(doc.at("series"), 1);

    // The same series and fits in this process, for the stored values.
    testing::internal::CaptureStderr();
    ASSERT_EQ(loadseriesfile(path), 0) << testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStderr();
    size_t next = 1;  // the document's numbers in order, after the series number
    ASSERT_EQ(doc.at("points").size(), static_cast<size_t>(npoints));
    for (int16_t k = 0; k < npoints; k++) {
      ASSERT_EQ(doc["points"][k].size(), 2u);
      expectsingle(numbers.texts.at(next++), tval[k], "t" + std::to_string(k));
      expectsingle(numbers.texts.at(next++), yval[k], "y" + std::to_string(k));
    }
    ASSERT_EQ(doc.at("fits").size(), 5u);
    std::string texts;
    buildpowers();
    for (int16_t n = 1; n <= 5; n++) {
      const std::string degree = "degree " + std::to_string(n);
      const nlohmann::json& fit = doc["fits"][n - 1];
      buildnormal(n);
      solvepolynomial(n, coef);
      EXPECT_EQ(numbers.texts.at(next++), std::to_string(n)) << degree;
      EXPECT_EQ(fit.at("degree"), n);
      ASSERT_EQ(fit.at("coefficients").size(), static_cast<size_t>(n + 1)) << degree;
      for (int16_t j = 0; j <= n; j++)
        expectsingle(numbers.texts.at(next++), coef[j], degree + " a" + std::to_string(j));
      expectdouble(numbers.texts.at(next++), rmserror(coef, n), degree + " Q");
      EXPECT_EQ(numbers.texts.at(next++), std::to_string(nexchanges)) << degree;
      EXPECT_EQ(fit.at("exchanges"), nexchanges) << degree;
      EXPECT_EQ(fit.at("complete"), nexchanges == n + 1) << degree;
      for (const auto& line : fit.at("text")) texts += line.get<std::string>() + "\n";
    }
    EXPECT_EQ(next, numbers.texts.size()) << "no other numbers";
    EXPECT_EQ(texts, plain.out);
    if (std::string(r.name) == "zero in the middle") {
      const nlohmann::json& three = doc["fits"][2];
      EXPECT_EQ(three["coefficients"], nlohmann::json::parse("[401604.62, -60446.992, 0, 202.8667]"));
      EXPECT_EQ(three["exchanges"], 3);
      EXPECT_EQ(three["complete"], false);
    }
  }
}

// The sample's first fit as the documents show it: 0.8 is the single
// 0.800000011920929 written as the shortest text that reads back to it.
TEST(FitJson, SampleDegreeOneAsWritten) {
  const std::string path = writefile("sample.txt", samplefile);
  const outcome o = runtrendal("--fit '" + path + "' --json");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("{\"degree\": 1, \"coefficients\": [0.27272728, 0.8], \"q\": "), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\"exchanges\": 2, \"complete\": true, \"text\": [\"n=1     y(t)=\", \"+0.2727  +0.8000t \", "
                       "\"Q=1.119327 \"]}"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(nlohmann::json::parse(o.out)["points"][10], nlohmann::json::parse("[10, 8]"));
}

// Files and standard input in one run, in the order given: a named file is
// one series, blank lines and all; standard input is a series per block
// between blank lines (comments alone are none); a refused file or series
// is a line of its own and the rest are fitted. Each series' results are
// those of a run of it alone; the text form heads each series.
TEST(FitCommand, ManySeriesInOneRun) {
  const std::string a = writefile("a.txt", samplefile);
  const std::string bad = writefile("bad.txt", "0 2\n1 12\n");
  const std::string b = writefile("b.txt", "1 1\n2 4\n3 9\n");
  const std::string missing = scratch("missing.txt");
  // lines 1..15 of standard input: three series and a block of a comment
  const std::string input =
      writefile("input.txt", "\n# first\n0 1\n1 2\n\n\n\n# only a comment\n\n2 3\n3 5\n4 4\n\n5 11\n\n");
  const std::string one = writefile("one.txt", "0 1\n1 2\n"), two = writefile("two.txt", "2 3\n3 5\n4 4\n");
  struct expected {
    std::string file;
    int series;
    std::string alone;  // the same series in a file of its own, "" when refused
    long line;
    std::string error;
  };
  const expected lines[] = {
      {a, 1, a, 0, ""},
      {"-", 1, one, 0, ""},
      {"-", 2, two, 0, ""},
      {"-", 3, "", 14, "y = 11 is outside 0..10"},
      {bad, 1, "", 2, "y = 12 is outside 0..10"},
      {missing, 1, "", 0, "cannot open: No such file or directory"},
      {b, 1, b, 0, ""},
  };
  const std::string files = "'" + a + "' - '" + bad + "' '" + missing + "' '" + b + "' <'" + input + "'";
  const outcome o = runtrendal("--fit " + files + " --json");
  EXPECT_EQ(o.status, 2);
  std::string said, text;
  std::istringstream out(o.out);
  std::string line;
  size_t i = 0;
  for (; std::getline(out, line); i++) {
    ASSERT_LT(i, std::size(lines)) << line;
    const expected& e = lines[i];
    SCOPED_TRACE(e.file + " " + std::to_string(e.series));
    const nlohmann::json doc = nlohmann::json::parse(line);
    EXPECT_EQ(doc.at("file"), e.file);
    EXPECT_EQ(doc.at("series"), e.series);
    const std::string name = e.file == "-" ? "(standard input)" : e.file;
    if (e.error.empty()) {
      const nlohmann::json alone = nlohmann::json::parse(runtrendal("--fit '" + e.alone + "' --json").out);
      EXPECT_EQ(doc.at("points"), alone.at("points"));
      EXPECT_EQ(doc.at("fits"), alone.at("fits"));
      text += std::string(text.empty() ? "" : "\n") + "==> " +
              (e.file == "-" ? "(standard input), series " + std::to_string(e.series) : e.file) + " <==\n" +
              runtrendal("--fit '" + e.alone + "'").out;
    } else {
      EXPECT_EQ(doc.at("error"), e.error);
      EXPECT_EQ(doc.contains("line"), e.line > 0);
      if (e.line > 0) {
        EXPECT_EQ(doc["line"], e.line);
      }
      said += "trendal: " + name + (e.line > 0 ? ":" + std::to_string(e.line) : "") + ": " + e.error + "\n";
    }
  }
  EXPECT_EQ(i, std::size(lines));
  EXPECT_EQ(o.err, said);
  const outcome plain = runtrendal("--fit " + files);
  EXPECT_EQ(plain.status, 2);
  EXPECT_EQ(plain.out, text);
  EXPECT_EQ(plain.err, said);
}

// --csv read back by Python's csv module: a header row, a row per fit with
// the very numbers of --json, and a row per refusal.
TEST(FitCsv, RowsReadBackAsTheJsonNumbers) {
#ifdef _WIN32
  GTEST_SKIP() << "reads --csv back with python3, which Windows has not, and its file name has quotes, which Windows "
                  "names cannot (scripts/compare-builds.sh compares the Windows --csv with Linux's)";
#endif
  const std::string a = writefile("a.txt", samplefile);
  const std::string bad = writefile("bad, \"quoted\".txt", "0 2\n1 12\n");
  const std::string input = writefile("input.txt", "9.997 0.2\n9.92 7.2\n9.935 0.2\n\n1 0\n2 0\n");
  const std::string files = "'" + a + "' '" + bad + "' - <'" + input + "'";
  const outcome json = runtrendal("--fit " + files + " --json");
  const outcome csv = runtrendal("--fit " + files + " --csv");
  EXPECT_EQ(csv.status, 2);
  EXPECT_EQ(csv.err, json.err);
  const std::string csvfile = writefile("fits.csv", csv.out);
  const outcome python =
      runshell(std::string("python3 '") + TRENDAL_SOURCE_DIR + "/tests/csvrows.py' '" + csvfile + "'");
  ASSERT_EQ(python.status, 0) << python.err;
  const nlohmann::json table = nlohmann::json::parse(python.out);
  EXPECT_EQ(table["header"], nlohmann::json::parse(R"(["file", "series", "degree", "c0", "c1", "c2", "c3", "c4",
                                                    "c5", "q", "exchanges", "complete", "error"])"));
  const nlohmann::json& rows = table["rows"];
  size_t next = 0;
  std::istringstream lines(json.out);
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json doc = nlohmann::json::parse(line);
    SCOPED_TRACE(line.substr(0, 60));
    if (doc.contains("error")) {
      ASSERT_LT(next, rows.size());
      const nlohmann::json& row = rows[next++];
      EXPECT_EQ(row["file"], doc["file"]);
      EXPECT_EQ(row["series"], doc["series"]);
      EXPECT_EQ(row["degree"], nullptr);
      EXPECT_EQ(row["error"],
                "line " + std::to_string(doc["line"].get<int>()) + ": " + doc["error"].get<std::string>());
      continue;
    }
    for (const nlohmann::json& fit : doc["fits"]) {
      ASSERT_LT(next, rows.size());
      const nlohmann::json& row = rows[next++];
      EXPECT_EQ(row["file"], doc["file"]);
      EXPECT_EQ(row["series"], doc["series"]);
      EXPECT_EQ(row["degree"], fit["degree"]);
      const int n = fit["degree"];
      for (int j = 0; j <= 5; j++) {
        const nlohmann::json& c = row["c" + std::to_string(j)];
        if (j <= n) {
          EXPECT_EQ(c.get<double>(), fit["coefficients"][j].get<double>()) << "c" << j;
        } else {
          EXPECT_EQ(c, nullptr) << "c" << j;
        }
      }
      EXPECT_EQ(row["q"].get<double>(), fit["q"].get<double>());
      EXPECT_EQ(row["exchanges"], fit["exchanges"]);
      EXPECT_EQ(row["complete"], fit["complete"].get<bool>() ? "true" : "false");
      EXPECT_EQ(row["error"], nullptr);
    }
  }
  EXPECT_EQ(next, rows.size());
  EXPECT_EQ(next, 5u + 1 + 10) << "two series of five fits and a refusal";
}

TEST(FitJson, NeedsFit) {
  for (const char* format : {"--json", "--csv"}) {
    const outcome alone = runtrendal(std::string("--headless ") + format);
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(alone.out, "");
    EXPECT_NE(alone.err.find(std::string("trendal: ") + format + " requires --fit"), std::string::npos) << alone.err;
  }
}

}  // namespace
