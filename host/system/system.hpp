// Today's operating system as the rest of the host uses it: shared libraries
// opened when the work first needs them, files that take the first free
// name of a series, whole writes, the folder of a path. Nothing here knows
// of the PC or the program. The calls that differ between Linux and Windows
// have each an implementation in posix.cpp and in windows.cpp; the build
// takes one of the two.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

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
// (on Windows a backslash and a drive's colon end a folder too).
std::string folderof(const std::string& path);
// Whether a new file can be made in the folder (it is one, and may be written).
bool takesnewfiles(const std::string& folder);
