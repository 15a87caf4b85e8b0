// Key scripts: the tokens and the BIOS key words they give, names in any
// letter case, the names --help and the man page list, the nearest name of
// an unknown token, the syntax of key files, and key files through the whole
// program with the refusals that name their line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/keys/keys.hpp"
#include "tests/harness.hpp"

namespace {

TEST(KeyScript, EveryPrintableCharacterIsAKey) {
  for (int c = 0x21; c <= 0x7E; ++c) {
    auto w = keytoken(std::string(1, static_cast<char>(c)));
    ASSERT_TRUE(w.has_value()) << static_cast<char>(c);
    EXPECT_EQ(*w & 0xFF, c) << static_cast<char>(c);
    EXPECT_NE(*w >> 8, 0) << static_cast<char>(c);
  }
}

TEST(KeyScript, TokensGiveBiosKeyWords) {
  struct row {
    const char* token;
    uint16_t word;
  };
  // clang-format off
  const row rows[] = {
    {"e", 0x1265},         {"E", 0x1245},        {"5", 0x0635},        {".", 0x342E},
    {"-", 0x0C2D},         {"+", 0x0D2B},        {"Esc", 0x011B},      {"Enter", 0x1C0D},
    {"Tab", 0x0F09},       {"Shift-Tab", 0x0F00}, {"Backspace", 0x0E08}, {"Ctrl-Backspace", 0x0E7F},
    {"Space", 0x3920},     {"F1", 0x3B00},       {"F10", 0x4400},      {"Shift-F1", 0x5400},
    {"Ctrl-F1", 0x5E00},   {"Alt-F7", 0x6E00},   {"Alt-H", 0x2300},    {"Ctrl-H", 0x2308},
    {"Ctrl-Right", 0x7400}, {"Ctrl-Left", 0x7300}, {"Up", 0x4800},      {"Down", 0x5000},
    {"PgUp", 0x4900},      {"PgDn", 0x5100},     {"Home", 0x4700},     {"Del", 0x5300},
    {"KP7", 0x4737},       {"KP0", 0x5230},      {"KP.", 0x532E},      {"0x1234", 0x1234},
  };
  // clang-format on
  for (const auto& r : rows) {
    auto w = keytoken(r.token);
    ASSERT_TRUE(w.has_value()) << r.token;
    EXPECT_EQ(*w, r.word) << r.token;
  }
  for (const char* bad : {"F11", "F0", "Alt-1", "Ctrl-1", "0x12", "0xZZZZ", "Escape", "ee", "Shift-F01"})
    EXPECT_FALSE(keytoken(bad).has_value()) << bad;
  std::vector<uint16_t> words;
  std::string badtoken;
  EXPECT_FALSE(parsekeys("e s Nope d", words, badtoken));
  EXPECT_EQ(badtoken, "Nope");
}

// A name is the same key in any letter case; a single character is the key
// that types it, so its case is kept.
TEST(KeyScript, NamesInAnyLetterCaseCharactersAsTyped) {
  struct row {
    const char* token;
    uint16_t word;
  };
  // clang-format off
  const row rows[] = {
    {"esc",        0x011B}, {"ESC",        0x011B}, {"eSc",       0x011B},
    {"alt-h",      0x2300}, {"ALT-H",      0x2300}, {"Alt-h",     0x2300},
    {"pgdn",       0x5100}, {"PGDN",       0x5100}, {"pgUp",      0x4900},
    {"ctrl-h",     0x2308}, {"CTRL-H",     0x2308}, {"ctrl-a",    0x1E01},
    {"ctrl-z",     0x2C1A}, {"shift-tab",  0x0F00}, {"SHIFT-F1",  0x5400},
    {"alt-f7",     0x6E00}, {"f10",        0x4400}, {"ctrl-f1",   0x5E00},
    {"ctrl-left",  0x7300}, {"CTRL-BACKSPACE", 0x0E7F}, {"enter", 0x1C0D},
    {"kp7",        0x4737}, {"Kp.",        0x532E}, {"SPACE",     0x3920},
    {"0X1234",     0x1234}, {"0xabcd",     0xABCD}, {"0XaBcD",    0xABCD},
    {"e",          0x1265}, {"E",          0x1245}, {"a",         0x1E61},
    {"A",          0x1E41}, {"z",          0x2C7A}, {"Z",         0x2C5A},
  };
  // clang-format on
  for (const auto& r : rows) {
    auto w = keytoken(r.token);
    ASSERT_TRUE(w.has_value()) << r.token;
    EXPECT_EQ(*w, r.word) << r.token;
  }
  for (const char* bad : {"alt-1", "ctrl-", "alt-hh", "f11", "SHIFT-F0", "escape", "KP10", "0x12g4"})
    EXPECT_FALSE(keytoken(bad).has_value()) << bad;
  for (char c = 'a'; c <= 'z'; c++) {
    const char upper = static_cast<char>(c - 'a' + 'A');
    EXPECT_EQ(*keytoken(std::string(1, c)), 0x0000 | letterscan(c) << 8 | c) << c;
    EXPECT_EQ(*keytoken(std::string(1, upper)), letterscan(c) << 8 | upper) << upper;
    EXPECT_EQ(*keytoken(std::string("alt-") + c), *keytoken(std::string("Alt-") + upper)) << c;
    EXPECT_EQ(*keytoken(std::string("ctrl-") + c), *keytoken(std::string("Ctrl-") + upper)) << c;
  }
}

// --help and the man page list every key name the scripts read.
TEST(KeyScript, HelpAndManPageListTheNames) {
  const runresult help = runprogram({"--help"});
  EXPECT_EQ(help.status, 0);
  std::string man = slurp(TRENDAL_SOURCE_DIR "/share/trendal.1");
  ASSERT_FALSE(man.empty());
  for (size_t at; (at = man.find("\\-")) != std::string::npos;) man.replace(at, 2, "-");
  const std::string names = keynames();
  size_t count = 0;
  for (size_t at = 0, end; at < names.size(); at = end + 1, count++) {
    end = std::min(names.find(' ', at), names.size());
    const std::string name = names.substr(at, end - at);
    EXPECT_NE(help.out.find(" " + name), std::string::npos) << name << " in --help";
    EXPECT_NE(man.find(name == "0xHHHH" ? "0x\\fIHHHH" : name), std::string::npos) << name << " in the man page";
  }
  EXPECT_EQ(count, 28u) << names;  // 19 names, 4 function-key runs, 5 more runs
}

// An unknown token is answered with the name it most likely meant, if one
// is close.
TEST(KeyScript, NearestNameOfAnUnknownToken) {
  struct row {
    const char* token;
    const char* nearest;
  };
  // clang-format off
  const row rows[] = {
    {"Escape", "Esc"},      {"escpe",   "Esc"},       {"ENTR",     "Enter"},
    {"Back",   "Backspace"}, {"PageUp", "PgUp"},      {"Delete",   "Del"},
    {"Insert", "Ins"},      {"shft-tab", "Shift-Tab"}, {"ctrl-rigth", "Ctrl-Right"},
    {"F11",    "F1"},       {"alt-f77", "Alt-F7"},    {"qwertyuiop", ""},
    {"xyzzy",  ""},         {"\xff\xfe", ""},
    // At the threshold and one edit past it: a name is near when twice its
    // edits, one more when its first letter is not the token's, come to at
    // most the token's length and one (at most half the token differs).
    {"Hoqq",   "Home"},     // 4 characters, 2 edits: 4 of at most 5
    {"Hqqq",   ""},         // 3 edits: 6, one edit past
    {"Spqqq",  "Space"},    // 5 characters, 3 edits: 6 of at most 6
    {"Sqqqq",  ""},         // 4 edits: 8
    {"qowq",   "Down"},     // 4 characters, 2 edits, the first letter one: 5 of at most 5
    {"qqwq",   ""},         // 3 edits, the first letter one: 7
  };
  // clang-format on
  for (const auto& r : rows) EXPECT_EQ(nearestkey(r.token), r.nearest) << r.token;
}

// A key file: white space of any kind between tokens, "#" to the end of a
// line, lines ended by LF, CR LF or CR; an unknown token is named with its line.
TEST(KeyScript, KeyFileSyntax) {
  struct row {
    const char* name;
    std::string text;
    std::vector<uint16_t> words;  // when read
    long line;                    // else the line of the unknown token
    std::string bad;              // and the token
  };
  // clang-format off
  const row rows[] = {
    {"one line",          "e s d",                         {0x1265, 0x1F73, 0x2064}, 0, ""},
    {"white space",       "\te\f\v s\n\n   d  \n",         {0x1265, 0x1F73, 0x2064}, 0, ""},
    {"comments",          "# load\ne # edit\n#\nEsc#close\n", {0x1265, 0x011B},         0, ""},
    {"hash key as a word", "0x0423 # the # key\n",          {0x0423},                 0, ""},
    {"empty",             "",                              {},                       0, ""},
    {"unknown, LF",       "e\ns\nNope d\n",                 {},                       3, "Nope"},
    {"unknown, CR LF",    "e\r\ns\r\nNope\r\n",              {},                       3, "Nope"},
    {"unknown, CR alone", "e\rs\r\rNope\r",                  {},                       4, "Nope"},
    {"after a comment",   "e # Nope\n  Escape # x\n",        {},                       2, "Escape"},
    {"binary",            std::string("e \0\x01 s", 6),     {},                       1, std::string("\0\x01", 2)},
  };
  // clang-format on
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<uint16_t> words;
    std::string bad;
    long line = 0;
    const bool read = parsekeyfile(r.text, words, bad, line);
    EXPECT_EQ(read, r.line == 0);
    if (read) {
      EXPECT_EQ(words, r.words);
    } else {
      EXPECT_EQ(bad, r.bad);
      EXPECT_EQ(line, r.line);
    }
  }
  // On the command line "#" is the key and no comment.
  std::vector<uint16_t> words;
  std::string bad;
  ASSERT_TRUE(parsekeys("e # s", words, bad));
  EXPECT_EQ(words, (std::vector<uint16_t>{0x1265, 0x0423, 0x1F73}));
}

