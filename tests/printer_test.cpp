// The printer port's host side: the BIOS status of a port register, files
// appended and commands fed the job untranslated, a status check ended by
// the window, and each line sent whole before the keyboard poll after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "display/display.hpp"
#include "host/printer/printer.hpp"
#include "pc/adapter.hpp"
#include "pc/machine.hpp"
#include "pc/printer.hpp"
#include "print/print.hpp"
#include "tests/harness.hpp"
#include "tests/printjob.hpp"

namespace {

TEST(PrinterPort, BiosStatusFromThePortRegister) {
  struct row {
    const char* name;
    int port;
    bool usb;
    int16_t bios;
  };
  // clang-format off
  const row rows[] = {
    {"ready: not busy, ACK idle, selected, no error", 0xD8, false, 0x90},
    {"ready, unused low bits set",                     0xDF, false, 0x90},
    {"busy",                                           0x58, false, 0x10},
    {"acknowledging",                                  0x98, false, 0xD0},
    {"out of paper",                                   0xF8, false, 0xB0},
    {"off line",                                       0xC8, false, 0x80},
    {"error line active",                              0xD0, false, 0x98},
    {"nothing connected (all lines high)",             0xFF, false, 0xB0},
    {"USB: selected, no error",                        0x18, true,  0x90},
    {"USB: paper empty",                               0x38, true,  0xB0},
    {"USB: not selected, error",                       0x00, true,  0x88},
  };
  // clang-format on
  for (const row& r : rows) EXPECT_EQ(biosstatus(r.port, r.usb), r.bios) << r.name;
  EXPECT_NE(UNREACHABLE & 0x90, 0x90);
}

TEST(PrinterPort, FilesAppendAndCommandsGetTheJobUntranslated) {
  const std::string file = scratch("lpt.prn"), piped = scratch("piped.prn");
  startprofile(adapterkind::herc);
  drawnoise(12);
  const bytes a5 = printtosink(1), a4 = printtosink(0);
  const std::string a5s(a5.begin(), a5.end()), a4s(a4.begin(), a4.end());

  setprinterpath(file);
  EXPECT_EQ(biosprint(2, 0, 0), 0x90);
  printscreen(1, yscale);
  printscreen(0, yscale);
  EXPECT_TRUE(slurp(file) == a5s + a4s) << "two jobs appended, every byte as sent";

  // the command is run without a shell: the '>' is an argument of dd
  setprintcommand("dd of=" + piped + " status=none");
  EXPECT_EQ(biosprint(2, 0, 0), 0x90);
  printscreen(1, yscale);
  EXPECT_TRUE(slurp(piped) == a5s) << "the job on the command's standard input, waited for";
  // a command that reads nothing: the job still runs to its end
  setprintcommand("true");
  EXPECT_EQ(biosprint(2, 0, 0), 0x90);
  printscreen(0, yscale);
  setprintcommand("/bin/true > " + piped);
  printscreen(0, yscale);
  EXPECT_TRUE(slurp(piped) == a5s);

  setprintcommand("");
}

// A status check that finds a command started by an earlier check closes
// its input and waits for it; a run ended during that wait leaves nothing
// of it behind, so the next check does not close that descriptor again
// (by then it may be another file's).
TEST(PrinterPort, AStatusCheckEndedByTheWindowForgetsTheCommandItClosed) {
  auto openfds = [] {
    std::set<int> fds;
    for (int fd = 0; fd < 1024; ++fd)
      if (fcntl(fd, F_GETFD) >= 0) fds.insert(fd);
    return fds;
  };
  setprintcommand("sleep 30");
  const std::set<int> before = openfds();
  ASSERT_EQ(biosprint(2, 0, 0), 0x90);
  std::vector<int> started;
  for (const int fd : openfds())
    if (before.count(fd) == 0) started.push_back(fd);
  ASSERT_EQ(started.size(), 1u) << "the started command's input";
  closingfront front;
  front.closeat = 1;
  setfrontend(&front);
  EXPECT_THROW(biosprint(2, 0, 0), runended);  // sleep does not end on end of input
  setfrontend(nullptr);
  for (const pid_t kid : childrenof(getpid())) {
    kill(kid, SIGKILL);
    int status = 0;
    waitpid(kid, &status, 0);
  }
  // Another file takes the number the command's input had.
  const int other = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(dup2(other, started[0]), started[0]);
  setprintcommand("true");
  EXPECT_EQ(biosprint(2, 0, 0), 0x90);
  EXPECT_GE(fcntl(started[0], F_GETFD), 0) << "the other file is still open";
  prnopen();  // the job takes the started command, and its end reaps it
  prnclose();
  EXPECT_TRUE(childrenof(getpid()).empty());
  close(started[0]);
  close(other);
  setprintcommand("");
}

// A front end that notes, at every keyboard poll of a job, how much of it
// has reached the printer file.
struct watchingfront : frontend {
  std::string file;
  std::vector<size_t> sizes;
  bool waitkey() override { return false; }
  void pollkeys() override {
    struct stat st;
    sizes.push_back(stat(file.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0);
  }
};

// Each print line goes out whole before the poll that follows it; a whole
// run with an A5 hardcopy makes few write calls, not one a byte.
TEST(PrinterPort, LinesGoOutWholeBeforeEachPoll) {
  const std::string file = scratch("lpt.prn");
  startprofile(adapterkind::vga);
  drawnoise(0);
  setprinterpath(file);
  watchingfront front;
  front.file = file;
  setfrontend(&front);
  printscreen(0, yscale);
  setfrontend(nullptr);
  ASSERT_EQ(front.sizes.size(), 80u);
  for (size_t k = 0; k < front.sizes.size(); ++k)
    EXPECT_EQ(front.sizes[k], 3u + (k + 1) * (5u + 438u + 34u)) << "poll after line " << k + 1;
  EXPECT_EQ(slurp(file).size(), 3u + 80u * (5u + 438u + 34u) + 3u);

  unlink(file.c_str());
  const runresult run = runkeys("vga", "e s d Esc o Esc p 2", {"--printer", file});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_GT(slurp(file).size(), 70000u);
  if (run.writecalls >= 0) {
    EXPECT_LE(run.writecalls, 200) << "write calls of the whole run";
  }
  setprinterpath("");
}

}  // namespace
