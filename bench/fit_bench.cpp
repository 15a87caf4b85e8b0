// One whole fitting computation for 20 points: the power table, then for
// degrees 1..5 the normal equations, the exchange solve and Q.
#include <benchmark/benchmark.h>

#include "approx/approx.hpp"

static void wholefit(benchmark::State& state) {
  npoints = 20;
  for (int16_t k = 0; k < 20; k++) {
    tval[k] = 0.5f * static_cast<float>(k);
    yval[k] = static_cast<float>((k * 7) % 11);
  }
  for (auto _ : state) {
    double q = 0.0;
    buildpowers();
    for (int16_t n = 1; n <= 5; n++) {
      buildnormal(n);
      solvepolynomial(n, coef);
      q += rmserror(coef, n);
    }
    benchmark::DoNotOptimize(q);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(wholefit)->Repetitions(10)->ReportAggregatesOnly(true);
