// The command line as a user meets it: what it refuses (each with its
// message and status), the series given with --series, the series that
// --save and --edit keep however the run ends, and the libraries a run maps.
// On Windows (under wine) the refusals that need Linux's own files (/dev,
// /sys, links, modes) and the libraries the dynamic loader tells of are
// left out, saying so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "approx/approx.hpp"
#include "host/batch/batch.hpp"
#include "host/files/files.hpp"
#include "host/printer/printer.hpp"
#include "pc/machine.hpp"
#include "tests/harness.hpp"

namespace fs = std::filesystem;

namespace {

std::string firstline(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

// Every refusal starts with "trendal:", names the option or file and the
// reason, and exits 2 before anything starts (a file of --save or --edit
// that cannot be kept among them, so that no session is typed in vain); a
// file that cannot be written when the run ends is said the same way and
// exits 1. Both editions say it in these words.
TEST(CommandLine, RefusalsSayWhyWithTheirStatus) {
  const std::string dir = scratchdir();
  const std::string sample = TRENDAL_SOURCE_DIR "/tests/data/sample.txt";
  fs::create_directory(dir + "/folder.png");
  writepath(dir + "/plain.txt", "1 2\n");
#ifdef _WIN32
  // Windows opens no folder as a file, and says so in its own words.
  const std::string folderwhy = "Permission denied", nothing = "<NUL";
#else
  const std::string folderwhy = "Is a directory", nothing = "</dev/null";
  fs::create_symlink("/dev/full", dir + "/full.png");
  fs::create_symlink("gone/kept.txt", dir + "/away.txt");
  fs::create_directory(dir + "/shut");
  fs::permissions(dir + "/shut", fs::perms::owner_read | fs::perms::owner_exec);
#endif
  const std::string unused =
      " is not used with --fit, which fits the files without starting the program; "
      "leave one of the two out";
  const std::string toolong = ": more than 67108864 bytes (64 MiB), the most a key script may hold";
  struct row {
    std::string arguments;
    int status;
    std::string says;  // the first line of standard error
  };
  std::vector<row> rows = {
      {"--headless --print-command ''", 2, "trendal: --print-command: an empty command; give one"},
      {"--headless --save -", 2, "trendal: --save: a file name, not - (the series is written back)"},
      {"--headless --edit -", 2, "trendal: --edit: a file name, not - (the series is written back)"},
      {"--headless --printer " + dir + "/x.prn --print-command cat", 2,
       "trendal: --printer is not used with --print-command, which takes every print job; leave one of the two out"},
      {"--headless --save " + dir + "/a.txt --edit " + dir + "/b.txt", 2,
       "trendal: --save is not used with --edit, which writes the series back to its own file; leave one of the two "
       "out"},
      {"--headless --series " + sample + " --edit " + dir + "/b.txt", 2,
       "trendal: --series is not used with --edit, which starts with the points of its own file; leave one of the "
       "two out"},
      {"--fit - - " + nothing, 2, "trendal: --fit names - (standard input) more than once; it is read once"},
      {"--fit " + sample + " --json --csv", 2, "trendal: --json excludes --csv"},
      {"--headless --screenshot " + dir + "/folder.png", 1,
       "trendal: cannot write the screenshot " + dir + "/folder.png: " + folderwhy},
      {"--headless --series " + sample + " --save " + dir + "/none/kept.txt", 2,
       "trendal: cannot keep the series in " + dir + "/none/kept.txt: the folder " + dir + "/none does not exist"},
      {"--headless --edit " + dir + "/plain.txt/kept.txt", 2,
       "trendal: cannot keep the series in " + dir + "/plain.txt/kept.txt: " + dir + "/plain.txt is not a folder"},
      {"--headless --edit " + dir + "/folder.png", 2,
       "trendal: cannot keep the series in " + dir + "/folder.png: it is a folder"},
      {"--headless --save " + dir + "/folder.png", 2,
       "trendal: cannot keep the series in " + dir + "/folder.png: it is a folder"},
  };
  // Linux's own files: endless and full devices, a dangling link, sysfs, a
  // folder's mode.
  const std::vector<row> linuxrows = {
      {"--headless --keys-file /dev/zero", 2, "trendal: cannot read the key file /dev/zero" + toolong},
      {"--headless --keys-file - </dev/zero", 2, "trendal: cannot read the key file (standard input)" + toolong},
      {"--headless --screenshot " + dir + "/full.png", 1,
       "trendal: cannot write the screenshot " + dir + "/full.png: No space left on device"},
      {"--headless --series " + sample + " --save /dev/full", 1,
       "trendal: cannot write the series to /dev/full: No space left on device"},
      {"--headless --edit " + dir + "/away.txt", 2,
       "trendal: cannot keep the series in " + dir + "/away.txt: the folder " + dir + "/gone does not exist"},
      // sysfs takes no new file, not even from root
      {"--headless --save /sys/kept.txt", 2,
       "trendal: cannot keep the series in /sys/kept.txt: the folder /sys takes no new file (Permission denied)"},
  };
#ifdef _WIN32
  for (const row& r : linuxrows) skiprow(r.arguments, "Linux's own files (/dev, /sys, a symbolic link)");
  skiprow("a folder without write permission", "a Windows folder's rights are no mode");
#else
  rows.insert(rows.end(), linuxrows.begin(), linuxrows.end());
  if (geteuid() != 0)
    rows.push_back({"--headless --edit " + dir + "/shut/kept.txt", 2,
                    "trendal: cannot keep the series in " + dir + "/shut/kept.txt: the folder " + dir +
                        "/shut takes no new file (Permission denied)"});
  else
    skiprow("a folder without write permission", "root writes in any folder");
#endif
  // An empty name (an unset shell variable) for any option that takes a file.
  for (const char* option : {"--fit", "--series", "--keys-file", "--screenshot", "--printer", "--save", "--edit"})
    rows.push_back({std::string(option == std::string("--fit") ? "" : "--headless ") + option + " ''", 2,
                    std::string("trendal: ") + option + ": an empty name; give a file name"});
  // What --fit does not use.
  for (const std::string& option : std::vector<std::string>{
           "--headless", "--adapter herc", "--keys e", "--screenshot " + dir + "/x.png", "--printer " + dir + "/x.png",
           "--heap 100", "--series " + sample, "--save " + dir + "/x.txt", "--lang en"})
    rows.push_back({"--fit " + sample + " " + option, 2, "trendal: " + option.substr(0, option.find(' ')) + unused});
  // The same words whichever edition the locale names.
  for (const row& r : rows)
    for (const char* locale : {"", "LANG=en_US.UTF-8"}) {
      SCOPED_TRACE(std::string(locale) + " " + r.arguments);
      const outcome o = runtrendal(r.arguments, locale);
      EXPECT_EQ(o.status, r.status);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(firstline(o.err), r.says) << o.err;
    }
  EXPECT_FALSE(fs::exists(dir + "/x.png") || fs::exists(dir + "/x.txt")) << "a refused run writes nothing";
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().find(".trendal"), std::string::npos) << entry.path() << " left";
#ifndef _WIN32
  fs::permissions(dir + "/shut", fs::perms::owner_all);
#endif
}

// The series kept when the run ends, however it ends: the key script used
// up, the quit confirmed. --edit starts with its file when it is there and
// keeps the old one as FILE~; a run without points writes nothing.
TEST(CommandLine, SaveAndEditKeepTheSeries) {
  const std::string dir = scratchfolder("kept");
  const std::string typing = "e s l 3 Tab 1 Tab 2 Tab 3 Tab 4 Tab 5 . 5 Tab 6 Esc";
  const std::string typed = "1 2\n3 4\n5.5 6\n";
  const std::string sample = slurp(TRENDAL_SOURCE_DIR "/tests/data/sample.txt");
  const std::string samplekept = "0 2\n1 1\n2 1\n3 2\n4 4\n5 4\n6 3\n7 5\n8 8\n9 9\n10 8\n";
  struct row {
    const char* name;
    const char* option;
    std::string before;  // the file before the run ("" none)
    std::string keys;
    std::string after, previous;  // the file and FILE~ after it ("" none)
  };
  // clang-format off
  const row rows[] = {
    {"typed, script used up", "--save", "",     typing,                       typed,      ""},
    {"typed, quit confirmed", "--save", "",     typing + " Esc Esc Esc t",    typed,      ""},
    {"replaces a file",       "--save", sample, "e s d",                      samplekept, ""},
    {"no points",             "--save", "",     "e s Esc",                    "",         ""},
    {"edits a file",          "--edit", sample, "e s p 9 Down 8 . 5 Esc",       "9 2\n8.5 1\n" + samplekept.substr(8), sample},
    {"edits a new file",      "--edit", "",     typing,                       typed,      ""},
  };
  // clang-format on
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string file = dir + "/series.txt";
    fs::remove(file);
    fs::remove(file + "~");
    if (!r.before.empty()) writepath(file, r.before);
    const runresult run = runprogram({"--keys", r.keys, r.option, file});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(fs::exists(file) ? slurp(file) : "", r.after);
    EXPECT_EQ(fs::exists(file + "~") ? slurp(file + "~") : "", r.previous);
    if (!r.after.empty()) {
      // and fitted with --fit as the program fitted it
      const outcome fit = runtrendal("--fit " + file);
      EXPECT_EQ(fit.status, 0) << fit.err;
      EXPECT_EQ(fit.out.substr(0, 14), "n=1     y(t)=\n");
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no file left beside it";
}

// A kept series reads back to the very singles stored, the awkward ones too.
TEST(CommandLine, KeptValuesReadBackExactly) {
  // clang-format off
  const float values[20] = {0.1f, 0.2f, 0.3f, 0.8f, 1.0f / 3, 2.0f / 3, 9.999999f, std::nextafter(10.0f, 0.0f),
                            1e-30f, 1.17549435e-38f, 1e-45f, 3.4028e-38f, 7.7f, 5.0000005f, 0.0f, 10.0f,
                            1.2345678f, 0.00012345f, 6.2831855f, 4.0e-7f};
  // clang-format on
  npoints = 20;
  for (int k = 0; k < 20; k++) {
    tval[k] = values[k];
    yval[k] = values[19 - k];
  }
  const std::string path = scratch("exact.txt");
  seriesclaim kept;
  std::string why;
  ASSERT_TRUE(claimseriesfile(path, kept, why)) << why;
  ASSERT_TRUE(saveseriesfile(kept, false, why)) << why;
  releaseseriesfile(kept);
  for (int k = 0; k < 20; k++) tval[k] = yval[k] = 5.0f;
  ASSERT_EQ(loadseriesfile(path), 0);
  for (int k = 0; k < 20; k++) {
    EXPECT_EQ(tval[k], values[k]) << k;
    EXPECT_EQ(yval[k], values[19 - k]) << k;
  }
  EXPECT_EQ(slurp(path).substr(0, 12), "0.1 4e-07\n0.") << "the shortest decimals";
}

// What a run maps, as the dynamic loader tells (LD_DEBUG=files): --fit,
// --help, --version and headless runs load no library of the window, the
// sound or the PDF pages; a PDF page loads cairo, and still no SDL. The
// window's own run is in window_test.cpp.
TEST(CommandLine, RunsMapOnlyWhatTheirWorkNeeds) {
#ifdef _WIN32
  GTEST_SKIP() << "the libraries a run maps are told by Linux's dynamic loader (LD_DEBUG)";
#endif
  const std::string dir = scratchdir();
  const std::regex windowing("lib(SDL2|pulse|asound|X11|xcb|Xext|wayland|xkbcommon|decor|drm|gbm|EGL|GL)[-.]");
  const std::regex pdf("libcairo\\.so");
  // A build without PDF pages refuses a .pdf page at the start, cairo unloaded.
  const bool pdfpages = pagesupported(dir + "/page.pdf");
  struct row {
    const char* name;
    std::string arguments;
    bool cairo;
    int status;
  };
  const row rows[] = {
      {"--fit", "--fit " TRENDAL_SOURCE_DIR "/tests/data/sample.txt --json", false, 0},
      {"--version", "--version", false, 0},
      {"--help", "--help", false, 0},
      {"headless", "--headless --keys 'e s d Esc o' --screenshot " + dir + "/shot.png", false, 0},
      {"PNG page", "--headless --keys 'p 1' --printer " + dir + "/page.png", false, 0},
      {"PDF page", "--headless --keys 'p 1' --printer " + dir + "/page.pdf", pdfpages, pdfpages ? 0 : 2},
  };
  std::vector<outcome> runs;
  for (const row& r : rows) runs.push_back(runtrendal(r.arguments, "LD_DEBUG=files"));
  for (size_t i = 0; i < runs.size(); i++) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(runs[i].status, rows[i].status);
    // The libraries loaded, one a line of the loader's "file=NAME [0];".
    std::set<std::string> loaded;
    const std::regex file(R"(file=(\S+) )");
    for (std::sregex_iterator m(runs[i].err.begin(), runs[i].err.end(), file), end; m != end; ++m)
      loaded.insert((*m)[1]);
    ASSERT_TRUE(loaded.count("libpng16.so.16")) << "the loader said nothing: " << runs[i].err.substr(0, 200);
    for (const std::string& lib : loaded) {
      if (!rows[i].cairo) {
        EXPECT_FALSE(std::regex_search(lib, windowing)) << lib;
      }
      EXPECT_EQ(lib.find("libSDL2"), std::string::npos) << lib;
    }
    bool cairo = false;
    for (const std::string& lib : loaded) cairo = cairo || std::regex_search(lib, pdf);
    EXPECT_EQ(cairo, rows[i].cairo);
  }
  EXPECT_EQ(slurp(dir + "/page.pdf").substr(0, 5), pdfpages ? "%PDF-" : "") << "the PDF page still works";
}

// A series given on the command line is in the store and in the data table
// at start-up, as if it had been typed in.
TEST(CommandLine, SeriesFileIsShownAtStart) {
  const std::string path = writefile("series.txt", "# three points\n1.5 2\n3 4.5\n9.5, 10\n");
  const std::vector<float> t = {1.5f, 3, 9.5f}, y = {2, 4.5f, 10};
  for (const char* a : {"vga", "herc"}) {
    const runresult given = runprogram({"--adapter", a, "--series", path});
    ASSERT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(given.npoints, 3);
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(given.tval[k], t[k]);
      EXPECT_EQ(given.yval[k], y[k]);
    }
    const runresult typed = runkeys(a, "e s " + typedseries(t, y) + " Esc Esc");
    EXPECT_EQ(typed.npoints, 3);
    EXPECT_EQ(differences(given, typed), 0) << a;
    EXPECT_NE(differences(given, runkeys(a, "")), 0) << a;
    // and it fits like the typed one
    EXPECT_EQ(differences(runprogram({"--adapter", a, "--series", path, "--keys", "e o Esc"}),
                          runkeys(a, "e s " + typedseries(t, y) + " Esc o Esc")),
              0)
        << a;
  }
}

