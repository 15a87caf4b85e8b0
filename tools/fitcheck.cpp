// fitcheck COUNT DIR: fits COUNT random series, each written as a series
// file into DIR and fitted through the very path of `trendal --fit`, and
// prints every result text and every degree's exchange count. The series are
// the same in every build (a fixed seed, the raw Mersenne Twister words), so
// the outputs of two builds can be compared byte for byte; the x87 build
// and the software extended build must agree (scripts/compare-builds.sh).
//
// Besides plain random series the mix holds the hard ones: abscissae crowded
// near the top of the range, nearly equal or few distinct abscissae (singular
// and nearly singular normal equations), exact polynomials whose residual
// right-hand sides fall to about PIVOT_EPS, constant and zero ordinates, and
// values with seven significant digits.
#include <cstdio>
#include <random>
#include <string>

#include "approx/approx.hpp"
#include "host/batch/batch.hpp"
#include "host/files/files.hpp"

namespace {

std::mt19937 r(12);

int below(int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); }

// A value 0..10 with `decimals` decimals, from an integer count of units.
std::string decimal(long units, int decimals) {
  long scale = 1;
  for (int i = 0; i < decimals; i++) scale *= 10;
  if (units < 0) units = 0;
  if (units > 10 * scale) units = 10 * scale;
  char s[64];
  if (decimals == 0)
    std::snprintf(s, sizeof s, "%ld", units);
  else
    std::snprintf(s, sizeof s, "%ld.%0*ld", units / scale, decimals, units % scale);
  return s;
}
std::string anyvalue(int decimals) {
  long scale = 1;
  for (int i = 0; i < decimals; i++) scale *= 10;
  return decimal(static_cast<long>(r() % static_cast<unsigned>(10 * scale + 1)), decimals);
}

std::string series(int kind) {
  const int n = 1 + below(20);
  std::string text;
  // t and y in separate statements: the order of the random draws must not
  // depend on the compiler's order of evaluating arguments.
  auto t = [&](const std::string& v) { text += v + " "; };
  auto y = [&](const std::string& v) { text += v + "\n"; };
  switch (kind) {
    case 0:  // random, one decimal
      for (int k = 0; k < n; k++) {
        t(anyvalue(1));
        y(anyvalue(1));
      }
      break;
    case 1:  // random, three decimals
      for (int k = 0; k < n; k++) {
        t(anyvalue(3));
        y(anyvalue(3));
      }
      break;
    case 2: {  // crowded near the top: a few distinct abscissae between 8 and 10
      const int distinct = 2 + below(5);
      long ts[6];
      for (int i = 0; i < distinct; i++) ts[i] = 800 + below(201);
      for (int k = 0; k < n + 5 && k < 20; k++) {
        t(decimal(ts[k % distinct], 2));
        y(anyvalue(2));
      }
      break;
    }
    case 3: {  // nearly equal abscissae, a few thousandths apart
      const long c = below(9950);
      for (int k = 0; k < n; k++) {
        t(decimal(c + below(50), 3));
        y(anyvalue(2));
      }
      break;
    }
    case 4: {  // fewer distinct abscissae than unknowns
      const int distinct = 1 + below(4);
      long ts[4];
      for (int i = 0; i < distinct; i++) ts[i] = below(101);
      for (int k = 0; k < n; k++) {
        t(decimal(ts[below(distinct)], 1));
        y(anyvalue(1));
      }
      break;
    }
    case 5: {  // an exact polynomial of degree 0..4, rounded to three decimals
      const int degree = below(5);
      double a[5];
      for (int i = 0; i <= degree; i++) a[i] = (below(2001) - 1000) / (1000.0 * (1 << (2 * i)));
      for (int k = 0; k < n; k++) {
        const long at = below(10001);
        double p = 0;
        for (int i = degree; i >= 0; i--) p = p * (at / 1000.0) + a[i];
        t(decimal(at, 3));
        y(decimal(static_cast<long>((5 + p) * 1000 + 0.5), 3));
      }
      break;
    }
    case 6: {  // constant or zero ordinates
      const std::string constant = below(2) ? "0" : anyvalue(2);
      for (int k = 0; k < n; k++) {
        t(anyvalue(2));
        y(constant);
      }
      break;
    }
    default:  // seven significant digits
      for (int k = 0; k < n; k++) {
        t(anyvalue(6));
        y(anyvalue(6));
      }
      break;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fitcheck COUNT DIR\n");
    return 2;
  }
  const int count = std::stoi(argv[1]);
  const std::string path = std::string(argv[2]) + "/fitcheck-series.txt";
  long early = 0;
  for (int s = 0; s < count; s++) {
    const std::string text = series(s % 8);
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0) {
      std::fprintf(stderr, "fitcheck: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("# series %d, kind %d\n", s, s % 8);
    std::fflush(stdout);
    if (fitseriesfiles({path}) != 0) return 1;
    // The exchanges each degree made: the pivot choices themselves.
    std::printf("# %d points, exchanges", npoints);
    bool stopped = false;
    for (int16_t n = 1; n <= 5; n++) {
      buildnormal(n);
      solvepolynomial(n, coef);
      stopped = stopped || nexchanges < nunknowns;
      std::printf(" %d", nexchanges);
    }
    std::printf("\n");
    early += stopped;
  }
  std::fprintf(stderr, "fitcheck: %d series, %ld of them with a degree whose elimination stopped early\n", count,
               early);
  return 0;
}
