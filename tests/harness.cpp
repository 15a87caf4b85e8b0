// The child-process runner of harness.hpp.
#include "tests/harness.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "pc/machine.hpp"
#include "host/cli/cli.hpp"
#include "pc/adapter.hpp"

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Files are named after the running test: ctest runs tests side by side.
std::string scratch(const std::string& name) {
  return testing::TempDir() + "trendal_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
}

std::string writefile(const std::string& name, const std::string& content) {
  const std::string path = scratch(name);
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

outcome runtrendal(const std::string& arguments, const std::string& environment) {
  return runshell(environment + " " + programcommand(TRENDAL_BINARY) + " " + arguments);
}

outcome runshell(const std::string& command) {
  const std::string out = scratch("out"), err = scratch("err");
  const std::string line = command + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(line.c_str());
  outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
  unlink(out.c_str());
  unlink(err.c_str());
  return o;
}

namespace {

template <typename T>
void put(std::string& buf, const T& v) {
  buf.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T>
void take(const std::string& buf, size_t& pos, T& v) {
  if (pos + sizeof v > buf.size()) return;
  std::memcpy(&v, buf.data() + pos, sizeof v);
  pos += sizeof v;
}

}  // namespace

// Write system calls made so far, as the kernel counts them.
static int64_t writecalls() {
  std::ifstream io("/proc/self/io");
  for (std::string word; io >> word;) {
    int64_t n = -1;
    io >> n;
    if (word == "syscw:") return n;
  }
  return -1;
}

// The child: a fresh process image of the test binary, so every run starts
// from the program's state at load, whatever earlier tests did in-process.
static int childmain(int fd, int argc, char** argv) {
  int status = hostmain(argc, argv);
  std::fflush(stdout);
  std::fflush(stderr);
  const int64_t writes = writecalls();
  std::string buf;
  put(buf, status);
  put(buf, screen.width);
  put(buf, screen.height);
  put(buf, gstate.bkcolour);
  put(buf, npoints);
  put(buf, tval);
  put(buf, yval);
  put(buf, beepcount());
  put(buf, heapatend());
  put(buf, keyswaiting());
  put(buf, writes);
  buf.append(reinterpret_cast<const char*>(screen.pixels.data()), screen.pixels.size());
  for (size_t done = 0; done < buf.size();) {
    ssize_t n = write(fd, buf.data() + done, buf.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return 0;
}

#ifndef TRENDAL_EMULATOR
#define TRENDAL_EMULATOR ""
#endif

std::vector<std::string> programwords(const std::string& program) {
  std::vector<std::string> words;
  const std::string emulator = TRENDAL_EMULATOR;
  for (size_t at = 0; at < emulator.size();) {
    size_t end = emulator.find('|', at);
    if (end == std::string::npos) end = emulator.size();
    words.push_back(emulator.substr(at, end - at));
    at = end + 1;
  }
  words.push_back(program);
  return words;
}

std::string programcommand(const std::string& program) {
  std::string command;
  for (const std::string& w : programwords(program)) {
    std::string quoted = "'";
    for (char c : w) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += (command.empty() ? "" : " ") + quoted + "'";
  }
  return command;
}

bool emulated() { return std::string(TRENDAL_EMULATOR) != ""; }

bool underqemu() {
  const std::string first = programwords("").front();
  return first.substr(first.rfind('/') + 1).rfind("qemu-", 0) == 0;
}

void skiprow(const std::string& row, const std::string& why) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::printf("[ SKIPPED ROW ] %s.%s, \"%s\": %s\n", test->test_suite_name(), test->name(), row.c_str(), why.c_str());
  std::fflush(stdout);
}

// This test binary, to start again as a child: /proc/self/exe, or under an
// emulator the path it shows there (the emulator's own file is the real one).
static std::string selfpath() {
  if (!emulated()) return "/proc/self/exe";
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) std::abort();
  return std::string(path, static_cast<size_t>(n));
}

runresult runprogram(const std::vector<std::string>& args, const std::string& input) {
  char outname[] = "/tmp/trendal-out-XXXXXX", errname[] = "/tmp/trendal-err-XXXXXX";
  char inname[] = "/tmp/trendal-in-XXXXXX";
  int outfd = mkstemp(outname), errfd = mkstemp(errname);
  const int infd = input.empty() ? -1 : mkstemp(inname);
  if (infd >= 0) {
    for (size_t done = 0; done < input.size();) {
      const ssize_t n = write(infd, input.data() + done, input.size() - done);
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
    lseek(infd, 0, SEEK_SET);
  }
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const std::string self = selfpath();
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(outfd, 1);
    dup2(errfd, 2);
    if (infd >= 0) dup2(infd, 0);
    std::vector<std::string> words = programwords(self);
    words.insert(words.end(), {"--harness-child", std::to_string(fds[1]), "trendal", "--headless"});
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string buf;
  char chunk[65536];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) buf.append(chunk, static_cast<size_t>(n));
  close(fds[0]);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  runresult r;
  size_t pos = 0;
  take(buf, pos, r.status);
  take(buf, pos, r.width);
  take(buf, pos, r.height);
  take(buf, pos, r.bkcolour);
  take(buf, pos, r.npoints);
  take(buf, pos, r.tval);
  take(buf, pos, r.yval);
  take(buf, pos, r.beeps);
  take(buf, pos, r.heapused);
  take(buf, pos, r.keysleft);
  take(buf, pos, r.writecalls);
  if (pos <= buf.size()) r.pixels.assign(buf.begin() + static_cast<long>(pos), buf.end());
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) r.status = -1000 - wstatus;  // the child died
  r.out = slurp(outname);
  r.err = slurp(errname);
  close(outfd);
  close(errfd);
  unlink(outname);
  unlink(errname);
  if (infd >= 0) {
    close(infd);
    unlink(inname);
  }
  return r;
}

runresult runkeys(const std::string& adapter, const std::string& keys, const std::vector<std::string>& more) {
  std::vector<std::string> args{"--adapter", adapter, "--keys", keys};
  args.insert(args.end(), more.begin(), more.end());
  return runprogram(args);
}

void startprofile(adapterkind a) {
  detectedadapter = a;
  colordisplay = 1;
  xscale = 1.0;
  yscale = 1.0;
  initgraphics(colordisplay, xscale, yscale);
  computelayout();
}

// Processes whose parent is `parent`, as /proc lists them.
std::vector<pid_t> childrenof(pid_t parent) {
  std::vector<pid_t> kids;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(e.path() / "stat");
    std::string line;
    std::getline(in, line);
    const size_t close = line.rfind(')');  // pid (name) state ppid ...
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) kids.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return kids;
}

long differences(const runresult& a, const runresult& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return -1;
  long n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

std::vector<uint8_t> region(const runresult& a, int left, int top, int right, int bottom) {
  std::vector<uint8_t> v;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) v.push_back(a.at(x, y));
  return v;
}

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--harness-child") == 0)
    return childmain(std::atoi(argv[2]), argc - 3, argv + 3);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
