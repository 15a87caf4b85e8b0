// fuzz_seriesfile: any file to the series-file reader. A refused file leaves
// the series store as it was; an accepted one holds 1..20 points, every
// value in 0..10 and none NaN, and clears the entries past its last point.
// The points of an accepted file are then fitted as --fit fits them, degrees
// 1..5 with their result texts, so that any series a file can hold goes
// through the solver and the number formatting; and the same bytes go
// through --fit itself, as a named file (one series, the same verdict) and
// as standard input (series between blank lines), in each output form.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "approx/approx.hpp"
#include "fuzz/fuzz.hpp"
#include "host/batch/batch.hpp"
#include "host/files/files.hpp"

// --fit of the file: named, the verdict of loadseriesfile; as standard
// input, any. Status 1 is standard output that the fuzzer closed.
static void batch(const std::string& path, size_t size, int status) {
  const fitformat format = size % 3 == 0 ? fitformat::text : size % 3 == 1 ? fitformat::json : fitformat::csv;
  std::clearerr(stdout);
  const int named = fitseriesfiles({path}, format);
  fuzzcheck(named == status || named == 1);
  if (std::freopen(path.c_str(), "rb", stdin) == nullptr) std::abort();
  std::clearerr(stdout);
  const int streamed = fitseriesfiles({"-"}, format);
  fuzzcheck(streamed == 0 || streamed == 1 || streamed == 2);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = scratchfile("series.txt", data, size);
  // The store as the last accepted file left it: a refusal must keep it.
  const int16_t count = npoints;
  float t[20], y[20];
  std::memcpy(t, tval, sizeof t);
  std::memcpy(y, yval, sizeof y);
  const int status = loadseriesfile(path);
  fuzzcheck(status == 0 || status == 2);
  if (status != 0) {
    fuzzcheck(npoints == count);
    fuzzcheck(std::memcmp(t, tval, sizeof t) == 0 && std::memcmp(y, yval, sizeof y) == 0);
    batch(path, size, status);
    return 0;
  }
  fuzzcheck(npoints >= 1 && npoints <= 20);
  for (int k = 0; k < 20; ++k)
    for (float v : {tval[k], yval[k]}) {
      fuzzcheck(!std::isnan(v));
      fuzzcheck(v >= 0.0f && v <= 10.0f);
      if (k >= npoints) fuzzcheck(v == 0.0f);
    }
  for (fitformat f : {fitformat::text, fitformat::json, fitformat::csv}) fuzzcheck(!fitresults(f, path).empty());
  buildpowers();
  for (int16_t n = 1; n <= 5; ++n) {
    buildnormal(n);
    solvepolynomial(n, coef);
    std::string block = headingtext(n);
    for (int16_t j = 0; j < coefficientlines(n); ++j) block += coefficientline(coef, n, j);
    block += qtext(rmserror(coef, n));
    fuzzcheck(!block.empty());
  }
  batch(path, size, status);
  return 0;
}
