// The child-process runner, the in-process start-up, the text comparison,
// the PNG reader and the scratch folder of harness.hpp.
//
// On Windows (the MinGW build, run under wine) the children are started by
// CreateProcess, with the child's results in a file of the scratch folder
// in place of a pipe, and shell commands go through cmd.exe with double
// quotes for the single quotes the tests write. Windows programs start each
// other directly, under wine too: no emulator goes in front of them.
#include "tests/harness.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
// (after windows.h, which it needs)
#include <tlhelp32.h>
#define O_CLOEXEC O_NOINHERIT
#else
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "host/cli/cli.hpp"
#include "host/printer/printer.hpp"
#include "host/system/system.hpp"
#include "pc/adapter.hpp"
#include "pc/machine.hpp"

namespace fs = std::filesystem;

// ---------------------------------------------------------------- files

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool fileexists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

namespace {

// The run's folder, made at the first scratch file of the run, absolute so
// that a test may change its current folder.
std::string runfolder;

#ifdef _WIN32
// A new folder of a name no other folder has (mkdtemp's XXXXXX from the
// process and a counter); null with errno when it cannot be made.
char* mkdtemp(char* name) {
  const size_t x = std::string(name).rfind("XXXXXX");
  for (unsigned k = 0; k < 1000; k++) {
    std::snprintf(name + x, 7, "%06lu", (GetCurrentProcessId() * 1000 + k) % 1000000);
    if (_mkdir(name) == 0) return name;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}
// MinGW's mkstemp keeps the file to itself (no other open, not even the
// child's): the name it made is opened again as any file is.
int mkostemp(char* name, int) {
  const int fd = mkstemp(name);
  if (fd < 0) return fd;
  close(fd);
  return _open(name, _O_RDWR | _O_BINARY | _O_NOINHERIT);
}
int mkdir(const char* path, int) { return _mkdir(path); }
#endif

const std::string& runscratch() {
  if (runfolder.empty()) {
    std::string name = fs::absolute(testing::TempDir()).generic_string();
    if (name.back() != '/') name += '/';
    name += "trendal-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) {
      ADD_FAILURE() << "cannot make the scratch folder " << name << ": " << std::strerror(errno);
      return runfolder;
    }
    runfolder = name;
  }
  return runfolder;
}

// Removes the run's folder once every test has run: only the run itself
// reaches an environment's TearDown, never a forked child that calls exit().
struct scratchcleanup : testing::Environment {
  void TearDown() override {
    if (runfolder.empty()) return;
    std::error_code failed;
    fs::remove_all(runfolder, failed);
    if (failed)
      std::fprintf(stderr, "cannot remove the scratch folder %s: %s\n", runfolder.c_str(), failed.message().c_str());
    runfolder.clear();
  }
};

void makefolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    ADD_FAILURE() << "cannot make the folder " << path << ": " << std::strerror(errno);
}

}  // namespace

// A sub-folder a test: ctest runs each test as a process of its own, but a
// run of the binary alone runs them all in one.
std::string scratchdir() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
  std::replace(name.begin(), name.end(), '/', '_');
  const std::string dir = runscratch() + "/" + name;
  makefolder(dir);
  return dir;
}

std::string scratch(const std::string& name) { return scratchdir() + "/" + name; }

std::string scratchfolder(const std::string& name) {
  const std::string dir = scratch(name);
  std::error_code failed;
  fs::remove_all(dir, failed);
  if (failed) ADD_FAILURE() << "cannot empty the folder " << dir << ": " << failed.message();
  makefolder(dir);
  return dir;
}

void writepath(const std::string& path, const std::string& content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ADD_FAILURE() << "cannot write " << path << ": " << std::strerror(errno);
    return;
  }
  for (size_t done = 0; done < content.size();) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ADD_FAILURE() << "cannot write " << path << ": " << std::strerror(n < 0 ? errno : ENOSPC);
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (close(fd) != 0) ADD_FAILURE() << "cannot write " << path << ": " << std::strerror(errno);
}

std::string writefile(const std::string& name, const std::string& content) {
  const std::string path = scratch(name);
  writepath(path, content);
  return path;
}

