// Series files and the batch fit: what a file may hold (and the spreadsheet
// forms of it), how a refusal names its line, the result texts that --fit
// prints, the numbers of --json and --csv, and many series in one run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

// ASCII text as UTF-16 with its byte order mark, little- or big-endian.
std::string utf16(const std::string& text, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : text) out += little ? std::string{c, '\0'} : std::string{'\0', c};
  return out;
}
std::string utf16le(const std::string& text) { return utf16(text, true); }

TEST(SeriesFile, LoadsPointsAsTheEditorStoresThem) {
  for (int k = 0; k < 20; k++) tval[k] = yval[k] = 7.0f;
  const std::string path = writefile("good.txt",
                                     "# t y\n"
                                     "0 1\n"
                                     "\n"
                                     "1.5\t2.25\r\n"
                                     " 3 ; 0.1 # note\n"
                                     "10.00000001,-0\n");
  ASSERT_EQ(loadseriesfile(path), 0);
  ASSERT_EQ(npoints, 4);
  // clang-format off
  const float t[4] = {0, 1.5f, 3, 10};  // 10.00000001 is 10 as a single
  const float y[4] = {1, 2.25f, 0.1f, 0};
  // clang-format on
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(tval[k], t[k]) << "point " << k;
    EXPECT_EQ(yval[k], y[k]) << "point " << k;
  }
  for (int k = 4; k < 20; k++) EXPECT_EQ(tval[k] + yval[k], 0.0f) << "entry " << k << " cleared";
  EXPECT_FALSE(std::signbit(yval[3])) << "-0 is stored as 0, shown as 0.0";
}