// A key file of some 300 kilobytes, its keys ending on the main menu again
// and again, leaves the screen that its last keys draw.
TEST(KeyFile, LongFileGivesTheScreenOfItsLastKeys) {
  std::string text = "# keys the main menu ignores, and the About box opened and closed\r\n";
  for (int k = 0; text.size() < 300000; k++) {
    text += "x 1 , z\tq  # ignored by the main menu\n";
    if (k % 100 == 0) text += "a ESC\r";
  }
  text += "e s d esc o\n";
  const std::string path = writefile("long.keys", text);
  const runresult s = runprogram({"--keys-file", path});
  const runresult want = runkeys("vga", "e s d Esc o");
  ASSERT_EQ(s.status, 0) << s.err;
  EXPECT_EQ(s.err, "");
  EXPECT_FALSE(s.keysleft);
  EXPECT_EQ(s.npoints, 11);
  EXPECT_EQ(s.heapused, want.heapused);
  EXPECT_EQ(differences(s, want), 0);
  EXPECT_GT(differences(s, runkeys("vga", "e s d Esc")), 0) << "the fit is on the screen";
}

// --keys and --keys-file are typed in the order they stand; "-" reads the
// file from standard input; a UTF-8 byte order mark at its start is skipped.
TEST(KeyFile, TypedInCommandLineOrderAndFromStandardInput) {
  const std::string path = writefile("tail.keys", "d Esc o\n");
  const std::string marked = writefile("marked.keys",
                                       "\xEF\xBB\xBF"
                                       "d Esc o\n");
  const runresult whole = runkeys("vga", "e s d Esc o");
  const runresult keysfirst = runprogram({"--keys", "e s", "--keys-file", path});
  const runresult filefirst = runprogram({"--keys-file", path, "--keys", "e s"});
  const runresult input = runprogram({"--keys", "e s", "--keys-file", "-"}, "d Esc o\n");
  const runresult mark = runprogram({"--keys", "e s", "--keys-file", marked});
  EXPECT_EQ(keysfirst.status, 0) << keysfirst.err;
  EXPECT_EQ(differences(keysfirst, whole), 0);
  EXPECT_EQ(differences(input, whole), 0);
  EXPECT_EQ(mark.status, 0) << mark.err;
  EXPECT_EQ(differences(mark, whole), 0);
  EXPECT_EQ(filefirst.npoints, 0) << "d before the series menu loads nothing";
  EXPECT_NE(differences(filefirst, whole), 0);
}