// A fresh file of the test's folder, open for reading and writing (-1, the
// test failed, when it cannot be made).
static int scratchfile(const std::string& stem, std::string& path) {
  path = scratch(stem + "-XXXXXX");
  const int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) ADD_FAILURE() << "cannot make " << path << ": " << std::strerror(errno);
  return fd;
}

// ---------------------------------------------------------------- programs

outcome runtrendal(const std::string& arguments, const std::string& environment) {
#ifdef _WIN32
  // cmd.exe takes no NAME=value in front of a command: the names are set in
  // this process for the command's time, and then put back.
  std::vector<std::pair<std::string, std::string>> before;
  std::istringstream entries(environment);
  for (std::string entry; entries >> entry;) {
    const std::string name = entry.substr(0, entry.find('='));
    const char* value = std::getenv(name.c_str());
    before.emplace_back(name, value != nullptr ? value : "");
    _putenv_s(name.c_str(), entry.substr(name.size() + 1).c_str());
  }
  const outcome o = runshell(programcommand(TRENDAL_BINARY) + " " + arguments);
  for (const auto& [name, value] : before) _putenv_s(name.c_str(), value.c_str());
  return o;
#else
  return runshell(environment + " " + programcommand(TRENDAL_BINARY) + " " + arguments);
#endif
}

outcome runshell(const std::string& command) {
  std::string out, err;
  int outfd = scratchfile("shell.out", out), errfd = scratchfile("shell.err", err);
  std::string line = command + " >'" + out + "' 2>'" + err + "'";
#ifdef _WIN32
  // cmd.exe opens its redirections for itself alone: the files are let go.
  for (int* fd : {&outfd, &errfd})
    if (*fd >= 0) close(*fd), *fd = -1;
  // cmd.exe quotes with double quotes, and takes the outer pair off a
  // command line that starts with one.
  std::replace(line.begin(), line.end(), '\'', '"');
  line = "\"" + line + "\"";
  // (-1 is cmd.exe not started, which wine on a busy machine now and then
  // does: said, and tried again, twice)
  int raw = -1;
  for (int attempt = 0; attempt < 3 && raw == -1; ++attempt) {
    if (attempt > 0) Sleep(500);
    raw = std::system(line.c_str());
    if (raw == -1) std::fprintf(stderr, "cmd.exe did not start (%s)\n", std::strerror(errno));
  }
  outcome o{raw, slurp(out), slurp(err)};
#else
  const int raw = std::system(line.c_str());
  outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
#endif
  for (const int fd : {outfd, errfd})
    if (fd >= 0) close(fd);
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
#ifdef _WIN32
  IO_COUNTERS io{};
  return GetProcessIoCounters(GetCurrentProcess(), &io) ? static_cast<int64_t>(io.WriteOperationCount) : -1;
#else
  std::ifstream io("/proc/self/io");
  for (std::string word; io >> word;) {
    int64_t n = -1;
    io >> n;
    if (word == "syscw:") return n;
  }
  return -1;
#endif
}

// The child: a fresh process image of the test binary, so every run starts
// from the program's state at load, whatever earlier tests did in-process.
// result: the pipe's descriptor (on Windows the file) the results go to.
static int childmain(const char* result, int argc, char** argv) {
#ifdef _WIN32
  const int fd = _open(result, _O_WRONLY | _O_BINARY | _O_TRUNC);
#else
  const int fd = std::atoi(result);
#endif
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
#ifdef _WIN32
  const std::string emulator;
#else
  const std::string emulator = TRENDAL_EMULATOR;
#endif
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

#ifdef _WIN32
// Under wine, its ntdll has wine_get_version.
bool emulated() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
#else
bool emulated() { return std::string(TRENDAL_EMULATOR) != ""; }
#endif

bool underqemu() {
  const std::string first = programwords("").front();
  return first.substr(first.rfind('/') + 1).rfind("qemu-", 0) == 0;
}

void skiprow(const std::string& row, const std::string& why) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::printf("[ SKIPPED ROW ] %s.%s, \"%s\": %s\n", test->test_suite_name(), test->name(), row.c_str(), why.c_str());
  std::fflush(stdout);
}

