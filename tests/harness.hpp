// Runs the whole program headless in a child process, as the command line
// would, and brings back what it left: the screen, the series store, the
// beep count, the far heap and what it printed. Each run starts from the
// program's state at load.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/adapter.hpp"

struct runresult {
  int status = -1;
  std::string out, err;  // standard output and error
  int16_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  int16_t bkcolour = 0;
  int16_t npoints = 0;
  float tval[20] = {}, yval[20] = {};
  int64_t beeps = 0;
  int64_t heapused = 0;  // far-heap bytes the popups held when the run ended
  bool keysleft = false;  // keys of the script that were never read
  int64_t writecalls = -1;  // write system calls of the whole run (/proc/self/io), -1 unknown

  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// args follow the program name; "--headless" is added in front. A non-empty
// input is the run's standard input (else it has the test's).
runresult runprogram(const std::vector<std::string>& args, const std::string& input = "");
// The same with an adapter and a key script.
runresult runkeys(const std::string& adapter, const std::string& keys,
                  const std::vector<std::string>& more = {});

// In-process: the adapter a, its display profile and the layout, as the
// program's start-up leaves them.
void startprofile(adapterkind a);

// Pixels that differ between two screens of the same size (-1 if the sizes differ).
long differences(const runresult& a, const runresult& b);
// Pixels of screen a inside the rectangle, row by row.
std::vector<uint8_t> region(const runresult& a, int left, int top, int right, int bottom);

// The words that start `program`, a program of this build: in a cross
// build's tests the emulator's come first (TRENDAL_EMULATOR), as ctest puts
// them before the test binary itself.
std::vector<std::string> programwords(const std::string& program);
// The same as one shell command, each word quoted.
std::string programcommand(const std::string& program);
// True when the tests run under an emulator; under qemu-user in particular.
bool emulated();
bool underqemu();
// Leaves out one row of a table test, saying why in the test's output as a
// skipped test does (for what the emulator cannot do).
void skiprow(const std::string& row, const std::string& why);

// Processes whose parent is `parent`, as /proc lists them.
std::vector<pid_t> childrenof(pid_t parent);

// The real program (the build's trendal) run through the shell with the
// given arguments and redirections, and what it left; paths in them hold no
// quotes. environment ("NAME=value ...") is set for the program alone.
struct outcome {
  int status;
  std::string out, err;
};
outcome runtrendal(const std::string& arguments, const std::string& environment = "");
// Any command line through the shell, its output caught the same way.
outcome runshell(const std::string& command);

// The whole file's bytes (empty if it cannot be read).
std::string slurp(const std::string& path);
// A path in the temporary folder named after the running test and `name`,
// and the same path written with `content`.
std::string scratch(const std::string& name);
std::string writefile(const std::string& name, const std::string& content);
