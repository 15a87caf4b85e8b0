// The calls of system.hpp that differ between systems, as Windows has them
// (MinGW-w64): libraries by LoadLibrary, folders of paths with either slash
// and a drive, files replaced whole by Windows' own calls, and the
// console's events in place of the signals that end a run. And what every
// Windows run needs before anything is read or written:
// - standard input, output and error, and every file the C library opens,
//   in binary mode, so that the bytes are the Linux build's (LF line ends,
//   no end at a Ctrl-Z);
// - the console shows UTF-8, the code page of the file names and arguments
//   (the program's manifest, share/windows/trendal.manifest, asks Windows for
//   UTF-8 as the process's code page, so the C library's file names and
//   main's arguments are UTF-8 from the start).
//
// Files replaced whole, as flock, fsync, link and rename do it on Linux:
// - the lock file is opened by CreateFileW sharing reading, writing and
//   deleting, so that it can take FILE's name while it is open: MoveFileExW
//   with MOVEFILE_REPLACE_EXISTING (FILE replaced in one step) and
//   MOVEFILE_WRITE_THROUGH (back once the move is on the disk);
// - the lock is LockFileEx's, exclusive and failing at once, on one byte
//   far past any series file's end (at 1 TiB), so that it keeps out a
//   second run and no reader of the text; Windows lets it go when the
//   handle is closed or the process ends;
// - the flush is FlushFileBuffers; FILE~ is a second name by
//   CreateHardLinkW, or a copy by CopyFileW where the volume has no hard
//   links (FAT);
// - a symbolic link (a reparse point) that leads to a file is followed to
//   the name GetFinalPathNameByHandleW gives it; one that leads nowhere is
//   refused (ENOENT), Windows having no call that says where it would lead;
// - a file is known by its volume's serial number and its file index; its
//   permission bits are 0444 when it is read-only, else 0666 (its rights
//   are its folder's, inherited): the new file is read-only when the old
//   one was, and a read-only file is replaced and removed as on Linux,
//   where a file's own mode does not keep its name.
//
// The signals that end a run are the console's events: Ctrl-C stands for
// SIGINT (2, status 130), Ctrl-Break for SIGBREAK (21, as Windows' C
// library numbers it: 149), the console closed, the user logging off or
// the system shutting down for SIGHUP (1: 129). A handler of
// SetConsoleCtrlHandler keeps the first, and wakes the window; it runs on
// a thread of its own, which Windows starts for each event.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/system/system.hpp"

std::wstring wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), w.data(), n);
  return w;
}

std::string utf8(const std::wstring& text) {
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::string errortext(unsigned long code) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string s = text != nullptr ? utf8(text) : "error " + std::to_string(code);
  LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s;
}

std::wstring commandline(const std::vector<std::string>& words) {
  std::wstring line;
  for (const std::string& word : words) {
    const std::wstring w = wide(word);
    if (!line.empty()) line += L' ';
    if (!w.empty() && w.find_first_of(L" \t\"") == std::wstring::npos) {
      line += w;
      continue;
    }
    // Quoted: a quote and the backslashes before it escaped, the
    // backslashes before the closing quote doubled.
    line += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : w) {
      if (c == L'\\') {
        backslashes++;
        continue;
      }
      line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
      backslashes = 0;
      line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
  }
  return line;
}