#ifdef _WIN32
// An inheritable copy of the file descriptor's handle, for a child's standard stream.
static HANDLE inheritable(int fd) {
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(_get_osfhandle(fd)), GetCurrentProcess(), &copy, 0,
                  TRUE, DUPLICATE_SAME_ACCESS);
  return copy;
}

// A child with its standard streams in the files (their handles closed here
// once it has them), in dir or this process's own folder, with env or this
// process's own environment. Wine on a busy machine now and then fails to
// start a process: a start that fails is said and tried again, twice.
static bool startchild(const std::vector<std::string>& words, int outfd, int errfd, int infd, const std::wstring* dir,
                       std::wstring* env, PROCESS_INFORMATION& pi) {
  std::wstring line = commandline(words);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = inheritable(outfd);
  si.hStdError = inheritable(errfd);
  si.hStdInput = inheritable(infd >= 0 ? infd : 0);
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    if (attempt > 0) Sleep(500);
    started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, env != nullptr ? CREATE_UNICODE_ENVIRONMENT : 0,
                       env != nullptr ? env->data() : nullptr, dir != nullptr ? dir->c_str() : nullptr, &si, &pi);
    if (!started) std::fprintf(stderr, "the child did not start (%s)\n", errortext(GetLastError()).c_str());
  }
  for (HANDLE h : {si.hStdOutput, si.hStdError, si.hStdInput})
    if (h != nullptr) CloseHandle(h);
  return started;
}

// The child, started from this test binary with its standard streams in the
// files; its exit code, or -1 when it could not start.
static int runchild(const std::vector<std::string>& words, int outfd, int errfd, int infd) {
  PROCESS_INFORMATION pi{};
  if (!startchild(words, outfd, errfd, infd, nullptr, nullptr, pi)) return -1;
  // A child that has not ended in two minutes will not: it is ended, and
  // its run fails (a headless run ends when its keys are used up).
  DWORD code = 0;
  if (WaitForSingleObject(pi.hProcess, 120000) == WAIT_TIMEOUT) {
    std::fprintf(stderr, "the child did not end in 120 s: ended\n");
    TerminateProcess(pi.hProcess, 999);
    WaitForSingleObject(pi.hProcess, INFINITE);
  }
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return static_cast<int>(code);
}

static std::string selfpath() {
  wchar_t path[32768];
  const DWORD n = GetModuleFileNameW(nullptr, path, 32768);
  return utf8(std::wstring(path, n));
}
#else
// This test binary, to start again as a child: /proc/self/exe, or under an
// emulator the path it shows there (the emulator's own file is the real one).
static std::string selfpath() {
  if (!emulated()) return "/proc/self/exe";
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) std::abort();
  return std::string(path, static_cast<size_t>(n));
}
#endif

runresult runprogram(const std::vector<std::string>& args, const std::string& input) {
  std::string outname, errname, inname;
  const int outfd = scratchfile("run.out", outname), errfd = scratchfile("run.err", errname);
  const int infd = input.empty() ? -1 : scratchfile("run.in", inname);
  if (outfd < 0 || errfd < 0 || (!input.empty() && infd < 0)) return runresult{};
  if (infd >= 0) {
    writepath(inname, input);
    lseek(infd, 0, SEEK_SET);
  }
  const std::string self = selfpath();
  std::fflush(stdout);
  std::fflush(stderr);
#ifdef _WIN32
  // The child's results come back in a file of the scratch folder.
  std::string resultname;
  const int resultfd = scratchfile("run.result", resultname);
  std::vector<std::string> words = programwords(self);
  words.insert(words.end(), {"--harness-child", resultname, "trendal", "--headless"});
  words.insert(words.end(), args.begin(), args.end());
  const int code = runchild(words, outfd, errfd, infd);
  const std::string buf = slurp(resultname);
  if (resultfd >= 0) close(resultfd);
  unlink(resultname.c_str());
#else
  int fds[2];
  if (pipe(fds) != 0) std::abort();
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
#endif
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
#ifdef _WIN32
  if (code != 0) r.status = -1000 - code;  // the child died
#else
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) r.status = -1000 - wstatus;  // the child died
#endif
  r.out = slurp(outname);
  r.err = slurp(errname);
  close(outfd);
  close(errfd);
  unlink(outname.c_str());
  unlink(errname.c_str());
  if (infd >= 0) {
    close(infd);
    unlink(inname.c_str());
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
  clearkeys();
  setfrontend(nullptr);
  setprintersink(nullptr);
  setprintcommand("");
  setprinterpath("");
}

