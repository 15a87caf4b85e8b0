// A file or a device as the printer: opened for appending at every job, as
// paper takes what is printed on it; a Linux printer device (lp, usblp)
// reports the status of its port. Files and devices are written blocking.
// Windows has no /dev: a path there is a file, a port (LPT1) or a shared
// printer (\\server\printer), written the same way.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "host/printer/printer.hpp"
#include "host/system/system.hpp"

namespace {

// clang-format off
const unsigned USBMAJOR = 180;    // usblp character devices (/dev/usb/lp*)
const char* const defaultdevices[] = { "/dev/usb/lp0", "/dev/lp0" };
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

// A path in /dev is only ever opened, never created: a missing device must
// not become a regular file that takes the job.
bool indev(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  char real[PATH_MAX];
  if (realpath(folderof(path).c_str(), real) == nullptr) return false;
  return std::strcmp(real, "/dev") == 0 || std::strncmp(real, "/dev/", 5) == 0;
#endif
}

int openflags(const std::string& path) {
  return O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | (indev(path) ? 0 : O_CREAT);
}

std::string devicepath(const std::string& path) {
  if (!path.empty()) return path;
  struct stat s;
  for (const char* d : defaultdevices)
    if (stat(d, &s) == 0) return d;
  return {};
}

}  // namespace

std::string statustext(int16_t status) {
  std::string text;
  for (const auto& w : statuswords)
    if (((status & w.bit) != 0) == w.set) text += std::string(text.empty() ? "" : ", ") + w.words;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(status & 0xFF));
  return "not ready (" + text + "; status " + hex + ")";
}

int16_t pathprinter::status() {
  const std::string device = devicepath(path);
  if (device.empty()) {
    complain("printer", "no printer device (/dev/usb/lp0, /dev/lp0); name one with --printer or --print-command");
    return UNREACHABLE;
  }
  // O_NONBLOCK: the lp driver then opens an off-line printer too, so that
  // its status can be read; a FIFO without a reader is not ready.
  const int fd = open(device.c_str(), openflags(device) | O_NONBLOCK, 0666);
  if (fd < 0) {
    complain("printer " + device, errno == ENXIO ? "no reader" : std::strerror(errno));
    return UNREACHABLE;
  }
  int16_t result = READY;
#ifndef _WIN32
  struct stat s;
  int port = 0;
  if (fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && ioctl(fd, LPGETSTATUS, &port) == 0)
    result = biosstatus(port, major(s.st_rdev) == USBMAJOR);
#endif
  ::close(fd);
  if (result != READY) complain("printer " + device, statustext(result));
  return result;
}

void pathprinter::begin() {
  ignorepipe();
  const std::string device = devicepath(path);
  job.fd = device.empty() ? -1 : open(device.c_str(), openflags(device), 0666);
}

// A run that is ending (unwinding) gets what was gathered, without waiting.
void pathprinter::end() {
  job.flush(std::uncaught_exceptions() == 0);
  job.close();
}
