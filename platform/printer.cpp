// The printer port: the BIOS status of the standard printer device and the
// job's byte stream to it, untranslated and unbuffered (one write(2) per
// byte, so every byte reaches the device the moment it is produced).
//
// The device is a byte vector (tests), a command started for each job, a
// .png/.pdf page (printpage.cpp), or a file or device path opened for
// appending. Write faults never stop a job: results are ignored, and SIGPIPE
// is ignored once a job writes to anything that can lose its reader.
#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/printer.hpp"
#include "platform/printerhost.hpp"

extern char** environ;

namespace {

// clang-format off
const int16_t READY     = 0x90;   // not busy, selected
const unsigned USBMAJOR = 180;    // usblp character devices (/dev/usb/lp*)
const char* const defaultdevices[] = { "/dev/usb/lp0", "/dev/lp0" };
// clang-format on

enum class jobkind { none, sink, fd, page };

std::vector<uint8_t>* sink = nullptr;
int16_t sinkstatus = READY;
std::string printerpath;
bool pathset = false;
std::vector<std::string> commandwords;

jobkind job = jobkind::none;
int jobfd = -1;
pid_t jobchild = -1;

std::string devicepath() {
  if (pathset) return printerpath;
  struct stat s;
  for (const char* d : defaultdevices)
    if (stat(d, &s) == 0) return d;
  return {};
}

std::vector<std::string> splitblanks(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

bool executable(const std::string& file) {
  struct stat s;
  return stat(file.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(file.c_str(), X_OK) == 0;
}

// The command can start when its program is found as posix_spawnp looks for it.
bool commandready() {
  if (commandwords.empty()) return false;
  const std::string& program = commandwords[0];
  if (program.find('/') != std::string::npos) return executable(program);
  const char* env = std::getenv("PATH");
  const std::string path = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  size_t from = 0;
  for (;;) {
    const size_t colon = path.find(':', from);
    const size_t end = colon == std::string::npos ? path.size() : colon;
    // An empty entry of PATH is the current folder.
    std::string file = end > from ? path.substr(from, end - from) : std::string(1, '.');
    file += '/';
    file += program;
    if (executable(file)) return true;
    if (colon == std::string::npos) return false;
    from = colon + 1;
  }
}

// A page file can be written when it exists writable, or its folder takes new files.
bool pagewritable(const std::string& path) {
  struct stat s;
  if (stat(path.c_str(), &s) == 0) return S_ISREG(s.st_mode) && access(path.c_str(), W_OK) == 0;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return access(dir.c_str(), W_OK | X_OK) == 0;
}

int16_t devicestatus(const std::string& path) {
  if (path.empty()) return UNREACHABLE;
  // O_NONBLOCK: the lp driver then opens an off-line printer too, so that
  // its status can be read; a FIFO without a reader is not ready.
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return UNREACHABLE;
  int16_t status = READY;
  struct stat s;
  int port = 0;
  if (fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && ioctl(fd, LPGETSTATUS, &port) == 0)
    status = biosstatus(port, major(s.st_rdev) == USBMAJOR);
  close(fd);
  return status;
}

void ignorepipe() {
  static bool done = false;
  if (!done) signal(SIGPIPE, SIG_IGN);
  done = true;
}

// Starts the command with a pipe on its standard input; -1 when it cannot start.
int startcommand() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  std::vector<char*> argv;
  for (std::string& w : commandwords) argv.push_back(w.data());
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
  close(fds[0]);
  if (error != 0) {
    close(fds[1]);
    return -1;
  }
  jobchild = pid;
  return fds[1];
}

void writebyte(int fd, uint8_t byte) {
  if (fd < 0) return;
  while (write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

// BIOS printer status from the parallel port's status register, as int 17h
// builds it. The register (base + 1) holds the lines as they arrive:
//   bit 7  BUSY, inverted by the port itself: 1 = not busy
//   bit 6  /ACK line: 1 = idle, 0 while the printer acknowledges
//   bit 5  PE, paper end: 1 = out of paper
//   bit 4  SELECT: 1 = on line
//   bit 3  /ERROR line: 1 = no error
//   bits 2..0 not used
// The BIOS keeps bits 7..3 and flips ACK and ERROR so that every bit it
// reports means what it says (6 acknowledge, 3 I/O error); bit 0, time-out,
// is only set by its own wait loop. So a ready printer (D8) reads 90.
// LPGETSTATUS of the lp driver returns the register as it is. usblp returns
// the USB printer class status, which has no BUSY and no ACK (bits 7 and 6
// are 0): it is read as not busy and idle.
int16_t biosstatus(int portstatus, bool usb) {
  int raw = portstatus & 0xF8;
  if (usb) raw |= 0xC0;
  return static_cast<int16_t>(raw ^ 0x48);
}

void setprinterpath(const std::string& path) {
  printerpath = path;
  pathset = !path.empty();
}

void setprintcommand(const std::string& command) { commandwords = splitblanks(command); }

void setprintersink(std::vector<uint8_t>* s, int16_t status) {
  sink = s;
  sinkstatus = status;
}

int16_t biosprint(int16_t cmd, int16_t abyte, int16_t port) {
  (void)abyte;
  if (cmd != 2) return READY;
  if (port != 0) return UNREACHABLE;  // only the first parallel port exists
  if (sink != nullptr) return sinkstatus;
  if (!commandwords.empty()) return commandready() ? READY : UNREACHABLE;
  const std::string path = devicepath();
  if (ispagepath(path)) return pagewritable(path) ? READY : UNREACHABLE;
  return devicestatus(path);
}

void prnopen() {
  if (job != jobkind::none) prnclose();
  if (sink != nullptr) {
    job = jobkind::sink;
    return;
  }
  ignorepipe();
  if (!commandwords.empty()) {
    job = jobkind::fd;
    jobfd = startcommand();
    return;
  }
  const std::string path = devicepath();
  if (ispagepath(path)) {
    job = jobkind::page;
    pagebegin(path);
    return;
  }
  job = jobkind::fd;
  jobfd = path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
}

void prnputc(uint8_t byte) {
  switch (job) {
    case jobkind::sink:
      if (sink != nullptr) sink->push_back(byte);
      break;
    case jobkind::fd: writebyte(jobfd, byte); break;
    case jobkind::page: pagebyte(byte); break;
    case jobkind::none: break;
  }
}

void prnclose() {
  if (job == jobkind::page) pageend();
  if (jobfd >= 0) close(jobfd);
  jobfd = -1;
  if (jobchild > 0) {
    int status = 0;
    while (waitpid(jobchild, &status, 0) < 0 && errno == EINTR) {
    }
  }
  jobchild = -1;
  job = jobkind::none;
}
