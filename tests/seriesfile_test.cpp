// Series files and the batch fit: what a file may hold, how a refusal names
// its line, and the result texts that --fit prints.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "approx/approx.hpp"
#include "platform/seriesfile.hpp"

namespace {

// Files are named after the running test: ctest runs tests side by side.
std::string scratch(const std::string& name) {
  return testing::TempDir() + "trendal_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

std::string writefile(const std::string& name, const std::string& content) {
  const std::string path = scratch(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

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
    const char* message;  // after "FILE:"
  };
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
    {"nul byte",        std::string("1 2\0", 4), "1: \"2?\" is not a number"},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    npoints = 1;
    tval[0] = 5.0f;
    const std::string path = writefile("bad.txt", r.content);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = fitseriesfile(path);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, path + ":" + r.message + "\n");
    EXPECT_EQ(npoints, 1) << "the store is left as it was";
    EXPECT_EQ(tval[0], 5.0f) << "the store is left as it was";
  }
}

TEST(SeriesFile, MissingFileIsRefused) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(loadseriesfile(testing::TempDir() + "trendal_no_such_file"), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open"), std::string::npos);
}

struct outcome {
  int status;
  std::string out, err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the real program through the shell with the given arguments and
// redirections (paths here hold no quotes).
outcome runtrendal(const std::string& arguments) {
  const std::string out = scratch("out"), err = scratch("err");
  const std::string command =
      std::string("'") + TRENDAL_BINARY + "' " + arguments + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

TEST(FitCommand, PrintsTheResultBlocks) {
  const std::string path = writefile("sample.txt", samplefile);
  struct row {
    const char* name;
    std::string arguments;
  };
  const row rows[] = {
      {"file", "--fit '" + path + "'"},
      {"standard input", "--fit - <'" + path + "'"},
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
  const std::string path = writefile("crowded.txt",
                                     "9.2 6.9\n9.1 8.1\n7.6 7.2\n9.1 8.8\n9.9 3.5\n9.2 4.1\n"
                                     "9.1 5.5\n9.0 3.7\n7.6 9.2\n9.7 1.6\n9.0 3.0\n9.7 9.3\n");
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

TEST(FitCommand, RefusesABadFile) {
  const std::string path = writefile("bad_fit.txt", "0 2\n1 1\n2 12\n");
  const outcome o = runtrendal("--fit '" + path + "'");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, path + ":3: y = 12 is outside 0..10\n");
}

}  // namespace
