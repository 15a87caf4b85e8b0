// The real window: the program runs under a private Xvfb server, gets real X
// key events from xdotool, and its Ctrl-F5 screenshot must show the very
// pixels that the headless run of the same keys leaves; the signals that end
// its run. And the size the window opens at.
#include <gtest/gtest.h>

#include "host/frontend/frontend.hpp"
#include "tests/harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string onpath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::string full = dir + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}

// A private X server; the display number comes back through -displayfd.
struct xserver {
  pid_t pid = -1;
  std::string display;

  explicit xserver(const std::string& xvfb) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::string fd = std::to_string(fds[1]);
      execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display = ":" + number;
  }
  ~xserver() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      finish(pid, 10);
    }
  }
};

// Runs a command with DISPLAY set and returns its first output line.
std::string xcommand(const std::string& display, const std::string& command) {
  std::string line;
  FILE* p = popen(("DISPLAY=" + display + " timeout 30 " + command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return line;
  char buf[256];
  if (std::fgets(buf, sizeof buf, p) != nullptr) line = buf;
  pclose(p);
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

// Typed ahead with --keys, then as X key events, with their script names for
// the headless run. Esc opens the quit confirmation, which only n closes; no
// key here answers it yes, whatever menus exist around it, and the run ends
// on the main screen, where a window that lost keys would still show the
// confirmation.
const char* const typedahead = "Esc";
// clang-format off
const struct { const char* x; const char* script; } xkeys[] = {
  {"F1",        "F1"},         // inside the confirmation: extended keys
  {"alt+h",     "Alt-H"},      // arrive as 0 and a scan code that is
  {"shift+Tab", "Shift-Tab"},  // no answer
  {"Next",      "PgDn"},
  {"Num_Lock",  nullptr},
  {"KP_Home",   "KP7"},        // with NumLock: '7'
  {"Num_Lock",  nullptr},
  {"n",         "n"},          // closes the confirmation
  {"F1",        "F1"},         // the help window where it exists
  {"Next",      "PgDn"},
  {"Escape",    "Esc"},
  {"alt+h",     "Alt-H"},
  {"Escape",    "Esc"},
  {"shift+e",   "E"},          // the Edit menu where it exists
  {"Escape",    "Esc"},
  {"e",         "e"},
  {"Escape",    "Esc"},
  {"n",         "n"},          // closes the confirmation the Esc before opened
};
// clang-format on

}  // namespace

#ifndef TRENDAL_WINDOW_BUILT
#define TRENDAL_WINDOW_BUILT 1
#endif
#define SKIP_WITHOUT_WINDOW() \
  if (!TRENDAL_WINDOW_BUILT) GTEST_SKIP() << "built without window support (-DTRENDAL_WINDOW=OFF)"

// A build without the window says so in one line, points to --headless and
// ends with status 1, as a run without a display does.
TEST(Window, ABuildWithoutItSaysSo) {
  if (TRENDAL_WINDOW_BUILT) GTEST_SKIP() << "this build has the window";
  const outcome o = runtrendal("--keys 'e s d'");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "trendal: cannot open a window: built without window support (use --headless without a display)\n");
}

TEST(Window, RealKeysDrawWhatTheHeadlessRunDraws) {
  SKIP_WITHOUT_WINDOW();
  std::string xvfb = onpath("Xvfb"), xdotool = onpath("xdotool");
  if (xvfb.empty() || xdotool.empty()) GTEST_SKIP() << "needs Xvfb and xdotool (apt-get install xvfb xdotool)";
  xserver x(xvfb);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";

  const std::string dir = scratchdir();
  fs::copy_file(std::string(TRENDAL_SOURCE_DIR) + "/share/trendal.hlp", dir + "/trendal.hlp");
  // A screenshot already there is never overwritten: the next number is taken.
  writepath(dir + "/trendal-0001.png", "someone else's");

  std::string xs, script = typedahead;
  for (const auto& k : xkeys) {
    xs += std::string(" ") + k.x;
    if (k.script != nullptr) script += std::string(" ") + k.script;
  }

  // Under the sanitizer build the system's X, GL and D-Bus libraries that SDL
  // loads leave allocations behind at exit; the leak check stays on for the
  // headless run of the same program.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> env{"DISPLAY=" + x.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                               std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0"};
  pid_t window = spawn({TRENDAL_BINARY, "--keys", typedahead}, dir, env, "window");
  std::string wid = xcommand(x.display, xdotool + " search --sync --onlyvisible --name '^TRENDAL$'");
  ASSERT_FALSE(wid.empty()) << "no window titled TRENDAL; " << slurp(dir + "/window.err");
  xcommand(x.display, xdotool + " windowfocus --sync " + wid);
  // Ctrl-F5 is taken only once the program waits with every earlier key read.
  xcommand(x.display, xdotool + " key --delay 30" + xs + " ctrl+F5");
  std::string shot = dir + "/trendal-0002.png";
  for (int i = 0; i < 400 && !fs::exists(shot); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  bool taken = fs::exists(shot);
  kill(window, SIGTERM);  // the run ends at once, as a closed window ends it
  EXPECT_EQ(finish(window, 20), 128 + SIGTERM) << slurp(dir + "/window.err");
  ASSERT_TRUE(taken) << "no screenshot from Ctrl-F5; " << slurp(dir + "/window.err");
  EXPECT_EQ(slurp(dir + "/trendal-0001.png"), "someone else's");

  pid_t quiet =
      spawn({TRENDAL_BINARY, "--headless", "--keys", script, "--screenshot", "headless.png"}, dir, {}, "headless");
  ASSERT_EQ(finish(quiet, 60), 0) << slurp(dir + "/headless.err");

  const pngpicture w = readpng(shot), h = readpng(dir + "/headless.png");
  ASSERT_GT(h.width, 0);
  ASSERT_EQ(w.width, h.width);
  ASSERT_EQ(w.height, h.height);
  long differ = 0, firstx = -1, firsty = -1;
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x)
      if (w.rgb(x, y) != h.rgb(x, y) && differ++ == 0) firstx = x, firsty = y;
  EXPECT_EQ(differ, 0) << "first at x " << firstx << ", y " << firsty << "; keys:" << xs;
}

// SIGTERM comes while an A5 job goes to a command that never reads (its
// pipe fills long before the job ends): the run ends, as a closed window
// ends it, without waiting for the command, which is left to end on its own.
TEST(Window, ASignalDuringAPrintJobEndsTheRun) {
  SKIP_WITHOUT_WINDOW();
  std::string xvfb = onpath("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "needs Xvfb (apt-get install xvfb)";
  xserver x(xvfb);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
  const std::string dir = scratchdir();
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> env{"DISPLAY=" + x.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                               std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0"};
  pid_t window =
      spawn({TRENDAL_BINARY, "--keys", "e s d Esc o Esc p 2", "--print-command", "sleep 30"}, dir, env, "window");
  std::vector<pid_t> kids;
  for (int i = 0; i < 400 && kids.empty(); ++i) {
    kids = childrenof(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(kids.size(), 1u) << "the print command did not start; " << slurp(dir + "/window.err");
  kill(window, SIGTERM);
  EXPECT_EQ(finish(window, 10), 128 + SIGTERM) << "the run did not end; " << slurp(dir + "/window.err");
  kill(kids[0], SIGKILL);
}

// SIGHUP (the terminal that started the window closed), SIGTERM and SIGINT
// end the window's run as closing the window does: the series kept
// (--save), then the status 128 + the signal's number. And the window's run
// is the one that maps SDL (a --fit run does not, see commandline_test.cpp).
TEST(Window, SignalsEndTheRunAndKeepTheSeries) {
  SKIP_WITHOUT_WINDOW();
  std::string xvfb = onpath("Xvfb"), xdotool = onpath("xdotool");
  if (xvfb.empty() || xdotool.empty()) GTEST_SKIP() << "needs Xvfb and xdotool (apt-get install xvfb xdotool)";
  xserver x(xvfb);
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
  const std::string dir = scratchdir();
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> env{"DISPLAY=" + x.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                               std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") + ":detect_leaks=0"};
  for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    fs::remove(dir + "/kept.txt");
    pid_t window = spawn(
        {TRENDAL_BINARY, "--series", std::string(TRENDAL_SOURCE_DIR) + "/tests/data/sample.txt", "--save", "kept.txt"},
        dir, env, "window");
    const std::string wid = xcommand(x.display, xdotool + " search --sync --onlyvisible --name '^TRENDAL$'");
    ASSERT_FALSE(wid.empty()) << "no window titled TRENDAL; " << slurp(dir + "/window.err");
    const std::string maps = slurp("/proc/" + std::to_string(window) + "/maps");
    kill(window, signal);
    EXPECT_EQ(finish(window, 20), 128 + signal) << slurp(dir + "/window.err");
    EXPECT_NE(maps.find("libSDL2-2.0.so"), std::string::npos) << "the window's run maps SDL";
    EXPECT_EQ(slurp(dir + "/kept.txt"), "0 2\n1 1\n2 1\n3 2\n4 4\n5 4\n6 3\n7 5\n8 8\n9 9\n10 8\n");
    EXPECT_EQ(slurp(dir + "/window.err"), "");
  }
}

// The window opens at the largest whole multiple of the picture that fits in
// 90% of the desktop's usable width and height, and at 1 on a desktop too
// small even for that. The rows stand at and beside the boundaries: 1600 x
// 0.9 is 1440 exactly, 1066 x 0.9 is 959.4.
TEST(Window, OpensAtTheLargestMultipleThatFits) {
  struct row {
    int w, h, usablewidth, usableheight, multiple;
  };
  // clang-format off
  const row rows[] = {
    // picture    usable desktop  multiple
    {640, 480,   1920, 1080,     2},   // 1728 x 972
    {640, 480,   1920, 1067,     2},   // 960 fits in 960.3
    {640, 480,   1920, 1066,     1},   // not in 959.4
    {640, 480,   1423, 1200,     2},   // 1280 fits in 1280.7
    {640, 480,   1422, 1200,     1},   // not in 1279.8
    {640, 480,   2134, 1600,     3},   // 1920 x 1440 in 1920.6 x 1440
    {640, 480,   2133, 1600,     2},
    {640, 480,   2134, 1599,     2},   // 1440 not in 1439.1
    {640, 480,   3840, 2160,     4},   // 2560 x 1920 in 3456 x 1944
    {640, 480,   800,  600,      1},   // 640 x 480 in 720 x 540
    {640, 480,   320,  200,      1},   // not even once: still 1
    {640, 480,   0,    0,        1},
    {720, 540,   1600, 1200,     2},   // 1440 x 1080 exactly
    {720, 540,   1599, 1200,     1},
    {720, 540,   1600, 1199,     1},
    {720, 540,   2400, 1800,     3},   // 2160 x 1620 exactly
    {720, 540,   2399, 1800,     2},
    {720, 540,   2400, 1799,     2},
    {720, 540,   3840, 2112,     3},   // 2880 fits across, 2160 not in 1900.8
    {720, 540,   1920, 1080,     1},   // 1440 x 1080 not in 1728 x 972
  };
  // clang-format on
  for (const row& r : rows)
    EXPECT_EQ(openingmultiple(r.w, r.h, r.usablewidth, r.usableheight), r.multiple)
        << r.w << " x " << r.h << " on " << r.usablewidth << " x " << r.usableheight;
}
