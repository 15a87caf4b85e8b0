// The byte stream of a job to a file, a device or a command: the bytes of
// each print line or band go out in one write(2), gathered and flushed
// before every keyboard poll (the job polls after each line) and at the end
// of the job, so what the printer receives is the same, in few transfers.
//
// Write faults never stop a job: results are ignored, and SIGPIPE is
// ignored once a job writes to anything that can lose its reader. The
// system waits on a full pipe (waitslice: posix.cpp, windows.cpp).
#include <unistd.h>

#include <cerrno>

#include "host/printer/printer.hpp"

namespace {

const size_t FLUSHAT = 65536;  // bytes gathered at most before they go out anyway

}  // namespace

void streamjob::put(uint8_t byte) {
  if (fd < 0) return;
  pending.push_back(byte);
  if (pending.size() >= FLUSHAT) flush();
}

void streamjob::flush(bool wait) {
  size_t done = 0;
  while (done < pending.size() && fd >= 0) {
    const ssize_t n = write(fd, pending.data() + done, pending.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (wait && n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pending.erase(pending.begin(), pending.begin() + static_cast<long>(done));
      done = 0;
      waitslice(fd);  // may end the run; what is left stays pending
    } else {
      break;  // a write fault: the rest of this line is lost, the job goes on
    }
  }
  pending.clear();
}

void streamjob::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}
