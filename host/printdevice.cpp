// The devices behind the printer port: a byte vector (tests), a command
// started for each job, a .png/.pdf page (printpage.cpp), or a file or
// device path opened for appending; their readiness rules and the status
// they report. The bytes of each print line or band go out in one write(2): they are gathered and flushed before every keyboard
// poll (the job polls after each line) and at the end of the job, so what
// the printer receives is the same, in few transfers.
//
// Write faults never stop a job: results are ignored, and SIGPIPE
// is ignored once a job writes to anything that can lose its reader. A
// printer that is not ready says why in one line on standard error.
//
// While a command's full pipe or its end is waited for, the front end is
// polled, so that closing the window ends the run: the command then gets end
// of input and is not waited for. (Files and devices are written blocking.)
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "host/printdevice.hpp"
#include "host/printpage.hpp"

extern char** environ;

namespace {

// clang-format off
const unsigned USBMAJOR = 180;    // usblp character devices (/dev/usb/lp*)
const char* const defaultdevices[] = { "/dev/usb/lp0", "/dev/lp0" };
const int WAITSLICE     = 50;     // ms a blocked write or a command's end waits between front-end polls
const size_t FLUSHAT    = 65536;  // bytes gathered at most before they go out anyway
// What a BIOS status byte other than 0x90 says, bit by bit.
const struct { int16_t bit; bool set; const char* words; } statuswords[] = {
  { 0x80, false, "busy" },
  { 0x10, false, "off line" },
  { 0x20, true,  "out of paper" },
  { 0x08, true,  "I/O error" },
  { 0x01, true,  "time-out" },
  { 0x40, true,  "acknowledging" },
};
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
std::vector<uint8_t> pending;  // bytes of the running line, not yet written

// A command started by the status check, handed to the job that follows.
int startedfd = -1;
pid_t startedchild = -1;

void complain(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "trendal: %s: %s\n", what.c_str(), why.c_str());
}

std::string commandtext() {
  std::string text;
  for (const std::string& w : commandwords) text += (text.empty() ? "" : " ") + w;
  return "print command " + text;
}

std::string statustext(int16_t status) {
  std::string text;
  for (const auto& w : statuswords)
    if (((status & w.bit) != 0) == w.set) text += std::string(text.empty() ? "" : ", ") + w.words;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(status & 0xFF));
  return "not ready (" + text + "; status " + hex + ")";
}

std::string folderof(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A path in /dev is only ever opened, never created: a missing device must
// not become a regular file that takes the job.
bool indev(const std::string& path) {
  char real[PATH_MAX];
  if (realpath(folderof(path).c_str(), real) == nullptr) return false;
  return std::strcmp(real, "/dev") == 0 || std::strncmp(real, "/dev/", 5) == 0;
}

int openflags(const std::string& path) {
  return O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | (indev(path) ? 0 : O_CREAT);
}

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

// Page files are never replaced (each job takes a free name), so a page
// can be printed when its folder takes new files.
bool pagewritable(const std::string& path) {
  std::string why;
  if (!pagesready(path, why)) {
    complain("printer " + path, "PDF pages need " + why);
    return false;
  }
  if (access(folderof(path).c_str(), W_OK | X_OK) == 0) return true;
  complain("printer " + path, std::strerror(errno));
  return false;
}

int16_t devicestatus(const std::string& path) {
  if (path.empty()) {
    complain("printer", "no printer device (/dev/usb/lp0, /dev/lp0); name one with --printer or --print-command");
    return UNREACHABLE;
  }
  // O_NONBLOCK: the lp driver then opens an off-line printer too, so that
  // its status can be read; a FIFO without a reader is not ready.
  const int fd = open(path.c_str(), openflags(path) | O_NONBLOCK, 0666);
  if (fd < 0) {
    complain("printer " + path, errno == ENXIO ? "no reader" : std::strerror(errno));
    return UNREACHABLE;
  }
  int16_t status = READY;
  struct stat s;
  int port = 0;
  if (fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && ioctl(fd, LPGETSTATUS, &port) == 0)
    status = biosstatus(port, major(s.st_rdev) == USBMAJOR);
  close(fd);
  if (status != READY) complain("printer " + path, statustext(status));
  return status;
}

void ignorepipe() {
  static bool done = false;
  if (!done) signal(SIGPIPE, SIG_IGN);
  done = true;
}

// Starts the command with a pipe on its standard input; -1 when it cannot
// start (not found, not executable, or not a program the system can run:
// posix_spawnp reports ENOEXEC for a script without "#!"), said on stderr.
int startcommand() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    complain(commandtext(), std::strerror(errno));
    return -1;
  }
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
    complain(commandtext(), std::strerror(error));
    return -1;
  }
  // Non-blocking, so that a command that does not read cannot hold the
  // program past a closed window.
  fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  jobchild = pid;
  return fds[1];
}