namespace {

bool separator(char c) { return c == '/' || c == '\\'; }

// clang-format off
// The errno of POSIX that stands for a Windows error code (EIO for any other).
const struct { DWORD code; int error; } errnos[] = {
  { ERROR_FILE_NOT_FOUND,        ENOENT       },
  { ERROR_PATH_NOT_FOUND,        ENOENT       },
  { ERROR_INVALID_DRIVE,         ENOENT       },
  { ERROR_BAD_NETPATH,           ENOENT       },
  { ERROR_BAD_NET_NAME,          ENOENT       },
  { ERROR_INVALID_NAME,          EINVAL       },  // as the C library's open says it
  { ERROR_ACCESS_DENIED,         EACCES       },
  { ERROR_SHARING_VIOLATION,     EACCES       },  // held open by another program
  { ERROR_WRITE_PROTECT,         EROFS        },
  { ERROR_LOCK_VIOLATION,        EWOULDBLOCK  },
  { ERROR_FILE_EXISTS,           EEXIST       },
  { ERROR_ALREADY_EXISTS,        EEXIST       },
  { ERROR_NOT_SAME_DEVICE,       EXDEV        },
  { ERROR_DISK_FULL,             ENOSPC       },
  { ERROR_HANDLE_DISK_FULL,      ENOSPC       },
  { ERROR_DIRECTORY,             ENOTDIR      },
  { ERROR_CANT_RESOLVE_FILENAME, ELOOP        },  // a round of links
  { ERROR_TOO_MANY_LINKS,        EMLINK       },
  { ERROR_FILENAME_EXCED_RANGE,  ENAMETOOLONG },
  { ERROR_INVALID_FUNCTION,      EOPNOTSUPP   },  // the file system cannot
  { ERROR_NOT_SUPPORTED,         EOPNOTSUPP   },
};
// clang-format on

int errnofor(DWORD code) {
  for (const auto& e : errnos)
    if (e.code == code) return e.error;
  return EIO;
}

// errno set from the last Windows error; false, for the caller to return.
bool failed() {
  errno = errnofor(GetLastError());
  return false;
}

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

std::string nameof(const std::string& path) {
  const size_t drive = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  size_t start = path.size();
  while (start > drive && !separator(path[start - 1])) start--;
  return path.substr(start);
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

// ---------------------------------------------------------------- files replaced whole

namespace {

// clang-format off
const DWORD SHAREALL        = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
const DWORD LOCKATHIGH      = 0x100;               // the lock's byte at 0x100 << 32 = 1 TiB
const int64_t TICKS1970     = 116444736000000000;  // 100 ns ticks from 1601 to 1970
const int REPLACETRIES      = 20;                  // a file held by another program, tried again
const DWORD REPLACEPAUSE    = 50;                  // ms between those tries
// clang-format on

uint64_t fileindex(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// The read-only mark taken off the file of that name: true when it had one.
bool clearreadonly(const std::wstring& name, DWORD& attributes) {
  attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

// DeleteFileW, a read-only file too (as unlink ignores the file's mode).
bool removename(const std::wstring& name) {
  if (DeleteFileW(name.c_str())) return true;
  DWORD attributes = 0;
  if (GetLastError() != ERROR_ACCESS_DENIED || !clearreadonly(name, attributes)) return false;
  if (DeleteFileW(name.c_str())) return true;
  const DWORD error = GetLastError();
  SetFileAttributesW(name.c_str(), attributes);
  SetLastError(error);
  return false;
}

}  // namespace

filestate statefile(const std::string& path) {
  filestate f;
  // Attributes only (a folder too): nothing is read, nothing kept from others.
  HANDLE h = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES, SHAREALL, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    f.error = errnofor(GetLastError());
    return f;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) {
    f.kind = filekind::other;  // a device (NUL, LPT1), a pipe
  } else {
    f.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? filekind::folder : filekind::regular;
    f.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    const uint64_t ticks =
        (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    f.written = (static_cast<int64_t>(ticks) - TICKS1970) * 100;
    f.device = info.dwVolumeSerialNumber;
    f.inode = fileindex(info);
    f.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
  }
  CloseHandle(h);
  return f;
}

bool followlinks(const std::string& path, std::string& target) {
  target = path;
  const std::wstring name = wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());  // the link's own, not followed
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  HANDLE h = CreateFileW(name.c_str(), 0, SHAREALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failed();  // it leads nowhere (ENOENT), or round (ELOOP)
  std::wstring final(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(h);
  if (n == 0 || n >= final.size()) return true;  // no name Windows can give: the path as it stands
  final.resize(n);
  // \\?\C:\x is C:\x; \\?\UNC\server\share\x is \\server\share\x.
  if (final.rfind(L"\\\\?\\UNC\\", 0) == 0)
    final = L"\\" + final.substr(7);
  else if (final.rfind(L"\\\\?\\", 0) == 0)
    final = final.substr(4);
  target = utf8(final);
  return true;
}

int lockfile(const std::string& path, bool& made) {
  const std::wstring name = wide(path);
  // A file removed or replaced between its opening and its lock (by the run
  // that held it, at its end) is let go and the name opened again.
  for (int tries = 0; tries < 100; ++tries) {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, SHAREALL, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    made = h != INVALID_HANDLE_VALUE;
    if (!made && GetLastError() == ERROR_FILE_EXISTS) {
      h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, SHAREALL, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
      // Being removed by the run that held it (Windows refuses to open a
      // file whose deletion is pending): a moment later it is gone.
      if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED && tries < 99) {
        Sleep(10);
        continue;
      }
    }
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) continue;
    if (h == INVALID_HANDLE_VALUE) {
      errno = errnofor(GetLastError());
      return -1;
    }
    OVERLAPPED at{};
    at.OffsetHigh = LOCKATHIGH;
    // A file system without locks keeps the file unlocked rather than refusing it.
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) &&
        GetLastError() != ERROR_INVALID_FUNCTION && GetLastError() != ERROR_NOT_SUPPORTED) {
      const DWORD error = GetLastError();
      CloseHandle(h);
      errno = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : errnofor(error);
      return -1;
    }
    BY_HANDLE_FILE_INFORMATION held{};
    const filestate named = statefile(path);
    if (GetFileInformationByHandle(h, &held) && named.kind == filekind::regular &&
        named.device == held.dwVolumeSerialNumber && named.inode == fileindex(held)) {
      const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
      if (fd >= 0) return fd;
      CloseHandle(h);
      errno = EMFILE;
      return -1;
    }
    CloseHandle(h);
  }
  errno = EAGAIN;
  return -1;
}

void closefile(int fd) { _close(fd); }

bool removefile(const std::string& path) { return removename(wide(path)) || failed(); }

bool rewritefile(int fd, const std::string& text, unsigned mode) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  if (_chsize_s(fd, 0) != 0 || _lseeki64(fd, 0, SEEK_SET) != 0) return false;
  if (!writeall(fd, text)) return false;
  if (!FlushFileBuffers(h)) return failed();
  // Read-only as the old file was (its other attributes as they are).
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return failed();
  const DWORD attributes = (mode & 0222) == 0 ? basic.FileAttributes | FILE_ATTRIBUTE_READONLY
                                              : basic.FileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (attributes != basic.FileAttributes) {
    basic = FILE_BASIC_INFO{};  // times of 0: left as they are
    basic.FileAttributes = attributes;
    if (!SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic)) return failed();
  }
  return true;
}