// Processes whose parent is `parent`, as /proc lists them (on Windows, as a
// snapshot of the system's processes does).
std::vector<pid_t> childrenof(pid_t parent) {
  std::vector<pid_t> kids;
#ifdef _WIN32
  HANDLE all = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (bool more = Process32FirstW(all, &e); more; more = Process32NextW(all, &e))
    if (static_cast<pid_t>(e.th32ParentProcessID) == parent) kids.push_back(static_cast<pid_t>(e.th32ProcessID));
  CloseHandle(all);
#else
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
#endif
  return kids;
}

#ifdef _WIN32
namespace {

// The children of spawn, by process id: their handles, for their status.
std::map<pid_t, HANDLE> spawned;

// This process's environment with the entries env in place of their names'.
std::wstring environmentwith(const std::vector<std::string>& env) {
  std::map<std::wstring, std::wstring> all;  // by name, as Windows sorts it
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* e = block; *e != L'\0'; e += std::wcslen(e) + 1) {
    const std::wstring entry(e);
    all[entry.substr(0, entry.find(L'=', 1))] = entry;
  }
  FreeEnvironmentStringsW(block);
  for (const std::string& e : env) {
    const std::wstring entry = wide(e);
    all[entry.substr(0, entry.find(L'='))] = entry;
  }
  std::wstring joined;
  for (const auto& [name, entry] : all) joined += entry + L'\0';
  return joined + L'\0';
}

}  // namespace

pid_t spawn(const std::vector<std::string>& args, const std::string& dir, const std::vector<std::string>& env,
            const std::string& tag) {
  // TAG.out and TAG.err in dir, as the child's own folder (TAG may be a whole path).
  auto logfile = [&](const char* suffix) {
    const std::wstring path = (fs::path(wide(dir)) / wide(tag + suffix)).wstring();
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, 0644);
  };
  const int outfd = logfile(".out"), errfd = logfile(".err");
  std::wstring environment = environmentwith(env);
  const std::wstring folder = wide(dir);
  PROCESS_INFORMATION pi{};
  const bool started = outfd >= 0 && errfd >= 0 && startchild(args, outfd, errfd, -1, &folder, &environment, pi);
  for (const int fd : {outfd, errfd})
    if (fd >= 0) close(fd);
  if (!started) return -1;
  CloseHandle(pi.hThread);
  const pid_t pid = static_cast<pid_t>(pi.dwProcessId);
  spawned[pid] = pi.hProcess;
  return pid;
}

