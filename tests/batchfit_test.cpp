// The batch fit (--fit): the result texts it prints, large numbers, a
// refused file, the stored numbers of --json and the rows of --csv, many
// series in one run; the command line as GNU tools take it (options
// anywhere, --), streams that go on past a refused series and answer each
// series as it comes, lists of files (--files-from), names that are not
// UTF-8, and output that cannot be written. On Windows (under wine) what
// needs Linux's own files (/dev/zero, /dev/full), names Windows cannot hold
// (a line end, bytes that are not UTF-8) or pipes driven by fork and poll
// is left out, saying so.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <unistd.h>
#ifndef _WIN32
#include <poll.h>
#include <sys/wait.h>
#endif

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "approx/approx.hpp"
#include "host/batch/batch.hpp"
#include "host/files/files.hpp"
#include "pc/convert.hpp"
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

// ---------------------------------------------------------------- the command line

// The bytes of a literal, NUL bytes and all.
template <size_t N>
std::string bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// A run in folder dir, so that files may have names that look like options.
outcome runin(const std::string& dir, const std::string& arguments) {
  return runshell("cd '" + dir + "' && " + programcommand(TRENDAL_BINARY) + " " + arguments);
}

// Options stand anywhere among the file names, before and after them; "--"
// ends the options, so that after it "--json" and "-x.txt" are files and
// "-" is still standard input.
TEST(FitOptions, StandAnywhereAndDashDashEndsThem) {
  const std::string dir = scratchfolder("orders");
  const std::string a = samplefile, b = "1 1\n2 4\n3 9\n";
  writepath(dir + "/a.txt", a);
  writepath(dir + "/b.txt", b);
  writepath(dir + "/--json", b);
  writepath(dir + "/-x.txt", a);
  const outcome json = runin(dir, "--fit a.txt b.txt --json");
  ASSERT_EQ(json.status, 0) << json.err;
  const std::string fita = runin(dir, "--fit a.txt").out, fitb = runin(dir, "--fit b.txt").out;
  std::string renamed = json.out.substr(0, json.out.find('\n') + 1);
  renamed.replace(renamed.find("\"a.txt\""), 7, "\"-x.txt\"");
  const std::string csvb = runin(dir, "--fit b.txt --csv").out;
  std::string csvstream = csvb;
  for (size_t at = 0; (at = csvstream.find("\nb.txt,", at)) != std::string::npos;) csvstream.replace(++at, 5, "-");
  struct row {
    const char* arguments;
    std::string out;
  };
  // clang-format off
  const row rows[] = {
    {"--json --fit a.txt b.txt",           json.out},
    {"--fit --json a.txt b.txt",           json.out},
    {"--fit a.txt --json b.txt",           json.out},
    {"a.txt --fit b.txt --json",           json.out},
    {"a.txt b.txt --json --fit",           json.out},
    {"--fit=a.txt b.txt --json",           json.out},
    {"--fit --fit a.txt b.txt --json",     json.out},
    {"--json --fit -- a.txt b.txt",        json.out},
    {"--fit a.txt -- --json",              "==> a.txt <==\n" + fita + "\n==> --json <==\n" + fitb},
    {"--json --fit -- -x.txt",             renamed},
    {"--csv --fit -- - <b.txt",            csvstream},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.arguments);
    const outcome o = runin(dir, r.arguments);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, r.out);
  }
}

// What the batch's options refuse, each before anything is fitted, with
// the message as every other option says it (exit status 2).
TEST(FitOptions, RefusalsSayWhy) {
  const std::string dir = scratchfolder("refusals");
  writepath(dir + "/a.txt", samplefile);
  writepath(dir + "/list", "a.txt\n");
  const std::string more = "\n(run trendal --help for the options)\n";
  struct row {
    const char* arguments;
    std::string err;
  };
  // clang-format off
  const row rows[] = {
    {"--fit",                          "trendal: --fit: 1 required TEXT:FILE missing" + more},
    {"--fit=",                         "trendal: --fit: 1 required TEXT:FILE missing" + more},
    {"--fit ''",                       "trendal: --fit: an empty name; give a file name" + more},
    {"--json --fit -- a.txt ''",       "trendal: --fit: an empty name; give a file name" + more},
    {"a.txt",                          "trendal: The following argument was not expected: a.txt" + more},
    {"--fit a.txt --bogus",            "trendal: The following argument was not expected: --bogus" + more},
    {"--fit a.txt --keys",             "trendal: --keys: 1 required TEXT missing" + more},
    {"--files-from list",              "trendal: --files-from requires --fit" + more},
    {"--fit --files-from ''",          "trendal: --files-from: an empty name; give a file name" + more},
    {"--fit a.txt --null",             "trendal: --null requires --files-from" + more},
    {"--fit - --files-from - <list",   "trendal: --fit - and --files-from - cannot both read standard input\n"},
    {"--fit a.txt --files-from none",  "trendal: none: cannot open: No such file or directory\n"},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.arguments);
    const outcome o = runin(dir, r.arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, r.err);
  }
}

