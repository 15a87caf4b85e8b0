// The calls of system.hpp that differ between systems, as Linux (and the
// other POSIX systems the program builds for) has them: libraries by dlopen,
// folders of slash-separated paths.
#include <dlfcn.h>
#include <unistd.h>

#include "host/system/system.hpp"

void* openlibrary(const char* library, std::string& why) {
  void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) why = dlerror();
  return lib;
}

void* findcall(void* library, const char* name) { return dlsym(library, name); }

void closelibrary(void* library) { dlclose(library); }

std::string folderof(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool takesnewfiles(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }
