// The child-process runner, the in-process start-up, the text comparison,
// the PNG reader and the scratch folder of harness.hpp.
#include "tests/harness.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "host/cli/cli.hpp"
#include "host/printer/printer.hpp"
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

const std::string& runscratch() {
  if (runfolder.empty()) {
    std::string name = fs::absolute(testing::TempDir()).string();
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
  return runshell(environment + " " + programcommand(TRENDAL_BINARY) + " " + arguments);
}

outcome runshell(const std::string& command) {
  std::string out, err;
  const int outfd = scratchfile("shell.out", out), errfd = scratchfile("shell.err", err);
  const std::string line = command + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(line.c_str());
  outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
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
  std::string outname, errname, inname;
  const int outfd = scratchfile("run.out", outname), errfd = scratchfile("run.err", errname);
  const int infd = input.empty() ? -1 : scratchfile("run.in", inname);
  if (outfd < 0 || errfd < 0 || (!input.empty() && infd < 0)) return runresult{};
  if (infd >= 0) {
    writepath(inname, input);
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

// The locale chooses the program's edition (host/cli/language.cpp): every
// program a test starts, a child of the test binary or the real program
// through the shell, speaks Polish whatever the machine's locale, unless the
// test names --lang or sets a locale for that program alone (runtrendal).
static const char* const localevariables[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};

int main(int argc, char** argv) {
  for (const char* name : localevariables) unsetenv(name);
  if (argc >= 4 && std::strcmp(argv[1], "--harness-child") == 0)
    return childmain(std::atoi(argv[2]), argc - 3, argv + 3);
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new scratchcleanup);
  return RUN_ALL_TESTS();
}
