// One A5 hardcopy of the VGA start screen, through the printer port: to a
// file (a write(2) per byte, as the port sends them) and to the emulated
// printer's PNG page (parsing, dots, the PNG file).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/app.hpp"
#include "platform/adapter.hpp"
#include "platform/host.hpp"
#include "platform/printerhost.hpp"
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