TEST(CommandLine, BadLinesAreRefusedWithStatus2) {
  struct row {
    std::vector<std::string> args;
    const char* says;
  };
  std::vector<row> rows = {
      {{"--bogus"}, "bogus"},        {{"--keys", "e Foo"}, "Foo"}, {{"--keys", "F11"}, "F11"},
      {{"--adapter", "cga"}, "cga"}, {{"--heap", "-5"}, "heap"},   {{"--screenshot", "x.bmp"}, "x.bmp"},
  };
  // A build without PDF pages refuses a .pdf page before anything starts.
  const std::string pdf = scratch("page.pdf");
  if (!pagesupported(pdf))
    rows.push_back({{"--printer", pdf}, "this build has no PDF pages (built without cairo): use a .png page"});
  for (const auto& r : rows) {
    runresult s = runprogram(r.args);
    EXPECT_EQ(s.status, 2) << r.says;
    EXPECT_NE(s.err.find(r.says), std::string::npos) << s.err;
    EXPECT_EQ(s.width, 0) << "nothing started for " << r.says;
  }
  EXPECT_FALSE(std::ifstream(pdf).good()) << "no page file made";
  EXPECT_EQ(runprogram({"--version"}).status, 0);
  EXPECT_NE(runprogram({"--version"}).out.find("trendal"), std::string::npos);
  // The second line names the extended arithmetic this build computes in.
  EXPECT_NE(runprogram({"--version"}).out.find(std::string("\nextended precision: ") + extendedname + "\n"),
            std::string::npos);
  EXPECT_EQ(runprogram({"--help"}).status, 0);
}
