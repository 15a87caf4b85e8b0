// A command as the printer: started directly (never through a shell) by the
// status check of every job, the job on its standard input. While its full
// pipe or its end is waited for, the front end is polled, so that closing
// the window ends the run: the command then gets end of input and is not
// waited for. The system starts it and waits for it (start and waitchild:
// posix.cpp, windows.cpp).
#include <unistd.h>

#include <exception>

#include "host/printer/printer.hpp"

std::string commandprinter::text() const {
  std::string t;
  for (const std::string& w : words) t += (t.empty() ? "" : " ") + w;
  return "print command " + t;
}

// Ready only when it has started; the job that follows takes it. One
// started by an earlier check without a job gets end of input.
int16_t commandprinter::status() {
  if (startedfd >= 0) {
    ::close(startedfd);
    child = startedchild;
    startedfd = -1;  // forgotten before the wait, which may end the run
    startedchild = -1;
    waitchild();
  }
  startedfd = start();
  startedchild = child;
  child = -1;
  return startedfd >= 0 ? READY : UNREACHABLE;
}

void commandprinter::begin() {
  ignorepipe();
  if (startedfd >= 0) {
    job.fd = startedfd;
    child = startedchild;
  } else {
    job.fd = start();
  }
  startedfd = -1;
  startedchild = -1;
}

// A run that is ending gets what the pipe takes at once, then end of input,
// and the command is left running.
void commandprinter::end() {
  if (std::uncaught_exceptions() == 0) {
    try {
      job.flush();
      job.close();
      waitchild();
      return;
    } catch (const runended&) {
      job.flush(false);
      job.close();
      child = -1;
      throw;
    }
  }
  job.flush(false);
  job.close();
  child = -1;
}
