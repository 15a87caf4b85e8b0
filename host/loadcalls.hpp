// Shared libraries of today's machine opened when the work first needs them
// (the window's SDL2, the PDF pages' cairo), not when the program starts. A
// user lists the calls it makes (an X-macro of names) in a table of pointers
// typed from the library's own header, and looks them up here.
#pragma once
#include <dlfcn.h>

#include <string>

// Opens the library and hands it to lookup, which fills its table and
// returns the name of the first call it did not find, or null. The library
// stays open only when every call was found; else false, with why.
template <class Lookup>
bool loadcalls(const char* library, Lookup lookup, std::string& why) {
  void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    why = dlerror();
    return false;
  }
  if (const char* missing = lookup(lib)) {
    why = std::string(library) + " has no " + missing;
    dlclose(lib);
    return false;
  }
  return true;
}

// One step of a lookup: the call prefix##name of the library into
// table.name, or the lookup returns its name.
#define LOOKUPCALL(lib, table, prefix, name)                                               \
  if (((table).name = reinterpret_cast<decltype((table).name)>(dlsym(lib, prefix #name))) == nullptr) \
    return prefix #name;
