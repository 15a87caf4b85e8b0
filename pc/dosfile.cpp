// The DOS file calls over host files: a file's length, and a read-only text
// stream that drops every CR and ends at Ctrl-Z.
//
// A bare file name is looked for in the current directory, as DOS would;
// when no readable file of that name is there, the copy installed with the
// program is taken: first the installed data directory, then share/trendal
// beside the executable's bin directory (an installation moved, or made with
// another prefix), then the directory of the executable itself (the build
// tree keeps a copy beside the program, the Windows zip too). On Windows the
// executable's folder comes from GetModuleFileName (UTF-8, either slash).
#include "pc/dosfile.hpp"

#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>

struct dostext {
  std::FILE* file;
  bool ended;
};

namespace {

constexpr int CR = 0x0D, CTRLZ = 0x1A;

// A regular file we may read; directories and the like do not count.
bool readable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

#ifdef _WIN32
const char* const SLASHES = "/\\";
std::string executablepath() {
  wchar_t wide[32768];
  const DWORD n = GetModuleFileNameW(nullptr, wide, sizeof wide / sizeof wide[0]);
  if (n == 0 || n >= sizeof wide / sizeof wide[0]) return {};
  std::string path(
      static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), nullptr, 0, nullptr, nullptr)),
      '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(n), path.data(), static_cast<int>(path.size()), nullptr,
                      nullptr);
  return path;
}
#else
const char* const SLASHES = "/";
std::string executablepath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}
#endif

std::string executabledir() {
  const std::string path = executablepath();
  size_t slash = path.find_last_of(SLASHES);
  return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

// The host path that stands for a DOS file name.
std::string hostpath(const char* name) {
  std::string own(name);
  if (readable(own) || own.empty() || own.find_first_of(SLASHES) != std::string::npos) return own;
#ifdef TRENDAL_DATADIR
  std::string installed = std::string(TRENDAL_DATADIR) + "/" + own;
  if (readable(installed)) return installed;
#endif
  std::string dir = executabledir();
  if (dir.empty()) return own;
  for (const std::string& candidate : {dir + "/../share/trendal/" + own, dir + "/" + own})
    if (readable(candidate)) return candidate;
  return own;
}

std::FILE* openread(const char* name) {
  std::string path = hostpath(name);
  return readable(path) ? std::fopen(path.c_str(), "rb") : nullptr;
}

}  // namespace

int32_t dosfilelength(const char* name) {
  std::FILE* f = openread(name);
  if (f == nullptr) return -1;
  struct stat st {};
  int32_t length = -1;
  if (fstat(fileno(f), &st) == 0) length = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
  std::fclose(f);
  return length;
}

dostext* dosopentext(const char* name) {
  std::FILE* f = openread(name);
  if (f == nullptr) return nullptr;
  return new dostext{f, false};
}

int16_t dosgetc(dostext* stream) {
  if (stream == nullptr || stream->ended) return -1;
  for (;;) {
    int c = std::fgetc(stream->file);
    if (c == CR) continue;
    if (c == EOF || c == CTRLZ) {
      stream->ended = true;  // nothing after Ctrl-Z is ever read
      return -1;
    }
    return static_cast<int16_t>(c);
  }
}

void dosclose(dostext* stream) {
  if (stream == nullptr) return;
  std::fclose(stream->file);
  delete stream;
}
