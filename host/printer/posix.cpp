// The printer's calls of the system, as Linux (and the other POSIX systems
// the program builds for) has them: a print command started by posix_spawnp
// with a pipe on its standard input and waited for by waitpid, a full pipe
// waited on by poll, SIGPIPE ignored; the Windows spooler is not there.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/printer/printer.hpp"

extern char** environ;

namespace {

const int WAITSLICE = 50;  // ms a blocked write or a command's end waits between front-end polls

}  // namespace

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

void waitslice(int fd) {
  if (fd >= 0) {
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, WAITSLICE);
  } else {
    poll(nullptr, 0, WAITSLICE);
  }
  if (frontend* f = currentfrontend()) f->pollkeys();
}

void ignorepipe() {
  static bool done = false;
  if (!done) signal(SIGPIPE, SIG_IGN);
  done = true;
}

printerdevice* spoolerfor(const std::string&) { return nullptr; }
