// What the fuzz targets of this folder share: a scratch folder of their own
// for the files a target writes, and the check that stops the fuzzer.
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Stops the run with a message; libFuzzer saves the input that got here.
#define fuzzcheck(condition)                                                                   \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)

// A folder under /tmp made once per process; every target writes only there.
inline const std::string& scratchdir() {
  static const std::string dir = [] {
    char name[] = "/tmp/trendal-fuzz-XXXXXX";
    if (mkdtemp(name) == nullptr) std::abort();
    return std::string(name);
  }();
  return dir;
}

// Removes every file of the scratch folder (what the last input wrote).
inline void wipescratch() {
  DIR* d = opendir(scratchdir().c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") unlink((scratchdir() + "/" + name).c_str());
  }
  closedir(d);
}

// Writes the bytes to a file of the scratch folder and returns its path.
inline std::string scratchfile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = scratchdir() + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  return path;
}
