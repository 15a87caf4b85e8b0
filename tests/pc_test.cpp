// The emulated PC: the keyboard queue, image save and restore, clipping and
// drawing, the far heap and its limit on the command line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/adapter.hpp"
#include "pc/farheap.hpp"
#include "pc/graphics.hpp"
#include "pc/keyboard.hpp"
#include "pc/machine.hpp"
#include "tests/harness.hpp"

namespace {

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
    startprofile(a);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x)
        putpixel(static_cast<int16_t>(x + 10), static_cast<int16_t>(y + 20),
                 static_cast<int16_t>((x * 7 + y * 3) % 16));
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
  startprofile(adapterkind::vga);
  uint16_t n = imagesize(0, 0, 639, 479);
  EXPECT_EQ(n, 0xFFFF);
  std::vector<uint8_t> buf(n);
  getimage(0, 0, 639, 479, buf.data());  // under the sanitizer an overrun would show here
  putimage(0, 0, buf.data(), COPY_PUT);
}

TEST(Drawing, ClipsAtTheScreenEdge) {
  startprofile(adapterkind::ega);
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
  startprofile(adapterkind::vga);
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
  const std::string errname = scratch("leak.err");
  const int errfd = open(errname.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(errfd, 0) << errname << ": " << std::strerror(errno);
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

}  // namespace
