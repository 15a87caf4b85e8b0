// The calls of system.hpp that differ between systems, as Windows has them
// (MinGW-w64): libraries by LoadLibrary, folders of paths with either slash
// and a drive. And what every Windows run needs before anything is read or
// written:
// - standard input, output and error, and every file the C library opens,
//   in binary mode, so that the bytes are the Linux build's (LF line ends,
//   no end at a Ctrl-Z);
// - the console shows UTF-8, the code page of the file names and arguments
//   (the program's manifest, share/windows/trendal.manifest, asks Windows for
//   UTF-8 as the process's code page, so the C library's file names and
//   main's arguments are UTF-8 from the start);
// - rename replaces a file of the new name, as POSIX's does (the build links
//   every rename here, --wrap=rename).
// The POSIX calls that Windows' C library lacks (posixcalls.hpp) follow.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/system/posixcalls.hpp"
#include "host/system/system.hpp"

namespace {

std::wstring wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), w.data(), n);
  return w;
}

std::string utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string s(static_cast<size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, s.data(), n, nullptr, nullptr);
  return s;
}

// What the system says of an error code, in one line.
std::string errortext(DWORD code) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string s = text != nullptr ? utf8(text) : "error " + std::to_string(code);
  LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}

bool separator(char c) { return c == '/' || c == '\\'; }

}  // namespace

// Before main, in every program of the build that links the system layer:
// the build links it whether or not the program calls anything else of this
// file (-Wl,-u,trendal_windowsstart).
static bool windowsstart() {
  _fmode = _O_BINARY;
  for (FILE* f : {stdin, stdout, stderr}) _setmode(_fileno(f), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  return true;
}
extern "C" const bool trendal_windowsstart = windowsstart();

void* openlibrary(const char* library, std::string& why) {
  HMODULE lib = LoadLibraryW(wide(library).c_str());
  if (lib == nullptr) why = std::string(library) + ": " + errortext(GetLastError());
  return reinterpret_cast<void*>(lib);
}

void* findcall(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closelibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// "C:\page.png" lies in "C:\", "C:page.png" in "C:" (that drive's current
// folder), "\\server\share\page.png" in "\\server\share".
std::string folderof(const std::string& path) {
  const bool drive = path.size() >= 2 && path[1] == ':';
  const size_t root = drive ? 2 : 0;  // what a folder of the path always keeps
  size_t slash = path.size();
  while (slash > root && !separator(path[slash - 1])) slash--;
  if (slash == root) return drive ? path.substr(0, 2) : ".";
  size_t end = slash - 1;  // the separator; runs of them count as one
  while (end > root && separator(path[end - 1])) end--;
  return end == root ? path.substr(0, root + 1) : path.substr(0, end);
}

bool takesnewfiles(const std::string& folder) {
  const DWORD attributes = GetFileAttributesW(wide(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    errno = ENOENT;
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- posixcalls.hpp

int lstat(const char* path, struct stat* st) { return stat(path, st); }

char* realpath(const char* path, char* resolved) {
  if (resolved != nullptr) return _fullpath(resolved, path, _MAX_PATH);
  return _fullpath(nullptr, path, 0);
}

int fchmod(int, mode_t) { return 0; }

int fsync(int fd) { return _commit(fd); }

extern "C" int __wrap_rename(const char* from, const char* to) {
  if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED: errno = EACCES; break;
    case ERROR_NOT_SAME_DEVICE: errno = EXDEV; break;
    default: errno = EIO; break;
  }
  return -1;
}