// The child's status once it has ended within the milliseconds; -1 (and
// still waited for) when it has not.
static int waitspawned(pid_t pid, DWORD ms) {
  const auto child = spawned.find(pid);
  if (child == spawned.end()) return -1;
  if (WaitForSingleObject(child->second, ms) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(child->second, &code);
  CloseHandle(child->second);
  spawned.erase(child);
  return static_cast<int>(code);
}

int finish(pid_t pid, int seconds) {
  const int status = waitspawned(pid, static_cast<DWORD>(seconds) * 1000);
  if (status >= 0 || spawned.count(pid) == 0) return status;
  killprocess(pid);
  waitspawned(pid, INFINITE);
  return -1;
}

int waitchild(pid_t pid) { return waitspawned(pid, INFINITE); }

void killprocess(pid_t pid) {
  const auto child = spawned.find(pid);
  HANDLE h = child != spawned.end() ? child->second : OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return;
  TerminateProcess(h, KILLED);
  if (child == spawned.end()) CloseHandle(h);
}

std::string holdingcommand(const std::string& release) { return selfpath() + " --harness-hold " + release; }
#else
pid_t spawn(const std::vector<std::string>& args, const std::string& dir, const std::vector<std::string>& env,
            const std::string& tag) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int out = open((tag + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((tag + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(125);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int finish(pid_t pid, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    int ws = 0;
    if (waitpid(pid, &ws, WNOHANG) == pid) return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

int waitchild(pid_t pid) {
  int ws = 0;
  if (waitpid(pid, &ws, 0) != pid) return -1;
  return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
}

void killprocess(pid_t pid) { kill(pid, SIGKILL); }

std::string holdingcommand(const std::string&) { return "sleep 30"; }
#endif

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

// ---------------------------------------------------------------- texts

// The text (or in its place full blocks of its length) drawn alone on the
// ground g, as drawlabel draws it: the base copy, and in colour the top copy
// one pixel right and up.
static void drawalone(adapterkind kind, const textitem& t, int g, bool blocks) {
  startprofile(kind);
  std::fill(screen.pixels.begin(), screen.pixels.end(), static_cast<uint8_t>(g));
  settextstyle(t.font, HORIZ_DIR, t.size);
  if (t.umx != 0) setusercharsize(t.umx, t.udx, t.umy, t.udy);
  settextjustify(t.hjust, t.vjust);
  const std::string text = blocks ? std::string(t.text.size(), '\xDB') : t.text;
  const int16_t ink = static_cast<int16_t>((g + 1) % 16);
  setcolor(blocks ? ink : t.base);
  outtextxy(static_cast<int16_t>(t.x), static_cast<int16_t>(t.y), text.c_str());
  if (t.mode == textmode::label && kind != adapterkind::herc) {
    setcolor(blocks ? ink : t.top);
    outtextxy(static_cast<int16_t>(t.x + 1), static_cast<int16_t>(t.y - 1), text.c_str());
  }
}

// Widens (left, top)-(right, bottom) to the pixels of the screen that are not
// the ground g, on rows above `rows`.
static void inkbox(int g, int rows, int& left, int& top, int& right, int& bottom) {
  for (int y = 0; y < std::min<int>(rows, screen.height); ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.pixels[static_cast<size_t>(y) * screen.width + x] != g) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
}

// Compared over the ink's bounding box and, in the 8 x 8 font, the whole
// cells of the text, where another character could put ink the expected one
// leaves blank (a comma's tail below a full stop).
void expecttexts(const runresult& s, adapterkind kind, int ground, const std::vector<textitem>& items, int rowlimit) {
  ASSERT_EQ(s.status, 0) << s.err;
  for (const textitem& t : items) {
    SCOPED_TRACE("\"" + t.text + "\" at " + std::to_string(t.x) + "," + std::to_string(t.y));
    const int g = t.ground < 0 ? ground : t.ground;
    const int rows = t.menubar ? s.height : std::min<int>(s.height, rowlimit);
    int left = s.width, top = s.height, right = -1, bottom = -1;
    if (t.font == DEFAULT_FONT) {
      drawalone(kind, t, g, true);
      inkbox(g, rows, left, top, right, bottom);
    }
    drawalone(kind, t, g, false);
    ASSERT_EQ(screen.width, s.width);
    ASSERT_EQ(screen.height, s.height);
    const std::vector<uint8_t>& want = screen.pixels;
    inkbox(g, rows, left, top, right, bottom);
    if (right < 0) continue;  // wholly below the visible rows (EGA)
    long wrong = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) wrong += s.at(x, y) != want[static_cast<size_t>(y) * s.width + x];
    EXPECT_EQ(wrong, 0) << "in (" << left << "," << top << ")-(" << right << "," << bottom << ")";
  }
}

// ---------------------------------------------------------------- editions

const std::vector<edition>& editions() {
  static const std::vector<edition> all = {{"Polish", {}, &polishtexts}, {"English", {"--lang", "en"}, &englishtexts}};
  return all;
}

std::vector<std::string> withoptions(const edition& e, const std::vector<std::string>& more) {
  std::vector<std::string> all = e.options;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// ---------------------------------------------------------------- key scripts

std::string typedseries(const std::vector<float>& t, const std::vector<float>& y) {
  std::string keys = "l";
  for (char c : std::to_string(t.size())) keys += std::string(" ") + c;
  keys += " Tab";
  for (size_t k = 0; k < t.size(); k++)
    for (float v : {t[k], y[k]}) {
      char text[16];
      std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
      EXPECT_LE(std::string(text).size(), 3u) << text;
      for (const char* c = text; *c; c++) keys += std::string(" ") + *c;
      keys += " Tab";
    }
  return keys + " Esc";
}

// ---------------------------------------------------------------- PNG files

uint32_t pngpicture::rgb(int x, int y) const {
  const int v = at(x, y);
  if (colourtype != PNG_COLOR_TYPE_PALETTE) return static_cast<uint32_t>(v) * 0x010101u;
  return static_cast<size_t>(v) < palette.size() ? palette[static_cast<size_t>(v)] : 0xFFFFFFFFu;
}

// libpng reports a fault by a long jump back into this routine: what it
// fills lives on the heap, behind a pointer set before the jump can come.
pngpicture readpng(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return pngpicture{};
  const std::unique_ptr<pngpicture> pic(new pngpicture);
  const std::unique_ptr<std::vector<png_bytep>> rows(new std::vector<png_bytep>);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return pngpicture{};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  pic->width = static_cast<int>(png_get_image_width(png, info));
  pic->height = static_cast<int>(png_get_image_height(png, info));
  pic->colourtype = png_get_color_type(png, info);
  pic->bitdepth = png_get_bit_depth(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries) != 0)
    for (int i = 0; i < entries; ++i)
      pic->palette.push_back(uint32_t{palette[i].red} << 16 | uint32_t{palette[i].green} << 8 | palette[i].blue);
  png_uint_32 perx = 0, pery = 0;
  int unit = -1;
  if (png_get_pHYs(png, info, &perx, &pery, &unit) != 0) {
    pic->phys = true;
    pic->perx = perx;
    pic->pery = pery;
    pic->unit = unit;
  }
  const bool readable = png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
  if (readable) {
    png_set_packing(png);  // 1, 2 or 4 bits a pixel: a byte each
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    if ((pic->colourtype & PNG_COLOR_MASK_COLOR) != 0 && pic->colourtype != PNG_COLOR_TYPE_PALETTE)
      png_set_rgb_to_gray_fixed(png, 1, -1, -1);  // libpng's weights: a grey pixel keeps its level
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(pic->width)) png_error(png, "not one byte a pixel");
    pic->samples.resize(static_cast<size_t>(pic->width) * static_cast<size_t>(pic->height));
    for (int y = 0; y < pic->height; ++y) rows->push_back(pic->samples.data() + static_cast<size_t>(y) * pic->width);
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return readable ? *pic : pngpicture{};
}

// Standard input into the file, byte for byte: a print command that keeps
// what it was sent, where no cat is (Windows: scripts/windows.sh).
static int copymain(const char* path) {
  FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return 1;
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;)
    if (std::fwrite(chunk, 1, n, out) != n) return 1;
  return std::fclose(out) == 0 && !std::ferror(stdin) ? 0 : 1;
}

// The locale chooses the program's edition (host/cli/language.cpp): every
// program a test starts, a child of the test binary or the real program
// through the shell, speaks Polish whatever the machine's locale, unless the
// test names --lang or sets a locale for that program alone (runtrendal).
static const char* const localevariables[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};

#ifdef _WIN32
// The print command of holdingcommand: standard input read and dropped
// (so that the program's blocking pipe never fills) until the file release
// is there, or a minute has gone; release.held says it has started.
static int holdmain(const char* release) {
  writepath(std::string(release) + ".held", "");
  std::thread([] {
    char chunk[65536];
    while (std::fread(chunk, 1, sizeof chunk, stdin) > 0) {
    }
  }).detach();
  for (int i = 0; i < 3000 && !fileexists(release); ++i) Sleep(20);
  std::fflush(stdout);
  _exit(0);
}
// (MinGW's C library has no unsetenv; an empty value removes the name.)
static void unsetenv(const char* name) { _putenv_s(name, ""); }
#endif

int main(int argc, char** argv) {
  for (const char* name : localevariables) unsetenv(name);
  if (argc >= 4 && std::strcmp(argv[1], "--harness-child") == 0) return childmain(argv[2], argc - 3, argv + 3);
  if (argc == 3 && std::strcmp(argv[1], "--harness-copy") == 0) return copymain(argv[2]);
#ifdef _WIN32
  if (argc == 3 && std::strcmp(argv[1], "--harness-hold") == 0) return holdmain(argv[2]);
#endif
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new scratchcleanup);
  return RUN_ALL_TESTS();
}
