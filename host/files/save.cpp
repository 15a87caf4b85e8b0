// The series written back (--save, --edit): a regular file is replaced
// whole only once the new text is written and flushed, a device or a pipe
// is written as it stands.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "approx/approx.hpp"
#include "host/files/files.hpp"
#include "host/system/system.hpp"

std::string seriesfiletext() {
  std::string text;
  for (int16_t k = 0; k < npoints; k++) text += storedtext(tval[k]) + " " + storedtext(yval[k]) + "\n";
  return text;
}

bool saveseriesfile(const std::string& path, bool keepprevious, std::string& why) {
  const std::string text = seriesfiletext();
  // A link is followed: the file it leads to is the one written.
  std::string target = path;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    why = std::strerror(EISDIR);
    return false;
  }
  // A device or a pipe is written as it stands: nothing may be renamed over it.
  if (exists && !S_ISREG(st.st_mode)) {
    const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    const bool ok = fd >= 0 && writeall(fd, text);
    const int error = errno;
    if (fd >= 0 && close(fd) != 0 && ok) {
      why = std::strerror(errno);
      return false;
    }
    if (!ok) why = std::strerror(error);
    return ok;
  }
  // A regular or new file: the series goes into a new file beside it, which
  // takes the name once it is written whole, so that a failed write leaves
  // the file that was there as it was.
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, exists ? (st.st_mode & 07777) : (0666 & ~mask)) == 0 && writeall(fd, text) && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  const std::string previous = target + "~";
  if (ok && keepprevious && exists && rename(target.c_str(), previous.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
    if (keepprevious && exists) rename(previous.c_str(), target.c_str());
  }
  if (!ok) {
    unlink(temp.c_str());
    why = std::strerror(error);
  }
  return ok;
}
