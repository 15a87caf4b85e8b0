// One A5 hardcopy of the VGA start screen, through the printer port: to a
// file (a write(2) per line, as the port sends them) and to the emulated
// printer's PNG page (parsing, dots, the PNG file). And whole processes: a
// headless session that fits the sample and prints it in A5 to a file,
// beside the start-up and end of `trendal --version`, whose ratio says what
// the session costs over starting the program at all.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "display/display.hpp"
#include "host/printer/printer.hpp"
#include "pc/adapter.hpp"
#include "pc/machine.hpp"
#include "print/print.hpp"

// The program draws its start screen and ends when it waits for a key.
static void startscreen() {
  detectedadapter = adapterkind::vga;
  setfrontend(nullptr);
  clearkeys();
  try {
    trendalmain();
  } catch (const runended&) {
  }
}

static void a5tofile(benchmark::State& state) {
  startscreen();
  const std::string path = "/tmp/trendal-bench-" + std::to_string(getpid()) + ".prn";
  setprinterpath(path);
  long long job = 0;
  for (auto _ : state) {
    printscreen(1, yscale);
    state.PauseTiming();
    struct stat st;
    if (stat(path.c_str(), &st) == 0) job = st.st_size;
    truncate(path.c_str(), 0);
    state.ResumeTiming();
  }
  unlink(path.c_str());
  state.SetLabel(std::to_string(job) + " bytes a job");
}
BENCHMARK(a5tofile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

static void a5topng(benchmark::State& state) {
  startscreen();
  const std::string path = "/tmp/trendal-bench-" + std::to_string(getpid()) + ".png";
  setprinterpath(path);
  int k = 0;
  for (auto _ : state) {
    printscreen(1, yscale);
    state.PauseTiming();
    unlink(pagefile(path, ++k).c_str());  // each job of a run writes the next file
    state.ResumeTiming();
  }
}
BENCHMARK(a5topng)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

extern char** environ;

// Runs the program with these arguments, its output to /dev/null.
static void runtrendal(std::vector<std::string> args) {
  args.insert(args.begin(), TRENDAL_BINARY);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&actions);
}

static void versionprocess(benchmark::State& state) {
  for (auto _ : state) runtrendal({"--version"});
}
BENCHMARK(versionprocess)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

static void a5session(benchmark::State& state) {
  const std::string path = "/tmp/trendal-bench-" + std::to_string(getpid()) + "-session.prn";
  for (auto _ : state) {
    runtrendal({"--headless", "--printer", path, "--keys", "e s d Esc o Esc p 2"});
    state.PauseTiming();
    unlink(path.c_str());
    state.ResumeTiming();
  }
}
BENCHMARK(a5session)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
