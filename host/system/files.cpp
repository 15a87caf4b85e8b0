// Files of today's machine: first free names, whole writes, and whether a
// file changed (the same on Linux and Windows).
#include <unistd.h>

#include <cerrno>

#include "host/system/system.hpp"

// Counting resumes after last: with last 2 and most 4, names 3 and 4 are tried.
bool takefreename(const std::function<std::string(int)>& name, const std::function<bool(const std::string&)>& make,
                  int& last, std::string& file, int most) {
  while (last < most) {
    file = name(++last);
    if (make(file)) return true;
    // Only a taken name moves the search on, so make must leave its reason in errno.
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool writeall(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A zero return sets no errno, and retrying could loop forever.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Device and inode reveal a replacement file even when size and time match.
bool unchanged(const filestate& before, const filestate& now) {
  return before.kind == now.kind && before.size == now.size && before.written == now.written &&
         before.device == now.device && before.inode == now.inode;
}
