// The edition a run speaks and the keys each edition answers: the locale
// rule as a table, the real program chosen by --lang and the locale, what
// stays the same in both (the batch fit, --help, the messages), and the keys
// English adds (F fits, Y answers yes) beside the Polish ones it keeps, which
// the Polish edition leaves ignored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/texts.hpp"
#include "host/cli/cli.hpp"
#include "tests/harness.hpp"

namespace {

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty
// decides: Polish for pl, C, POSIX or none, English for any other language.
TEST(Edition, LocaleRule) {
  struct row {
    const char *lcall, *lcmessages, *lang;
    const char* expect;
  };
  // clang-format off
  const row rows[] = {
    // LC_ALL          LC_MESSAGES       LANG
    {nullptr,          nullptr,          nullptr,            "pl"},  // no locale at all
    {"",               "",               "",                 "pl"},  // set, but empty
    {nullptr,          nullptr,          "C",                "pl"},
    {nullptr,          nullptr,          "POSIX",            "pl"},
    {nullptr,          nullptr,          "C.UTF-8",          "pl"},
    {nullptr,          nullptr,          "pl_PL.UTF-8",      "pl"},
    {nullptr,          nullptr,          "pl",               "pl"},
    {nullptr,          nullptr,          "pl_PL@euro",       "pl"},
    {nullptr,          nullptr,          "en_US.UTF-8",      "en"},
    {nullptr,          nullptr,          "en",               "en"},
    {nullptr,          nullptr,          "de_DE.UTF-8",      "en"},
    {nullptr,          nullptr,          "fr_CA",            "en"},
    {"pl_PL.UTF-8",    "en_GB.UTF-8",    "en_US.UTF-8",      "pl"},  // LC_ALL first
    {"C",              nullptr,          "en_US.UTF-8",      "pl"},  // ... also when it is C
    {"en_US.UTF-8",    "pl_PL.UTF-8",    "pl_PL.UTF-8",      "en"},
    {"",               "en_GB.UTF-8",    "pl_PL.UTF-8",      "en"},  // an empty one is passed over
    {nullptr,          "pl_PL.UTF-8",    "en_US.UTF-8",      "pl"},  // LC_MESSAGES before LANG
    {nullptr,          "C.UTF-8",        "de_DE.UTF-8",      "pl"},
  };
  // clang-format on
  for (const row& r : rows) {
    const auto shown = [](const char* v) { return v == nullptr ? std::string("unset") : "\"" + std::string(v) + "\""; };
    EXPECT_EQ(localelanguage(r.lcall, r.lcmessages, r.lang), r.expect)
        << "LC_ALL " << shown(r.lcall) << ", LC_MESSAGES " << shown(r.lcmessages) << ", LANG " << shown(r.lang);
  }
}

// The real program: the screen of the open series menu, whose words differ
// between the editions, in the edition that --lang or the locale chose.
TEST(Edition, ChosenByLangElseTheLocale) {
  const auto shot = [](const std::string& options, const std::string& environment) {
    const std::string path = scratch("shot.png");
    const outcome o = runtrendal("--headless --keys 'e s' --screenshot " + path + " " + options, environment);
    EXPECT_EQ(o.status, 0) << o.err;
    return readpng(path).samples;
  };
  const std::vector<uint8_t> polish = shot("--lang pl", ""), english = shot("--lang en", "");
  ASSERT_FALSE(polish.empty());
  ASSERT_NE(polish, english);
  struct row {
    const char* environment;
    const char* options;
    bool english;
  };
  // clang-format off
  const row rows[] = {
    {"",                                          "",          false},
    {"LANG=pl_PL.UTF-8",                          "",          false},
    {"LANG=C.UTF-8",                              "",          false},
    {"LANG=en_US.UTF-8",                          "",          true},
    {"LANG=de_DE.UTF-8",                          "",          true},
    {"LC_ALL=C LANG=en_US.UTF-8",                 "",          false},
    {"LC_ALL=en_GB.UTF-8 LANG=pl_PL.UTF-8",       "",          true},
    {"LC_MESSAGES=en_GB.UTF-8 LANG=pl_PL.UTF-8",  "",          true},
    {"LC_MESSAGES=pl_PL.UTF-8 LANG=en_US.UTF-8",  "",          false},
    {"LANGUAGE=en",                               "",          false},  // not a locale: not read
    {"LANG=en_US.UTF-8",                          "--lang pl", false},  // --lang before the locale
    {"LC_ALL=pl_PL.UTF-8",                        "--lang en", true},
  };
  // clang-format on
  for (const row& r : rows)
    EXPECT_TRUE(shot(r.options, r.environment) == (r.english ? english : polish))
        << r.environment << " " << r.options << ": not the " << (r.english ? "English" : "Polish") << " screen";
}

// The batch fit, --help, --version and every message of the command line are
// the same whichever edition the locale names.
TEST(Edition, BatchAndMessagesAlikeInBoth) {
  const std::string sample = TRENDAL_SOURCE_DIR "/tests/data/sample.txt";
  for (const std::string& arguments :
       {"--fit " + sample, "--fit " + sample + " --json", "--fit " + sample + " --csv", std::string("--help"),
        std::string("--version"), "--fit " + sample + " --lang en", std::string("--lang de"),
        std::string("--headless --series /nonexistent/trendal.txt"), std::string("--headless --keys 'e Bogus'")}) {
    const outcome polish = runtrendal(arguments), english = runtrendal(arguments, "LANG=en_US.UTF-8");
    EXPECT_EQ(english.status, polish.status) << arguments;
    EXPECT_EQ(english.out, polish.out) << arguments;
    EXPECT_EQ(english.err, polish.err) << arguments;
  }
  // --lang takes pl or en, and --fit refuses it as every option of the program.
  const outcome wrong = runtrendal("--headless --lang de");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("--lang"), std::string::npos) << wrong.err;
  const outcome fit = runtrendal("--fit " + sample + " --lang en");
  EXPECT_EQ(fit.status, 2);
  EXPECT_EQ(fit.err,
            "trendal: --lang is not used with --fit, which fits the files without starting the program; leave one of "
            "the two out\n");
}

// The keys of each edition, screen against screen: in English F fits (as O
// does) and Y answers yes (as T does), also as the scan code of an extended
// key (Shift-F6 is 0x59, "Y"); the Polish edition ignores F and Y where it
// ignores any key it does not know.
TEST(Edition, KeysOfEachEdition) {
  enum answer { same, fits, quits, ignored };
  struct row {
    const char* keys;  // after the start
    const char* what;
    answer polish, english;
  };
  // clang-format off
  const row rows[] = {
    {"e s d Esc o",    "O in the Edit menu",      fits,    fits},
    {"e s d Esc O",    "O in the Edit menu",      fits,    fits},
    {"e s d Esc f",    "F in the Edit menu",      ignored, fits},
    {"e s d Esc F",    "F in the Edit menu",      ignored, fits},
    {"Esc t",          "T at the quit question",  quits,   quits},
    {"Esc T",          "T at the quit question",  quits,   quits},
    {"Esc y",          "Y at the quit question",  ignored, quits},
    {"Esc Y",          "Y at the quit question",  ignored, quits},
    {"Esc Shift-F6",   "scan code 0x59, Y",       ignored, quits},
    {"Esc 0x7900",     "scan code 0x79, y",       ignored, quits},
    {"f",              "F in the main menu",      same,    same},
    {"y",              "Y in the main menu",      same,    same},
  };
  // clang-format on
  for (const edition& e : editions())
    for (const char* a : {"vga", "herc"}) {
      const runresult start = runkeys(a, "", e.options);
      for (const row& r : rows) {
        SCOPED_TRACE(std::string(e.name) + ", " + a + ": " + r.what + ", keys \"" + r.keys + "\"");
        const answer expect = e.table == &englishtexts ? r.english : r.polish;
        const std::string keys = r.keys;
        const std::string before = keys.substr(0, keys.rfind(' ') == std::string::npos ? 0 : keys.rfind(' '));
        // The key after what came before, then one key more (Esc) that is
        // read only when the run goes on.
        const runresult after = runkeys(a, keys + " Esc", e.options);
        const runresult open = runkeys(a, before, e.options);
        switch (expect) {
          case fits: {
            const runresult fitted = runkeys(a, "e s d Esc o", e.options);
            EXPECT_EQ(fitted.npoints, 11);
            EXPECT_EQ(differences(runkeys(a, keys, e.options), fitted), 0);
            EXPECT_NE(differences(fitted, open), 0);
            break;
          }
          case quits:
            EXPECT_TRUE(after.keysleft) << "the run went on";
            EXPECT_EQ(differences(runkeys(a, keys, e.options), start), 0);
            break;
          case ignored:
            EXPECT_FALSE(after.keysleft);
            EXPECT_EQ(differences(runkeys(a, keys, e.options), open), 0);
            break;
          case same: EXPECT_EQ(differences(runkeys(a, keys, e.options), start), 0); break;
        }
      }
    }
}

}  // namespace
