// The emulated PC: key words, the keyboard queue, image save and restore,
// clipping, the far heap and its limit on the command line, screenshots.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "pc/machine.hpp"
#include "host/picture/picture.hpp"
#include "host/keys/keys.hpp"
#include "pc/adapter.hpp"
#include "pc/farheap.hpp"
#include "pc/graphics.hpp"
#include "pc/keyboard.hpp"
#include "tests/harness.hpp"

namespace {

void start(adapterkind a) {
  detectedadapter = a;
  int16_t d = DETECT, m = 0;
  initgraph(&d, &m, "");
}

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
  unlink(path.c_str());
}

// --keys and --keys-file are typed in the order they stand; "-" reads the
// file from standard input; a UTF-8 byte order mark at its start is skipped.
TEST(KeyFile, TypedInCommandLineOrderAndFromStandardInput) {
  const std::string path = writefile("tail.keys", "d Esc o\n");
  const std::string marked = writefile("marked.keys", "\xEF\xBB\xBF" "d Esc o\n");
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
  unlink(marked.c_str());
  EXPECT_EQ(filefirst.npoints, 0) << "d before the series menu loads nothing";
  EXPECT_NE(differences(filefirst, whole), 0);
  unlink(path.c_str());
}

// Refusals before anything starts: exit status 2 and a message naming the
// file, the line and the token, the nearest name and where the names are.
TEST(KeyFile, RefusalsNameTheFileLineAndToken) {
  const std::string bad = writefile("bad.keys", "e s # series\r\nd\r\nEscpe o\r\n");
  const std::string binary = writefile("binary.keys", std::string("e\n\x1b[2J\xff\n", 8));
  const std::string missing = scratch("missing.keys");
  struct row {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> says;  // parts of the message
  };
  const row rows[] = {
      {"unknown in a file", {"--keys-file", bad}, "",
       {"trendal: " + bad + ":3: unknown key \"Escpe\" (did you mean \"Esc\"?)\n", "Ctrl-Backspace",
        "Alt-A..Alt-Z", "trendal --help", "man trendal"}},
      {"unknown in --keys", {"--keys", "e PageDown"}, "",
       {"trendal: unknown key in --keys: \"PageDown\" (did you mean \"PgDn\"?)\n", "KP0..KP9"}},
      {"escaped bytes", {"--keys-file", binary}, "", {":2: unknown key \"\\x1B[2J\\xFF\"\n"}},
      {"missing file", {"--keys-file", missing}, "",
       {"trendal: cannot read the key file " + missing + ": No such file or directory\n"}},
      {"a folder", {"--keys-file", "/tmp"}, "", {"trendal: cannot read the key file /tmp: Is a directory\n"}},
      {"standard input twice", {"--keys-file", "-", "--series", "-"}, "1 2\n",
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
  unlink(bad.c_str());
  unlink(binary.c_str());
}

TEST(Keyboard, GetchSplitsExtendedKeysKbhitSeesTypeAhead) {
  clearkeys();
  setfrontend(nullptr);
  EXPECT_EQ(kbhit(), 0);
  queuekey(0x3B00);  // F1
  queuekey(0x1265);  // e
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(bioskey(1), 0x3B00);  // peeking leaves it queued
  EXPECT_EQ(getch(), 0);
  EXPECT_NE(kbhit(), 0);  // the scan code half waits
  EXPECT_EQ(getch(), 0x3B);
  EXPECT_EQ(getch(), 'e');
  EXPECT_EQ(kbhit(), 0);
  EXPECT_THROW(getch(), runended);  // nothing left and no front end: the run ends
}

// The count of keys read (the soak's measure) takes what the program removes
// from the queue: a peek takes nothing, an extended key read by getch in two
// halves is one key, and keys cleared unread are not counted.
TEST(Keyboard, CountsTheKeysTheProgramTakes) {
  clearkeys();
  setfrontend(nullptr);
  const int64_t base = keysread();
  queuekey(0x3B00);  // F1
  queuekey(0x1265);  // e
  queuekey(0x011B);  // Esc
  queuekey(0x1C0D);  // Enter
  EXPECT_EQ(bioskey(1), 0x3B00);
  EXPECT_NE(kbhit(), 0);
  EXPECT_EQ(keysread(), base);
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 0x3B);
  EXPECT_EQ(keysread(), base + 1);
  EXPECT_EQ(bioskey(0), 0x1265);
  EXPECT_EQ(keysread(), base + 2);
  clearkeys();
  EXPECT_EQ(keysread(), base + 2);
}

TEST(Images, SaveRestoresEveryPixelOfItsRectangle) {
  for (adapterkind a : {adapterkind::vga, adapterkind::herc}) {
    start(a);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x) putpixel(static_cast<int16_t>(x + 10), static_cast<int16_t>(y + 20), static_cast<int16_t>((x * 7 + y * 3) % 16));
    std::vector<uint8_t> before = screen.pixels;
    std::vector<uint8_t> buf(imagesize(13, 21, 41, 55));
    getimage(13, 21, 41, 55, buf.data());
    setfillstyle(SOLID_FILL, 12);
    const int16_t box[8] = {0, 0, 0, 100, 100, 100, 100, 0};
    fillpoly(4, box);
    putimage(13, 21, buf.data(), COPY_PUT);
    for (int y = 21; y <= 55; ++y)
      for (int x = 13; x <= 41; ++x)
        ASSERT_EQ(screen.pixels[y * screen.width + x], before[y * screen.width + x]) << x << "," << y;
    if (a == adapterkind::herc) {
      EXPECT_LE(*std::max_element(before.begin(), before.end()), 1);
    }
  }
}