TEST(SeriesFile, RefusalNamesTheLineAndPrintsNothing) {
  std::string twentyone = "# 21 points\n";
  for (int k = 0; k < 21; k++) twentyone += "1 1\n";
  struct row {
    const char* name;
    std::string content;
    std::string message;  // after "FILE:"
  };
  std::string escaped40;  // 40 bytes 0x80 as a message shows them
  for (int k = 0; k < 40; k++) escaped40 += "\\x80";
  const std::string nul = "a NUL byte: a series file is text, UTF-8 or UTF-16 with a byte order mark";
  const std::string commas =
      ": a decimal comma is read only where a semicolon separates t and y (1,5;2,5) or in quotes; else write ";
  // clang-format off
  const row rows[] = {
    {"y above 10",      "1 2\n3 11\n",         "2: y = 11 is outside 0..10"},
    {"t below 0",       "-0.5 1\n",            "1: t = -0.5 is outside 0..10"},
    {"just above 10",   "10.000001 1\n",       "1: t = 10.000001 is outside 0..10"},
    {"21 points",       twentyone,             "22: more than 20 points"},
    {"comments only",   "# nothing\n\n",       "2: no points"},
    {"empty file",      "",                    "1: no points"},
    {"one number",      "1 2\n\n4\n",          "3: only one number; a point is t and y"},
    {"three numbers",   "1 2 3\n",             "1: more than two values; a point is t and y"},
    {"trailing comma",  "1 2,\n",              "1: more than two values; a point is t and y"},
    {"empty field",     "1,,2\n",              "1: missing y before \",\""},
    {"leading comma",   ",1 2\n",              "1: missing t before \",\""},
    {"word",            "1 abc\n",             "1: \"abc\" is not a number"},
    {"trailing text",   "1.5x 2\n",            "1: \"1.5x\" is not a number"},
    {"infinity",        "inf 2\n",             "1: \"inf\" is not a number"},
    {"hexadecimal",     "0x1 2\n",             "1: \"0x1\" is not a number"},
    {"bare exponent",   "1e 2\n",              "1: \"1e\" is not a number"},
    {"nul byte",        std::string("1 2\0", 4), "1: " + nul},
    {"line too long",   "1 2\n" + std::string(4097, ' ') + "\n", "2: line longer than 4096 characters"},
    // a header row of two names is read only before the first point
    {"header after a point", "1 2\nt,y\n",    "2: \"t\", \"y\": a header row must be the first line"},
    {"second header",   "t;y\n\"czas\";\"wartosc\"\n1;2\n", "2: \"czas\", \"wartosc\": a header row must be the first line"},
    {"one name",        "t\n1 2\n",          "1: \"t\" is not a number"},
    {"a name and a number", "x 3\n",          "1: \"x\" is not a number"},
    // quoted fields
    {"quote not closed", "\"1.5,2\n",          "1: a quote without its closing quote: \"1.5,2\""},
    {"quoted word",     "1,\"abc\"\n",          "1: \"abc\" is not a number"},
    {"quoted, then text", "\"1\"x 2\n",         "1: \"1\" is not a number"},
    {"quoted out of range", "\"12,5\";1\n",     "1: t = 12,5 is outside 0..10"},
    // a comma is a separator; a line readable only with decimal commas,
    // which are read only after a semicolon or in quotes, is named as such
    {"decimal commas",    "1,5 2,5\n",       "1: \"1,5\"" + commas + "1.5"},
    {"decimal comma, y",  "0 1\n3\t0,25\n",  "2: \"0,25\"" + commas + "0.25"},
    {"with comma",        "1, 2,5\n",        "1: \"2,5\"" + commas + "2.5"},
    {"and out of range",  "12,5 3\n",        "1: \"12,5\"" + commas + "12.5"},
    {"and an exponent",   "1,5e-1 2\n",      "1: \"1,5e-1\"" + commas + "1.5e-1"},
    {"semicolon, out of range", "1;12,5\n",  "1: y = 12,5 is outside 0..10"},
    {"semicolon, three values", "1,5;2,5;3\n", "1: more than two values; a point is t and y"},
    {"commas only",       "1,5,2,5\n",       "1: more than two values; a point is t and y"},
    {"three numbers too", "1,5 2,5 3,5\n",   "1: more than two values; a point is t and y"},
    {"comma then blank",  "1 2, 5\n",        "1: more than two values; a point is t and y"},
    // bytes outside printable ASCII are written escaped
    {"UTF-8 letter",      "1 \xC3\xA9\n",    "1: \"\\xC3\\xA9\" is not a number"},
    {"escape sequence",   "\x1B[2J 2\n",     "1: \"\\x1B[2J\" is not a number"},
    {"long binary word",  "1 " + std::string(50, '\x80'), "1: \"" + escaped40 + "...\" is not a number"},
    // UTF-16 is read by its byte order mark; without one its NUL bytes tell
    {"UTF-16, no mark",   std::string("1\0 \0" "2\0", 6), "1: " + nul},
    {"UTF-16, 11",        utf16le("1 11\n"), "1: y = 11 is outside 0..10"},
    // a byte order mark is skipped at the start only
    {"byte order mark",   "\xEF\xBB\xBF" "1 x\n",          "1: \"x\" is not a number"},
    {"mark on line 2",    "1 2\n\xEF\xBB\xBF" "3 4\n",      "2: \"\\xEF\\xBB\\xBF3\" is not a number"},
    // LF, CR LF and CR alone each end a line
    {"CR alone",          "1 2\r3 4\r5 11\r",     "3: y = 11 is outside 0..10"},
    {"CR LF",             "1 2\r\n3 4\r\n5 11\r\n", "3: y = 11 is outside 0..10"},
    {"mixed line ends",   "1 2\r\n\r3 4\n5 11",     "4: y = 11 is outside 0..10"},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    npoints = 1;
    tval[0] = 5.0f;
    const std::string path = writefile("bad.txt", r.content);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = fitseriesfiles({path});
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "trendal: " + path + ":" + r.message + "\n");
    EXPECT_EQ(npoints, 1) << "the store is left as it was";
    EXPECT_EQ(tval[0], 5.0f) << "the store is left as it was";
  }
}

TEST(SeriesFile, MissingFileIsRefused) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadseriesfile(testing::TempDir() + "trendal_no_such_file"), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open"), std::string::npos);
  // A name is escaped as the file's bytes are.
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadseriesfile(testing::TempDir() + "trendal_no\x1B[2J\xFF"), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "trendal: " + testing::TempDir() + "trendal_no\\x1B[2J\\xFF: cannot open: No such file or directory\n");
}

