// Series files: what a file may hold (and the spreadsheet and data-frame
// forms of it: header rows choosing columns, sep= lines, decimal commas),
// how a refusal names its line, and a file that is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "approx/approx.hpp"
#include "host/batch/batch.hpp"
#include "host/files/files.hpp"
#include "tests/harness.hpp"

namespace {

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
      ": a decimal comma is read only where a semicolon or a tab separates t and y (1,5;2,5) or in quotes; "
      "else write ";
  const std::string columns =
      " columns; a series file has t and y: give only those two, or name them t and y in a header row";
  // clang-format off
  const row rows[] = {
    {"y above 10",      "1 2\n3 11\n",         "2: y = 11 is outside 0..10"},
    {"t below 0",       "-0.5 1\n",            "1: t = -0.5 is outside 0..10"},
    {"just above 10",   "10.000001 1\n",       "1: t = 10.000001 is outside 0..10"},
    {"21 points",       twentyone,             "22: more than 20 points"},
    {"comments only",   "# nothing\n\n",       "2: no points"},
    {"empty file",      "",                    "1: no points"},
    {"one number",      "1 2\n\n4\n",          "3: only one number; a point is t and y"},
    {"three numbers",   "1 2 3\n",             "1: 3" + columns},
    {"trailing comma",  "1 2,\n",              "1: 3" + columns},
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
    {"with comma",        "1, 2,5\n",        "1: \"2,5\"" + commas + "2.5"},
    {"and out of range",  "12,5 3\n",        "1: \"12,5\"" + commas + "12.5"},
    {"and an exponent",   "1,5e-1 2\n",      "1: \"1,5e-1\"" + commas + "1.5e-1"},
    {"semicolon, out of range", "1;12,5\n",  "1: y = 12,5 is outside 0..10"},
    {"semicolon, three values", "1,5;2,5;3\n", "1: 3" + columns},
    {"commas only",       "1,5,2,5\n",       "1: 4" + columns},
    {"three numbers too", "1,5 2,5 3,5\n",   "1: 6" + columns},
    {"comma then blank",  "1 2, 5\n",        "1: 3" + columns},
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
    // NUL bytes are named as such wherever they stand
    {"NUL in a comment",  std::string("1 2 # \0\n", 8), "1: " + nul},
    {"long run of NULs",  "1 2\n" + std::string(5000, '\0'), "2: " + nul},
    // spreadsheet shapes: columns, header rows that choose them, sep= lines
    {"an index, no header", "0,1,5\n",         "1: 3" + columns},
    {"header without t, y", "time,value,note\n1,2,3\n",
     "1: \"time\", \"value\", \"note\": a header row of more than two columns must name t (or x) and y"},
    {"header, a short line", ",t,y\n0,1\n",   "2: 2 columns; the header row puts y in column 3"},
    {"header, no t",      ",t,y\n0,,1\n",     "2: no t in column 2"},
    {"header, a word",    "t,y,note\n1,abc,x\n", "2: \"abc\" is not a number"},
    {"header of three, late", "1,2\n,t,y\n",  "2: \"\", \"t\", \"y\": a header row must be the first line"},
    {"sep= of a letter",  "sep=x\n1 2\n",     "1: \"sep=x\": the separator of a series file is a comma, a semicolon, a tab or a bar (|)"},
    {"sep= not first",    "1 2\nsep=,\n",     "2: \"sep=,\": a sep= line must be the first line"},
    {"sep=;, then a comma", "sep=;\n1,5\n",   "2: only one number; a point is t and y"},
    {"sep=;, three",      "sep=;\n1;2;3\n",   "2: 3" + columns},
    // a quoted comma before three digits, where commas separate, may be a thousands separator
    {"thousands?",        "\"2,500\",1\n",     "1: \"2,500\" is ambiguous: 2.500 with a decimal comma, 2500 with a thousands separator; write 2.500 or 2500"},
    {"thousands? blanks", "1 \"-1,000\"\n",    "1: \"-1,000\" is ambiguous: -1.000 with a decimal comma, -1000 with a thousands separator; write -1.000 or -1000"},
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
  EXPECT_EQ(loadseriesfile(scratch("no_such_file")), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open"), std::string::npos);
  // A name is escaped as the file's bytes are. (Windows names hold no
  // control character: there the name is not even looked for.)
#ifdef _WIN32
  const std::string why = "Invalid argument";
#else
  const std::string why = "No such file or directory";
#endif
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadseriesfile(scratch("no\x1B[2J\xFF")), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "trendal: " + scratch("no") + "\\x1B[2J\\xFF: cannot open: " + why + "\n");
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
    // what spreadsheets and data frames export: pandas' to_csv() with its
    // index and without, R's write.csv, a spreadsheet's CSV in English and
    // Polish settings and its UTF-16 "Unicode text"
    {"pandas, an index",    ",t,y\n0,1.0,5.0\n1,2.5,0.25\n2,10.0,0.0\n"},
    {"pandas, no index",    "t,y\n1.0,5.0\n2.5,0.25\n10.0,0.0\n"},
    {"R's write.csv",       "\"\",\"t\",\"y\"\n\"1\",1,5\n\"2\",2.5,0.25\n\"3\",10,0\n"},
    {"an index, two names", ",time,value\n0,1,5\n1,2.5,0.25\n2,10,0\n"},
    {"English CSV",         "t,y\r\n1,5\r\n2.5,0.25\r\n10,0\r\n"},
    {"Polish CSV",          "\xEF\xBB\xBFt;y\r\n1;5\r\n2,5;0,25\r\n10;0\r\n"},
    {"Unicode text, Polish", utf16("t\ty\r\n1\t5\r\n2,5\t0,25\r\n10\t0\r\n", true)},
    {"tabs, decimal commas", "1\t5\n2,5\t0,25\n10\t0\n"},
    // the header's names t (or x) and y choose the columns
    {"a stray column",      "t,y,,note\n1,5,,a\n2.5,0.25,,\n10,0,,c\n"},
    {"y before t",          "y;T\n5;1\n0,25;2,5\n0;10\n"},
    {"names with units",    "T (s)\tnote\tY [V]\n1\tx\t5\n2,5\t\t0,25\n10\tz\t0\n"},
    {"x and y",             "n,x,y\n1,1,5\n2,2.5,0.25\n3,10,0\n"},
    // a spreadsheet's sep= line sets the separator
    {"sep=,",               "sep=,\nt,y\n1,5\n2.5,0.25\n10,0\n"},
    {"sep=;",               "sep=;\n\"t\";\"y\"\n1;5\n2,5;0,25\n10;0\n"},
    {"sep=|",               "sep=|\n1|5\n2,5|0,25\n10|0\n"},
    {"sep= a tab",          "SEP=\t\n1\t5\n2,5\t0,25\n10\t0\n"},
    {"sep=, and an index",  "sep=,\n,t,y\n0,1,5\n1,2.5,0.25\n2,10,0\n"},
    // where commas are decimal commas, "2,500" is 2.5
    {"2,500 after a semicolon", "1;5\n\"2,500\";\"0,250\"\n10;0\n"},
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

}  // namespace