TEST(Images, OversizedRectangleNeverOverrunsItsBuffer) {
  start(adapterkind::vga);
  uint16_t n = imagesize(0, 0, 639, 479);
  EXPECT_EQ(n, 0xFFFF);
  std::vector<uint8_t> buf(n);
  getimage(0, 0, 639, 479, buf.data());  // under the sanitizer an overrun would show here
  putimage(0, 0, buf.data(), COPY_PUT);
}

TEST(Drawing, ClipsAtTheScreenEdge) {
  start(adapterkind::ega);
  setcolor(14);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  rectangle(-10, 300, 700, 420);  // below line 349 and beyond both sides
  setfillstyle(SOLID_FILL, 3);
  fillellipse(639, 349, 6, 6);
  putpixel(640, 10, 15);
  putpixel(-1, 10, 15);
  EXPECT_EQ(getpixel(10, 300), 14);
  EXPECT_EQ(getpixel(700, 10), 0);
  EXPECT_EQ(screen.pixels.size(), 640u * 350u);
}

TEST(Drawing, ThickRectangleAndFilledPanel) {
  start(adapterkind::vga);
  setcolor(1);
  setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
  rectangle(25, 75, 375, 425);
  for (int y : {74, 75, 76}) EXPECT_EQ(getpixel(200, static_cast<int16_t>(y)), 1) << y;
  EXPECT_EQ(getpixel(200, 73), 0);
  EXPECT_EQ(getpixel(200, 77), 0);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setcolor(15);
  setfillstyle(SOLID_FILL, 12);
  const int16_t p[8] = {100, 100, 100, 120, 140, 120, 140, 100};
  fillpoly(4, p);
  EXPECT_EQ(getpixel(100, 110), 15);
  EXPECT_EQ(getpixel(140, 100), 15);
  EXPECT_EQ(getpixel(120, 120), 15);
  EXPECT_EQ(getpixel(101, 101), 12);
  EXPECT_EQ(getpixel(139, 119), 12);
  EXPECT_EQ(getpixel(141, 110), 0);
}

TEST(FarHeap, LimitRefusesAndFreeingGivesBack) {
  setheaplimit(100);
  int64_t base = heapused();
  void* a = farmalloc(60);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(farmalloc(60), nullptr);
  farfree(a);
  EXPECT_EQ(heapused(), base);
  void* b = farmalloc(100);
  EXPECT_NE(b, nullptr);
  farfree(b);
  setheaplimit(-1);
}

// The end of a run gives back what the popups open then still hold, and
// tells how much it was; farfree of such a block afterwards does nothing.
TEST(FarHeap, EndOfRunReleasesWhatIsHeld) {
  releaseheap();
  void* a = farmalloc(60);
  void* b = farmalloc(40);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  farfree(b);
  releaseheap();
  EXPECT_EQ(heapatend(), 60);
  EXPECT_EQ(heapused(), 0);
  farfree(a);
  EXPECT_EQ(heapused(), 0);
  releaseheap();
  EXPECT_EQ(heapatend(), 0);
}