// Every way of ending a line, a leading byte order mark, a lone comma
// between two numbers, and the forms a spreadsheet writes (a header row,
// semicolons with decimal commas, tabs, quoted fields, UTF-16) give the
// same points.
TEST(SeriesFile, LineEndsSpreadsheetFormsAndCommas) {
  struct row {
    const char* name;
    std::string content;
  };
  // clang-format off
  const row rows[] = {
    {"header row",          "t,y\n1,5\n2.5 0.25\n10 0\n"},
    {"header after comments", "# exported\n\nt y\n1 5\n2.5 0.25\n10 0\n"},
    {"semicolons, commas",  "t;y\n1;5\n2,5;0,25\n10;0\n"},
    {"quoted header, blanks", "\"time (s)\";\"value (V)\"\n1 ; 5\n2,5 ; 0,25\n10;0\n"},
    {"tabs",                "t\ty\n1\t5\n2.5\t0.25\n10\t0\n"},
    {"quoted",              "\"t\",\"y\"\n\"1\",\"5\"\n\"2,5\",\" 0.25 \"\n10,\"0\"\n"},
    {"quoted, semicolons",  "\"1\";\"5\"\r\n\"2,5\";\"0,25\"\r\n\"10\";0\r\n"},
    {"UTF-16 LE",           utf16("t;y\r\n1;5\r\n2,5;0,25\r\n10;0\r\n", true)},
    {"UTF-16 BE",           utf16("1 5\n2.5 0.25\n10 0", false)},
    {"UTF-8 mark, header",  "\xEF\xBB\xBF" "t,y\n1,5\n2.5,0.25\n10,0\n"},
    {"LF",                  "1,5\n2.5 0.25\n10 0\n"},
    {"CR LF",               "1,5\r\n2.5 0.25\r\n10 0\r\n"},
    {"CR alone",            "1,5\r2.5 0.25\r10 0\r"},
    {"no last line end",    "1,5\r\n2.5 0.25\r10 0"},
    {"empty lines",         "\r\r\n1,5\n\r\n2.5 0.25\r\r10 0\n\n"},
    {"byte order mark",     "\xEF\xBB\xBF" "1,5\n2.5 0.25\n10 0\n"},
    {"mark and CR alone",   "\xEF\xBB\xBF" "1,5\r2.5;0.25\r10\t0\r"},
    {"mark and a comment",  "\xEF\xBB\xBF# t y\n1 , 5\n2.5 0.25 # 2,5\n10 0\n"},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    npoints = 0;
    ASSERT_EQ(loadseriesfile(writefile("ends.txt", r.content)), 0);
    ASSERT_EQ(npoints, 3);
    // clang-format off
    const float t[3] = {1, 2.5f, 10};
    const float y[3] = {5, 0.25f, 0};
    // clang-format on
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(tval[k], t[k]) << "point " << k;
      EXPECT_EQ(yval[k], y[k]) << "point " << k;
    }
  }
}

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
    if (single ? std::strtof(buffer, nullptr) == static_cast<float>(x) : std::strtod(buffer, nullptr) == x)
      return p;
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
  EXPECT_NE(o.out.find("{\"degree\": 1, \"coefficients\": [0.27272728, 0.8], \"q\": "), std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("\"exchanges\": 2, \"complete\": true, \"text\": [\"n=1     y(t)=\", \"+0.2727  +0.8000t \", \"Q=1.119327 \"]}"),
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
  const std::string a = writefile("a.txt", samplefile);
  const std::string bad = writefile("bad, \"quoted\".txt", "0 2\n1 12\n");
  const std::string input = writefile("input.txt", "9.997 0.2\n9.92 7.2\n9.935 0.2\n\n1 0\n2 0\n");
  const std::string files = "'" + a + "' '" + bad + "' - <'" + input + "'";
  const outcome json = runtrendal("--fit " + files + " --json");
  const outcome csv = runtrendal("--fit " + files + " --csv");
  EXPECT_EQ(csv.status, 2);
  EXPECT_EQ(csv.err, json.err);
  const std::string csvfile = writefile("fits.csv", csv.out);
  const outcome python = runshell(std::string("python3 '") + TRENDAL_SOURCE_DIR + "/tests/csvrows.py' '" + csvfile + "'");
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
      EXPECT_EQ(row["error"], "line " + std::to_string(doc["line"].get<int>()) + ": " + doc["error"].get<std::string>());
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
