// fuzz_options: any argument vector (the input's NUL-separated words after
// the program name) to the command line, in process. The exit status is 0,
// 1 or 2 and nothing crashes.
//
// Kept harmless: no display is reachable (a window cannot open, which is
// status 1), every '/' of a word becomes '_' and the current folder is a
// scratch folder, so files are written only there; PATH leads nowhere, so a
// print command finds no program; standard input is empty. The program's
// state carries over from one input to the next, as it does between runs of
// one process: what the host sets up (printer, heap) is reset before each.
#include <fcntl.h>
#include <signal.h>

#include <string>
#include <vector>

#include "fuzz/fuzz.hpp"
#include "host/cli/cli.hpp"
#include "host/printer/printer.hpp"
#include "pc/machine.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("PATH", "/nonexistent-trendal-fuzz", 1);
  const int none = open("/dev/null", O_RDONLY);
  if (none < 0 || dup2(none, 0) < 0) std::abort();
  if (chdir(scratchdir().c_str()) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"trendal"};
  std::string w;
  for (size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0) {
      words.push_back(w);
      w.clear();
    } else {
      w += data[i] == '/' ? '_' : static_cast<char>(data[i]);
    }
  }
  std::vector<char*> argv;
  for (auto& s : words) argv.push_back(s.data());
  argv.push_back(nullptr);

  setprinterpath("printer.prn");
  setprintcommand("");
  setheaplimit(-1);
  releaseheap();
  const int status = hostmain(static_cast<int>(words.size()), argv.data());
  fuzzcheck(status == 0 || status == 1 || status == 2);
  // A run holds SIGHUP, SIGTERM and SIGINT until the process ends; the
  // fuzzer's own process lets them go again, so that Ctrl-C stops it.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGHUP, SIGTERM, SIGINT}) sigaddset(&ending, signal);
  sigprocmask(SIG_UNBLOCK, &ending, nullptr);
  wipescratch();
  return 0;
}