// Lets the front end take its events while the printer holds the program;
// a closed window ends the run from here (runended).
void waitslice(int fd) {
  if (fd >= 0) {
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, WAITSLICE);
  } else {
    poll(nullptr, 0, WAITSLICE);
  }
  if (frontend* f = currentfrontend()) f->pollkeys();
}

// Writes what is gathered, all of it unless the device fails. A full pipe
// (a command that does not read) is waited on in slices, or, without
// `wait`, gets no more than it takes at once.
void flushpending(bool wait = true) {
  size_t done = 0;
  while (done < pending.size() && jobfd >= 0) {
    const ssize_t n = write(jobfd, pending.data() + done, pending.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (wait && n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pending.erase(pending.begin(), pending.begin() + static_cast<long>(done));
      done = 0;
      waitslice(jobfd);  // may end the run; what is left stays pending
    } else {
      break;  // a write fault: the rest of this line is lost, the job goes on
    }
  }
  pending.clear();
}

void closejobfd() {
  if (jobfd >= 0) close(jobfd);
  jobfd = -1;
}

// The command has had end of input; it is waited for while the front end
// goes on. A run that ends meanwhile leaves it running, not waited for.
void waitchild() {
  while (jobchild > 0) {
    int status = 0;
    const pid_t r = waitpid(jobchild, &status, WNOHANG);
    if (r == jobchild || (r < 0 && errno != EINTR)) break;
    if (r == 0) waitslice(-1);
  }
  jobchild = -1;
}

// The run is ending: the job ends without waiting. A page is still written
// and a file still gets what was gathered; a command gets what its pipe
// takes at once, then end of input.
void abandonjob() {
  if (job == jobkind::page) pageend();
  flushpending(false);
  closejobfd();
  jobchild = -1;
  job = jobkind::none;
}

// The standard printer device of the host, in the order of precedence the
// header gives.
struct hostprinter : printerdevice {
  int16_t status() override;
  void begin() override;
  void put(uint8_t byte) override;
  void flush() override;
  void end() override;
};

hostprinter theprinter;

}  // namespace

bool setprinterpath(const std::string& path) {
  if (!pagesupported(path)) {
    complain("printer " + path, "this build has no PDF pages (built without cairo): use a .png page");
    return false;
  }
  printerpath = path;
  pathset = !path.empty();
  installprinter();
  return true;
}

void setprintcommand(const std::string& command) {
  commandwords = splitblanks(command);
  installprinter();
}

void setprintersink(std::vector<uint8_t>* s, int16_t status) {
  sink = s;
  sinkstatus = status;
  installprinter();
}

void installprinter() { setprinterdevice(&theprinter); }

int16_t hostprinter::status() {
  if (sink != nullptr) return sinkstatus;
  if (!commandwords.empty()) {
    // Ready only when it has started; the job that follows takes it. One
    // started by an earlier check without a job gets end of input.
    if (startedfd >= 0) {
      close(startedfd);
      jobchild = startedchild;
      startedfd = -1;  // forgotten before the wait, which may end the run
      startedchild = -1;
      waitchild();
    }
    startedfd = startcommand();
    startedchild = jobchild;
    jobchild = -1;
    return startedfd >= 0 ? READY : UNREACHABLE;
  }
  const std::string path = devicepath();
  if (ispagepath(path)) return pagewritable(path) ? READY : UNREACHABLE;
  return devicestatus(path);
}

void hostprinter::begin() {
  if (sink != nullptr) {
    job = jobkind::sink;
    return;
  }
  ignorepipe();
  if (!commandwords.empty()) {
    job = jobkind::fd;
    if (startedfd >= 0) {
      jobfd = startedfd;
      jobchild = startedchild;
    } else {
      jobfd = startcommand();
    }
    startedfd = -1;
    startedchild = -1;
    return;
  }
  const std::string path = devicepath();
  if (ispagepath(path)) {
    job = jobkind::page;
    pagebegin(path);
    return;
  }
  job = jobkind::fd;
  jobfd = path.empty() ? -1 : open(path.c_str(), openflags(path), 0666);
}

void hostprinter::put(uint8_t byte) {
  switch (job) {
    case jobkind::sink:
      if (sink != nullptr) sink->push_back(byte);
      break;
    case jobkind::fd:
      if (jobfd < 0) break;
      pending.push_back(byte);
      if (pending.size() >= FLUSHAT) flushpending();
      break;
    case jobkind::page: pagebyte(byte); break;
    case jobkind::none: break;
  }
}

void hostprinter::flush() {
  if (job == jobkind::fd && !pending.empty()) flushpending();
}

void hostprinter::end() {
  if (job == jobkind::none) return;
  // Left by a run that is ending (unwinding): nothing more may wait.
  if (std::uncaught_exceptions() > 0) {
    abandonjob();
    return;
  }
  try {
    flush();
    if (job == jobkind::page) pageend();
    closejobfd();
    waitchild();
  } catch (const runended&) {
    abandonjob();
    throw;
  }
  job = jobkind::none;
}