bool writeover(const std::string& path, const std::string& text) {
  const int fd = _wopen(wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return false;
  bool ok = writeall(fd, text);
  const int error = errno;
  if (_close(fd) != 0 && ok) return false;
  errno = error;
  return ok;
}

bool linkorcopy(const std::string& from, const std::string& to) {
  const std::wstring source = wide(from), name = wide(to);
  if (!removename(name) && GetLastError() != ERROR_FILE_NOT_FOUND) return failed();
  if (CreateHardLinkW(name.c_str(), source.c_str(), nullptr)) return true;
  // A volume without hard links (FAT, some network shares) gets a copy.
  const DWORD error = GetLastError();
  if (error != ERROR_INVALID_FUNCTION && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_PARAMETER &&
      error != ERROR_TOO_MANY_LINKS && error != ERROR_NOT_SAME_DEVICE) {
    SetLastError(error);
    return failed();
  }
  if (!CopyFileW(source.c_str(), name.c_str(), TRUE)) return failed();
  // Flushed to the disk, unless the copy is read-only as its file is (then
  // it cannot be opened for writing, which the flush needs).
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, SHAREALL, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED || failed();
  const bool flushed = FlushFileBuffers(h);
  const DWORD flusherror = GetLastError();
  CloseHandle(h);
  SetLastError(flusherror);
  return flushed || failed();
}

bool replacefile(const std::string& from, const std::string& to) {
  const std::wstring source = wide(from), name = wide(to);
  const DWORD how = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  for (int tries = 0;; ++tries) {
    if (MoveFileExW(source.c_str(), name.c_str(), how)) return true;
    DWORD error = GetLastError(), attributes = 0;
    // A read-only file is replaced as rename replaces it on Linux.
    if (error == ERROR_ACCESS_DENIED && clearreadonly(name, attributes)) {
      if (MoveFileExW(source.c_str(), name.c_str(), how)) return true;
      error = GetLastError();
      SetFileAttributesW(name.c_str(), attributes);
    }
    // Another program with FILE open that does not share its deletion (an
    // indexer, a virus scanner) holds it for a moment: tried again.
    if ((error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) && tries < REPLACETRIES) {
      Sleep(REPLACEPAUSE);
      continue;
    }
    SetLastError(error);
    return failed();
  }
}

// ---------------------------------------------------------------- signals

namespace {

// clang-format off
const int SIGNALHANGUP = 1;   // the console closed, a log-off, a shutdown
const int SIGNALINT    = 2;   // Ctrl-C
const int SIGNALBREAK  = 21;  // Ctrl-Break (SIGBREAK)
// clang-format on

std::atomic<int> first{0};
std::atomic<void (*)()> waker{nullptr};
std::atomic<bool> woken{false};

// The wake, once, when there is both a signal and a front end to wake.
void wakeonce() {
  void (*wake)() = waker.load();
  if (wake != nullptr && first.load() != 0 && !woken.exchange(true)) wake();
}

BOOL WINAPI onconsoleevent(DWORD event) {
  const int signal = event == CTRL_C_EVENT ? SIGNALINT : event == CTRL_BREAK_EVENT ? SIGNALBREAK : SIGNALHANGUP;
  int none = 0;
  first.compare_exchange_strong(none, signal);
  wakeonce();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // The console goes away: Windows ends the process once this returns (or
  // a few seconds later all the same), so the handler waits here while
  // the run keeps its series and exits.
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void holdendsignals() { SetConsoleCtrlHandler(onconsoleevent, TRUE); }

int endsignal() { return first.load(); }

bool wakeonendsignal(void (*wake)()) {
  waker.store(wake);
  wakeonce();  // a signal that came before
  return true;
}
