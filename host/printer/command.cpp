// A command as the printer: started directly (never through a shell) by the
// status check of every job, the job on its standard input. While its full
// pipe or its end is waited for, the front end is polled, so that closing
// the window ends the run: the command then gets end of input and is not
// waited for.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "host/printer/printer.hpp"

extern char** environ;

std::string commandprinter::text() const {
  std::string t;
  for (const std::string& w : words) t += (t.empty() ? "" : " ") + w;
  return "print command " + t;
}

// -1 when it cannot start (not found, not executable, or not a program the
// system can run: posix_spawnp reports ENOEXEC for a script without "#!").
int commandprinter::start() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    complain(text(), std::strerror(errno));
    return -1;
  }
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& w : copy) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child gets SIGPIPE back at its default and no blocked signals.
  sigset_t none, pipeonly;
  sigemptyset(&none);
  sigemptyset(&pipeonly);
  sigaddset(&pipeonly, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &pipeonly);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (error != 0) {
    ::close(fds[1]);
    complain(text(), std::strerror(error));
    return -1;
  }
  // Non-blocking, so that a command that does not read cannot hold the
  // program past a closed window.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  child = pid;
  return fds[1];
}

// The command has had end of input; it is waited for while the front end
// goes on. A run that ends meanwhile leaves it running, not waited for.
void commandprinter::waitchild() {
  while (child > 0) {
    int status = 0;
    const pid_t r = waitpid(child, &status, WNOHANG);
    if (r == child || (r < 0 && errno != EINTR)) break;
    if (r == 0) waitslice(-1);
  }
  child = -1;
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
