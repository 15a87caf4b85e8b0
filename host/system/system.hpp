// Today's operating system as the rest of the host uses it: shared libraries
// opened when the work first needs them, files that take the first free
// name of a series, whole writes, the folder of a path, the calls that
// replace a file without a gap (states, links, locks, flushes), and the
// signals that end a run. Nothing here knows of the PC or the program.
// Each call has a plain contract, so that another system can give it an
// implementation of its own: the calls that differ between Linux and
// Windows have each an implementation in posix.cpp and in windows.cpp; the
// build takes one of the two.
#pragma once
#ifdef _WIN32
// The open flags of POSIX that Windows' C library lacks, as the host's
// files use them where Windows means the same: no print command inherits
// a file (O_NOINHERIT); O_NOCTTY and O_NONBLOCK (for Linux's terminals and
// printer devices) mean nothing there.
#include <fcntl.h>
#ifndef O_CLOEXEC
#define O_CLOEXEC O_NOINHERIT
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#endif
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
// Windows' own text: its calls take UTF-16, the host speaks UTF-8; and what
// the system says of an error code (GetLastError's), in one line.
std::wstring wide(const std::string& text);
std::string utf8(const std::wstring& text);
std::string errortext(unsigned long code);
// One command line of words for CreateProcess, each quoted the way the C
// library's start-up splits the line again.
std::wstring commandline(const std::vector<std::string>& words);
#endif

// ---------------------------------------------------------------- libraries

// Shared libraries (the window's SDL2, the PDF pages' cairo) are opened when
// the work first needs them, not when the program starts. A user lists the
// calls it makes (an X-macro of names) in a table of pointers typed from the
// library's own header, and looks them up here.
//
// The library of that name (dlopen, LoadLibrary), or null with why; the
// address of one of its calls, or null; the library closed again.
void* openlibrary(const char* library, std::string& why);
void* findcall(void* library, const char* name);
void closelibrary(void* library);

// Opens the library and hands it to lookup, which fills its table and
// returns the name of the first call it did not find, or null. The library
// stays open only when every call was found; else false, with why.
template <class Lookup>
bool loadcalls(const char* library, Lookup lookup, std::string& why) {
  void* lib = openlibrary(library, why);
  if (lib == nullptr) return false;
  if (const char* missing = lookup(lib)) {
    why = std::string(library) + " has no " + missing;
    closelibrary(lib);
    return false;
  }
  return true;
}

// One step of a lookup: the call prefix##name of the library into
// table.name, or the lookup returns its name.
#define LOOKUPCALL(lib, table, prefix, name)                                                             \
  if (((table).name = reinterpret_cast<decltype((table).name)>(findcall(lib, prefix #name))) == nullptr) \
    return prefix #name;

// ---------------------------------------------------------------- files

// A file made in the first free name of a series: name(k) for k = last + 1,
// last + 2, ... is handed to make, which creates it only as a new file
// (false with errno EEXIST when the name is taken), so that no file of this
// run or another is ever replaced. Returns true with the name taken in file;
// false with errno set when make fails for another reason (file then names
// the file that could not be made) or the series runs out at most. last is
// the number tried last, so that the next file of a run starts past it.
bool takefreename(const std::function<std::string(int)>& name, const std::function<bool(const std::string&)>& make,
                  int& last, std::string& file, int most = 1 << 30);

// Writes all of data to fd, going on after a signal and a short write;
// false with errno set when the descriptor fails.
bool writeall(int fd, const void* data, size_t size);
inline bool writeall(int fd, const std::string& text) { return writeall(fd, text.data(), text.size()); }

// The folder of a path: "." for a bare name, "/" for a name at the root
// (on Windows a backslash and a drive's colon end a folder too); and the
// name in it: what follows the folder's last separator ("" after one at
// the end).
std::string folderof(const std::string& path);
std::string nameof(const std::string& path);
// Whether a new file can be made in the folder (it is one, and may be written).
bool takesnewfiles(const std::string& folder);

// ---------------------------------------------------------------- files replaced whole

// What a path names now, its links followed: nothing (error says why:
// ENOENT, ENOTDIR, EACCES, ...), a regular file, a folder or something else
// (a device, a pipe), with what tells that a file changed: its size, when
// it was last written and which file it is.
enum class filekind { none, regular, folder, other };
struct filestate {
  filekind kind = filekind::none;
  int error = 0;
  int64_t size = 0, written = 0;  // bytes; nanoseconds since 1970
  uint64_t device = 0, inode = 0;
  unsigned mode = 0;  // permission bits
};
filestate statefile(const std::string& path);
// Whether two states are of one file, not written between them.
bool unchanged(const filestate& before, const filestate& now);

// The file a path leads to, its symbolic links followed, a dangling one too
// (to the file it would make), so that a link stays a link when the file it
// leads to is written. False with errno ELOOP for a round of links.
bool followlinks(const std::string& path, std::string& target);

// Opens the file path for reading and writing, making it (as a new file is
// made: the umask applies) when it is not there, and locks it without
// waiting. The lock lasts until fd is closed or the process ends, however
// it ends, and holds the file that bears the name when the call returns
// (on a file system that has no locks the file is opened without one).
// Returns fd, made telling whether this call made the file; -1 with errno
// EWOULDBLOCK when another process holds the lock, else the reason.
int lockfile(const std::string& path, bool& made);
void closefile(int fd);
// Removes the name path; false with errno.
bool removefile(const std::string& path);

// Makes text the whole content of the open file fd, with the permission
// bits mode, and flushes it to the disk; false with errno.
bool rewritefile(int fd, const std::string& text, unsigned mode);
// Writes text to what path names, as it stands (a device, a pipe): nothing
// is made or renamed; false with errno.
bool writeover(const std::string& path, const std::string& text);
// to becomes a second name of the file from (a hard link), or a copy of it
// where the file system has no links; a file named to is replaced. False
// with errno.
bool linkorcopy(const std::string& from, const std::string& to);
// The file from takes the name to in one step, the file of that name
// replaced, and the change is flushed to the disk with its folder; false
// with errno (nothing changed).
bool replacefile(const std::string& from, const std::string& to);

// ---------------------------------------------------------------- signals

// The signals that end a run from outside: hangup (its terminal closed),
// terminate, interrupt (Ctrl-C). Once held they no longer end the process
// where it stands: the first is kept for the run to take when it next
// looks, so that it keeps its work first, and a second changes nothing.
// Hold them before any thread starts (a thread inherits it); a program
// started with a signal mask of its own (the print command) gets them as
// usual. On Windows the console's events stand for them (Ctrl-C,
// Ctrl-Break, the console closed: windows.cpp says which number each is).
void holdendsignals();
// The first ending signal that came since they were held, 0 while none has;
// never waits.
int endsignal();
// For a front end that blocks in a wait of its own: a thread waits for the
// first ending signal and then calls wake, on that thread, once; wake ends
// the wait (by an event of the front end's own queue). False when the
// thread cannot start. (On Windows the thread is the one Windows starts
// for the event, or the caller's for an event that came before.)
bool wakeonendsignal(void (*wake)());