// A run that ends while a popup holds its buffer (here the series menu's)
// gives the buffer back with the process: the sanitizer build's leak check
// at exit has nothing to report.
TEST(FarHeap, RunEndedInsideAPopupLeavesNoLeak) {
  char errname[] = "/tmp/trendal-leak-XXXXXX";
  const int errfd = mkstemp(errname);
  ASSERT_GE(errfd, 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(errfd, 2);
    setenv("ASAN_OPTIONS", "detect_leaks=1", 1);
    std::vector<std::string> words = programwords(TRENDAL_BINARY);
    words.insert(words.end(), {"--headless", "--keys", "e s"});
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  const std::string err = slurp(errname);
  close(errfd);
  unlink(errname);
  EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << err;
  EXPECT_EQ(err.find("LeakSanitizer"), std::string::npos) << err;
}

// The limit is a decimal byte count: a leading zero does not make it octal.
// The quit confirmation's buffer (some 10600 bytes on VGA) fits under 20000
// and not under 8192, which is what 020000 would be in octal.
TEST(FarHeap, LimitOnTheCommandLineIsDecimal) {
  struct row {
    const char* limit;
    bool opens;
  };
  const row rows[] = {{"20000", true}, {"020000", true}, {"8192", false}, {"0008192", false}};
  const runresult base = runkeys("vga", "");
  for (const row& r : rows) {
    const runresult s = runkeys("vga", "Esc", {"--heap", r.limit});
    EXPECT_EQ(s.status, 0) << r.limit << ": " << s.err;
    EXPECT_EQ(differences(s, base) != 0, r.opens) << r.limit;
  }
  for (const char* bad : {"-5", "0x4000", "1e4", "12k", ""}) {
    const runresult s = runprogram({"--heap", bad});
    EXPECT_EQ(s.status, 2) << bad;
    EXPECT_NE(s.err.find("--heap: a byte count of 0 or more"), std::string::npos) << bad << ": " << s.err;
    EXPECT_LT(s.err.size(), 120u) << bad << ": " << s.err;
  }
}

// The screenshot holds the stored colour numbers as palette indices, 8 bits
// a pixel, and the pixel shape of a 4:3 monitor.
TEST(Screenshot, IndexedWithItsPaletteAndPixelAspect) {
  struct row {
    const char* name;
    adapterkind kind;
    monocolour mono;
    int colours;
    uint32_t lit;  // RGB of index 1
    png_uint_32 perx, pery;
  };
  // clang-format off
  const row rows[] = {
    {"VGA",            adapterkind::vga,  monocolour::white, 16, 0x0000AA, 1,  1},
    {"EGA",            adapterkind::ega,  monocolour::white, 16, 0x0000AA, 48, 35},
    {"Hercules amber", adapterkind::herc, monocolour::amber, 2,  0xFFB000, 45, 29},
  };
  // clang-format on
  const std::string path = "/tmp/trendal-shot-" + std::to_string(getpid()) + ".png";
  for (const row& r : rows) {
    start(r.kind);
    monochrome = r.mono;
    putpixel(3, 1, 14);
    putpixel(getmaxx(), getmaxy(), 1);
    setbkcolor(7);  // colour 0 stays index 0
    ASSERT_TRUE(writescreenshot(path)) << r.name;
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << r.name;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE) << r.name;
    EXPECT_EQ(png_get_bit_depth(png, info), 8) << r.name;
    EXPECT_EQ(static_cast<int>(png_get_image_width(png, info)), screen.width) << r.name;
    EXPECT_EQ(static_cast<int>(png_get_image_height(png, info)), screen.height) << r.name;
    png_colorp palette = nullptr;
    int n = 0;
    png_get_PLTE(png, info, &palette, &n);
    ASSERT_EQ(n, r.colours) << r.name;
    auto rgb = [&](int i) { return uint32_t{palette[i].red} << 16 | palette[i].green << 8 | palette[i].blue; };
    EXPECT_EQ(rgb(0), 0x000000u) << r.name;
    EXPECT_EQ(rgb(1), r.lit) << r.name;
    if (r.colours == 16) {
      EXPECT_EQ(rgb(7), 0xAAAAAAu) << r.name;
      EXPECT_EQ(rgb(14), 0xFFFF55u) << r.name;
    }
    png_uint_32 px = 0, py = 0;
    int unit = -1;
    ASSERT_NE(png_get_pHYs(png, info, &px, &py, &unit), 0u) << r.name;
    EXPECT_EQ(px, r.perx) << r.name;
    EXPECT_EQ(py, r.pery) << r.name;
    EXPECT_EQ(unit, PNG_RESOLUTION_UNKNOWN) << r.name;
    std::vector<uint8_t> rowbytes(png_get_rowbytes(png, info));
    for (int y = 0; y < screen.height; ++y) {
      png_read_row(png, rowbytes.data(), nullptr);
      if (y == 1) {
        EXPECT_EQ(rowbytes[3], r.colours == 16 ? 14 : 1) << r.name;
      }
    }
    EXPECT_EQ(rowbytes[static_cast<size_t>(screen.width) - 1], 1) << r.name;
    EXPECT_EQ(rowbytes[0], 0) << r.name;
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
  }
  monochrome = monocolour::white;
  unlink(path.c_str());
}

}  // namespace