// ---------------------------------------------------------------- streams

// On standard input a refused series is refused alone, at its line: the
// series before and after it are fitted as they would be alone. Lines are
// counted across the stream: the bad series starts at line 4.
TEST(FitStream, ARefusedSeriesIsRefusedAlone) {
  const std::string before = "0 1\n1 2\n", after = "2 3\n3 5\n4 4\n";
  std::string twentyone;
  for (int k = 0; k < 21; k++) twentyone += "1 1\n";
  const std::string nul = "a NUL byte: a series file is text, UTF-8 or UTF-16 with a byte order mark";
  struct row {
    const char* name;
    std::string series;
    long line;
    std::string error;
  };
  // clang-format off
  const row rows[] = {
    {"a bad number",        "1 2\n1 x\n3 3\n",                        5, "\"x\" is not a number"},
    {"a line too long",     "1 2\n" + std::string(5000, '7') + "\n3 3\n", 5, "line longer than 4096 characters"},
    {"a run of NUL bytes",  "1 2\n" + std::string(9000, '\0') + "\n",  5, nul},
    {"a NUL byte",          bytes("1 2\n3\0 4\n"),                   5, nul},
    {"a NUL in a comment",  bytes("1 2 # \0\n"),                     4, nul},
    {"21 points",           twentyone,                                 24, "more than 20 points"},
    {"a late header row",   "1 2\nt y\n",                              5, "\"t\", \"y\": a header row must be the first line"},
    {"three columns",       "1 2 3\n4 5 6\n",                          4,
     "3 columns; a series file has t and y: give only those two, or name them t and y in a header row"},
  };
  // clang-format on
  const std::string one = writefile("before.txt", before), two = writefile("after.txt", after);
  const nlohmann::json first = nlohmann::json::parse(runtrendal("--fit '" + one + "' --json").out);
  const nlohmann::json third = nlohmann::json::parse(runtrendal("--fit '" + two + "' --json").out);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string input = writefile("stream.txt", before + "\n" + r.series + "\n\n" + after);
    const outcome o = runtrendal("--fit - --json <'" + input + "'");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "trendal: (standard input):" + std::to_string(r.line) + ": " + r.error + "\n");
    std::istringstream lines(o.out);
    std::vector<nlohmann::json> docs;
    for (std::string line; std::getline(lines, line);) docs.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(docs.size(), 3u) << o.out.substr(0, 300);
    EXPECT_EQ(docs[0]["fits"], first["fits"]);
    EXPECT_EQ(docs[1], nlohmann::json({{"file", "-"}, {"series", 2}, {"line", r.line}, {"error", r.error}}));
    EXPECT_EQ(docs[2]["series"], 3);
    EXPECT_EQ(docs[2]["points"], third["points"]);
    EXPECT_EQ(docs[2]["fits"], third["fits"]);
  }
}

// A named file is one series whatever it holds: it is refused at its first
// bad line and not read on (a file of endless NUL bytes ends at once).
TEST(FitStream, ANamedFileIsOneSeries) {
  const std::string nul = "a NUL byte: a series file is text, UTF-8 or UTF-16 with a byte order mark";
#ifdef _WIN32
  skiprow("/dev/zero", "Linux's endless file of NUL bytes");
#else
  const outcome zero = runtrendal("--fit /dev/zero --json");
  EXPECT_EQ(zero.status, 2);
  EXPECT_EQ(zero.err, "trendal: /dev/zero:1: " + nul + "\n");
#endif
  const std::string path = writefile("two.txt", "0 1\n1 2\n\n1 x\n\n2 3\n");
  const outcome o = runtrendal("--fit '" + path + "' --csv");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, csvheader() + path + ",1,,,,,,,,,,,\"line 4: \"\"x\"\" is not a number\"\n");
}