// Refusals before anything starts: exit status 2 and a message naming the
// file, the line and the token, the nearest name and where the names are.
TEST(KeyFile, RefusalsNameTheFileLineAndToken) {
  const std::string bad = writefile("bad.keys", "e s # series\r\nd\r\nEscpe o\r\n");
  const std::string binary = writefile("binary.keys", std::string("e\n\x1b[2J\xff\n", 8));
  const std::string missing = scratch("missing.keys"), folder = scratchdir();
  // Windows opens no folder as a file, and says so in its own words.
#ifdef _WIN32
  const std::string folderwhy = "Permission denied";
#else
  const std::string folderwhy = "Is a directory";
#endif
  struct row {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> says;  // parts of the message
  };
  const row rows[] = {
      {"unknown in a file",
       {"--keys-file", bad},
       "",
       {"trendal: " + bad + ":3: unknown key \"Escpe\" (did you mean \"Esc\"?)\n", "Ctrl-Backspace", "Alt-A..Alt-Z",
        "trendal --help", "man trendal"}},
      {"unknown in --keys",
       {"--keys", "e PageDown"},
       "",
       {"trendal: unknown key in --keys: \"PageDown\" (did you mean \"PgDn\"?)\n", "KP0..KP9"}},
      {"escaped bytes", {"--keys-file", binary}, "", {":2: unknown key \"\\x1B[2J\\xFF\"\n"}},
      {"missing file",
       {"--keys-file", missing},
       "",
       {"trendal: cannot read the key file " + missing + ": No such file or directory\n"}},
      {"a folder",
       {"--keys-file", folder},
       "",
       {"trendal: cannot read the key file " + folder + ": " + folderwhy + "\n"}},
      {"standard input twice",
       {"--keys-file", "-", "--series", "-"},
       "1 2\n",
       {"--keys-file and --series cannot both read standard input"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const runresult s = runprogram(r.args, r.input);
    EXPECT_EQ(s.status, 2);
    EXPECT_EQ(s.out, "");
    for (const std::string& part : r.says) EXPECT_NE(s.err.find(part), std::string::npos) << part << "\n" << s.err;
    for (const char c : s.err) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << "raw byte in " << s.err;
  }
}

}  // namespace