#ifndef _WIN32
// The program with pipes on both ends: the test writes its standard input
// and reads its standard output as they go.
struct pipedrun {
  pid_t pid = -1;
  int in = -1, out = -1;
};

pipedrun startpiped(const std::vector<std::string>& arguments) {
  int in[2], out[2];
  pipedrun run;
  if (pipe(in) != 0 || pipe(out) != 0) return run;
  std::vector<std::string> words = programwords(TRENDAL_BINARY);
  words.insert(words.end(), arguments.begin(), arguments.end());
  run.pid = fork();
  if (run.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  run.in = in[1];
  run.out = out[0];
  return run;
}

// What the run writes until its output holds `lines` lines, or the time
// is up (the output so far).
std::string readlines(int fd, size_t lines, int seconds) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (static_cast<size_t>(std::count(got.begin(), got.end(), '\n')) < lines) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

// A producer that writes a series and waits for its answer before it writes
// the next: each answer comes while the program waits for more input
// (the output would otherwise be held until the input ends, and the two
// would wait for each other).
#endif

TEST(FitStream, AnswersBeforeTheNextSeriesIsWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "drives the program through two pipes with fork and poll";
#else
  struct row {
    const char* format;
    size_t lines;  // a series' lines of output
    size_t head;   // lines before the first series'
  };
  const row rows[] = {{"--json", 1, 0}, {"--csv", 5, 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.format);
    pipedrun run = startpiped({"--fit", "-", r.format});
    ASSERT_GT(run.pid, 0);
    const std::string first = "0 1\n1 2\n\n", second = "2 3\n3 5\n4 4\n";
    ASSERT_EQ(write(run.in, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    const std::string answer = readlines(run.out, r.head + r.lines, 60);
    EXPECT_EQ(static_cast<size_t>(std::count(answer.begin(), answer.end(), '\n')), r.head + r.lines)
        << "no answer to the first series while the second is not written: " << answer;
    ASSERT_EQ(write(run.in, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    close(run.in);
    const std::string rest = readlines(run.out, r.lines, 60);
    close(run.out);
    int status = -1;
    waitpid(run.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string whole = writefile("whole.txt", first + second);
    EXPECT_EQ(answer + rest, runtrendal(std::string("--fit - ") + r.format + " <'" + whole + "'").out);
  }
#endif
}

// ---------------------------------------------------------------- lists of files

// --files-from names files one a line, or NUL-separated with --null, from a
// file or standard input, after the names of the command line: the output
// is that of the same names on the command line, one CSV header and all.
TEST(FitFilesFrom, SameAsTheNamesOnTheCommandLine) {
  const std::string dir = scratchfolder("lists");
  writepath(dir + "/a.txt", samplefile);
  writepath(dir + "/b c.txt", "1 1\n2 4\n3 9\n");
#ifndef _WIN32
  writepath(dir + "/new\nline.txt", "1 2\n2 3\n");
#endif
  writepath(dir + "/bad.txt", "1 12\n");
  writepath(dir + "/lines", "a.txt\n\nb c.txt\nbad.txt\n");
  writepath(dir + "/nul", bytes("a.txt\0b c.txt\0new\nline.txt\0"));
  writepath(dir + "/series", "4 4\n5 5\n");
  struct row {
    const char* name;
    std::string list, names;  // the run with the list, and with the names
  };
  // clang-format off
  const row rows[] = {
    {"a line each",          "--files-from lines",                   "a.txt 'b c.txt' bad.txt"},
    {"after the line's own", "a.txt --files-from lines",             "a.txt a.txt 'b c.txt' bad.txt"},
    {"NUL-separated",        "--null --files-from nul",              "a.txt 'b c.txt' 'new\nline.txt'"},
    {"from standard input",  "--files-from - <lines",                "a.txt 'b c.txt' bad.txt"},
    {"and standard input",   "--files-from nul --null - <series",    "- a.txt 'b c.txt' 'new\nline.txt' <series"},
  };
  // clang-format on
  for (const row& r : rows) {
#ifdef _WIN32
    if (r.names.find('\n') != std::string::npos) {
      skiprow(r.name, "a Windows name holds no line end");
      continue;
    }
#endif
    for (const char* format : {"--csv", "--json", ""}) {
      SCOPED_TRACE(std::string(r.name) + " " + format);
      const outcome list = runin(dir, std::string("--fit ") + format + " " + r.list);
      const outcome names = runin(dir, std::string("--fit ") + format + " " + r.names);
      EXPECT_EQ(list.status, names.status);
      EXPECT_EQ(list.out, names.out);
      EXPECT_EQ(list.err, names.err);
      if (std::string(format) == "--csv") {
        EXPECT_EQ(list.out.rfind("file,series"), 0u) << "one header";
      }
    }
  }
}

// What a list may not hold: a NUL byte in a list of lines, a name longer
// than a path may be (the names before either are fitted), a second
// reading of standard input.
TEST(FitFilesFrom, RefusesWhatItCannotRead) {
  const std::string dir = scratchfolder("badlists");
  writepath(dir + "/a.txt", samplefile);
  writepath(dir + "/nuls", bytes("a.txt\na.txt\0b.txt\n"));  // (NUL is Windows' null device)
  writepath(dir + "/long", "a.txt\n" + std::string(5000, 'x'));
  writepath(dir + "/longnul", bytes("a.txt\0") + std::string(5000, 'x'));
  writepath(dir + "/dash", "a.txt\n-\n");
  struct row {
    const char* list;
    std::string err;
  };
  const row rows[] = {
      {"nuls", "trendal: nuls: a NUL byte in a list of names a line; give --null for NUL-separated names\n"},
      {"long", "trendal: long: a name longer than 4096 bytes; is it a list of names?\n"},
      {"longnul --null", "trendal: longnul: a name longer than 4096 bytes; is it a list of names?\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.list);
    const outcome o = runin(dir, std::string("--fit --json --files-from ") + r.list);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, runin(dir, "--fit --json a.txt").out);
    EXPECT_EQ(o.err, r.err);
  }
  const outcome dash = runin(dir, "--fit --json --files-from - <dash");
  EXPECT_EQ(dash.status, 2);
  EXPECT_EQ(dash.out,
            runin(dir, "--fit --json a.txt").out +
                "{\"file\": \"-\", \"series\": 1, \"error\": \"named again; standard input is read once\"}\n");
  EXPECT_EQ(dash.err, "trendal: (standard input): named again; standard input is read once\n");
}

// ---------------------------------------------------------------- output

// A file name that is not UTF-8 is written in the same valid UTF-8 in JSON
// and CSV, each stray byte as \xHH, so that JSON and CSV readers (Python's
// json and csv, which pandas shares) read the whole output; UTF-8 names as
// they are.
TEST(FitOutput, NamesThatAreNotUtf8AreEscapedAlike) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows name is UTF-16: it cannot hold bytes that are not UTF-8 (and python3 reads the CSV)";
#endif
  const std::string dir = scratchfolder("names");
  struct row {
    std::string name, shown;
  };
  const row rows[] = {
      {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
      {"latin1 caf\xE9.txt", "latin1 caf\\xE9.txt"},
      {"\xFF\xFE.txt", "\\xFF\\xFE.txt"},
      {"cut \xE2\x82.txt", "cut \\xE2\\x82.txt"},
      {"overlong \xC0\xAF.txt", "overlong \\xC0\\xAF.txt"},
      {"surrogate \xED\xA0\x80.txt", "surrogate \\xED\\xA0\\x80.txt"},
      {"emoji \xF0\x9F\x98\x80, \"quoted\".txt", "emoji \xF0\x9F\x98\x80, \"quoted\".txt"},
  };
  std::string names;
  for (const row& r : rows) {
    writepath(dir + "/" + r.name, "1 1\n2 4\n3 9\n");
    names += " '" + r.name + "'";
  }
  const outcome json = runin(dir, "--fit --json" + names), csv = runin(dir, "--fit --csv" + names);
  ASSERT_EQ(json.status, 0) << json.err;
  const std::string csvfile = writefile("names.csv", csv.out);
  const outcome python =
      runshell(std::string("python3 '") + TRENDAL_SOURCE_DIR + "/tests/csvrows.py' '" + csvfile + "'");
  ASSERT_EQ(python.status, 0) << python.err;
  const nlohmann::json table = nlohmann::json::parse(python.out);
  std::istringstream lines(json.out);
  size_t i = 0;
  for (std::string line; std::getline(lines, line); i++) {
    ASSERT_LT(i, std::size(rows));
    SCOPED_TRACE(rows[i].shown);
    EXPECT_EQ(nlohmann::json::parse(line).at("file"), rows[i].shown);
    for (size_t degree = 0; degree < 5; degree++) EXPECT_EQ(table["rows"][5 * i + degree]["file"], rows[i].shown);
  }
  EXPECT_EQ(i, std::size(rows));
}

// A valid UTF-8 string is written as the JSON library writes it, every
// character past ASCII as \uXXXX.
TEST(FitOutput, JsonStringsAsTheLibraryWritesThem) {
  const std::string texts[] = {"plain.txt", "tab\there, new\nline, \"q\" \\b\\", "\x01\x1F\x7F bell\x07",
                               "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", bytes("nul \0 byte")};
  for (const std::string& text : texts)
    EXPECT_EQ(jsonstring(text), nlohmann::json(text).dump(-1, ' ', true)) << escapedtext(text);
}

// Output that cannot be written (a full disk) is said, with exit status 1,
// for --help and --version as for the fits.
TEST(FitOutput, WriteErrorsSayWhy) {
#ifdef _WIN32
  GTEST_SKIP() << "Linux's full device (/dev/full)";
#endif
  const std::string path = writefile("sample.txt", samplefile);
  const std::string stream = writefile("stream.txt", std::string(samplefile) + "\n\n1 1\n2 2\n");
  for (const std::string& arguments :
       {std::string("--help"), std::string("--version"), "--fit '" + path + "'", "--fit '" + path + "' --json",
        "--fit '" + path + "' --csv", "--fit - --json <'" + stream + "'"}) {
    SCOPED_TRACE(arguments);
    const outcome o = runshell("{ " + programcommand(TRENDAL_BINARY) + " " + arguments + " >/dev/full; }");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "trendal: standard output: No space left on device\n");
  }
}

// The result texts are printf's ("%+6.4lf" of a coefficient cut to 7
// characters, "%-9lf" of Q cut to 9), though they are made without it where
// the digits are certain: singles and doubles of every size, halves at the
// last decimal, the values just beside them.
TEST(FitText, TermsAndQAreThoseOfPrintf) {
  std::mt19937 random(28);
  std::vector<float> singles = {0.0f,        -0.0f, 0.03125f,  -0.03125f, 0.09375f,   1.00005f, 999999.94f,
                                -999999.94f, 1e6f,  123456.7f, 5.5e-5f,   4.9999e-5f, 0.00015f, 0.00025f};
  std::vector<double> doubles = {0.0,        0.0000005,         0.0000015,   0.0000025, 1.0000005, 12.3456785,
                                 99.9999995, 123456789.0000005, 999999999.9, 1e9,       0x1p-30};
  for (int k = 0; k < 200000; k++) {
    const float a = std::ldexp(std::uniform_real_distribution<float>(-1, 1)(random),
                               std::uniform_int_distribution<int>(-20, 22)(random));
    singles.push_back(a);
    singles.push_back(std::nextafter(a, 0.0f));
    const double q = std::ldexp(std::uniform_real_distribution<double>(0, 1)(random),
                                std::uniform_int_distribution<int>(-24, 31)(random));
    doubles.push_back(q);
    doubles.push_back(std::round(q * 1e6) / 1e6 + 5e-7);  // near a half at the sixth decimal
  }
  char buffer[400];
  for (float a : singles) {
    std::snprintf(buffer, sizeof buffer, "%+6.4lf", static_cast<double>(a));
    if (std::fabs(a) >= 1e6f) continue;  // the exponent form, tested with the listing
    ASSERT_EQ(termtext(a, 1), std::string(buffer).substr(0, 7) + "t ") << std::hexfloat << a;
  }
  for (double q : doubles) {
    std::snprintf(buffer, sizeof buffer, "%-9lf", q);
    if (q >= 1e9) continue;
    ASSERT_EQ(qtext(q), std::string(buffer).substr(0, 9)) << std::hexfloat << q;
  }
}

}  // namespace
