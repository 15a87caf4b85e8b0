// What every test of the program shares: the whole program run headless in
// a child process, as the command line would, bringing back what it left
// (the screen, the series store, the beep count, the far heap, what it
// printed); the PC set up in-process as the program's start-up leaves it;
// texts found on a screen; PNG files read back; and the run's scratch
// folder, where every file a test writes goes.
//
// Scratch files: each run of the test binary makes one folder with mkdtemp
// in the temporary folder ($TEST_TMPDIR, else $TMPDIR, else /tmp), each
// test writes in a sub-folder of it named after the test, every write is
// checked (a failed one fails the test, naming the path and the reason),
// and the folder goes when the run ends.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/texts.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"

struct runresult {
  int status = -1;
  std::string out, err;  // standard output and error
  int16_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
  int16_t bkcolour = 0;
  int16_t npoints = 0;
  float tval[20] = {}, yval[20] = {};
  int64_t beeps = 0;
  int64_t heapused = 0;     // far-heap bytes the popups held when the run ended
  bool keysleft = false;    // keys of the script that were never read
  int64_t writecalls = -1;  // write system calls of the whole run (/proc/self/io), -1 unknown

  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// args follow the program name; "--headless" is added in front. A non-empty
// input is the run's standard input (else it has the test's).
runresult runprogram(const std::vector<std::string>& args, const std::string& input = "");
// The same with an adapter and a key script.
runresult runkeys(const std::string& adapter, const std::string& keys, const std::vector<std::string>& more = {});

// In-process: the adapter a, its display profile and the layout, as the
// program's start-up leaves them, with no key waiting, no front end and
// the printer device at its default (no sink, no command, no path).
void startprofile(adapterkind a);

// Pixels that differ between two screens of the same size (-1 if the sizes differ).
long differences(const runresult& a, const runresult& b);
// Pixels of screen a inside the rectangle, row by row.
std::vector<uint8_t> region(const runresult& a, int left, int top, int right, int bottom);

// ---------------------------------------------------------------- texts

// A text as the program draws it: with drawlabel's two copies (in colour
// the top copy one pixel right and up), or plain in one colour.
enum class textmode { label, plain };
struct textitem {
  std::string text;
  int x, y;
  int16_t hjust, vjust;
  int16_t base, top;  // plain text uses base only
  textmode mode;
  int ground = -1;  // what the text stands on; -1: the screen's ground
  int16_t font = DEFAULT_FONT, size = 1;
  int16_t umx = 0, udx = 0, umy = 0, udy = 0;  // setusercharsize when umx != 0
  bool menubar = false;                        // placed from the real height: checked on every row
};
// Each text drawn in-process at its anchor on a screen of the adapter filled
// with its ground: every pixel of its ink's bounding box, and in the 8 x 8
// font of its character cells, must be the same on screen s. Only rows above
// rowlimit are compared (the EGA screen shows its first 350 lines of the
// layout) unless the item is in the menu bar.
void expecttexts(const runresult& s, adapterkind kind, int ground, const std::vector<textitem>& items,
                 int rowlimit = 32767);

// ---------------------------------------------------------------- editions

// The editions a scenario runs in: the options that choose each (none for
// the Polish one, which the program speaks with the locale the harness
// leaves: none) and the table of its words and keys.
struct edition {
  const char* name;
  std::vector<std::string> options;
  const texttable* table;
};
const std::vector<edition>& editions();
// The options followed by more.
std::vector<std::string> withoptions(const edition& e, const std::vector<std::string>& more);

// ---------------------------------------------------------------- key scripts

// The key script that types a series into the count and cell editors of the
// open series menu ("l", the count, Tab, each value and Tab) and leaves the
// cell editor with Esc; every value takes at most three characters.
std::string typedseries(const std::vector<float>& t, const std::vector<float>& y);

// ---------------------------------------------------------------- programs

// The words that start `program`, a program of this build: in a cross
// build's tests the emulator's come first (TRENDAL_EMULATOR), as ctest puts
// them before the test binary itself.
std::vector<std::string> programwords(const std::string& program);
// The same as one shell command, each word quoted.
std::string programcommand(const std::string& program);
// True when the tests run under an emulator; under qemu-user in particular.
bool emulated();
bool underqemu();
// Leaves out one row of a table test, saying why in the test's output as a
// skipped test does (for what the emulator cannot do).
void skiprow(const std::string& row, const std::string& why);

// Processes whose parent is `parent`, as /proc lists them.
std::vector<pid_t> childrenof(pid_t parent);
// Starts args (args[0] a program's path) in the folder dir with the
// environment entries env added, its standard output and error in
// dir/TAG.out and dir/TAG.err; and the exit status of such a child (128 +
// the signal that ended it), or -1 when it has not ended within the
// seconds (it is then killed).
pid_t spawn(const std::vector<std::string>& args, const std::string& dir, const std::vector<std::string>& env,
            const std::string& tag);
int finish(pid_t pid, int seconds);
// The exit status of a child of spawn, waited for without polling.
int waitchild(pid_t pid);
// Ends a process at once, as SIGKILL does; a child of spawn ended so has
// the status KILLED (on Windows TerminateProcess gives it that status).
void killprocess(pid_t pid);
inline constexpr int KILLED = 128 + 9;
// A print command that takes a job and does not end until it is let go:
// "sleep 30", which reads nothing and is killed. Windows has no sleep:
// there it is this test binary, which makes the file release.held, reads
// what it is sent and ends once the file release is there (or after a
// minute).
std::string holdingcommand(const std::string& release);

// The real program (the build's trendal) run through the shell with the
// given arguments and redirections, and what it left; paths in them hold no
// quotes. environment ("NAME=value ...") is set for the program alone.
struct outcome {
  int status;
  std::string out, err;
};
outcome runtrendal(const std::string& arguments, const std::string& environment = "");
// Any command line through the shell, its output caught the same way.
outcome runshell(const std::string& command);

// ---------------------------------------------------------------- files

// The whole file's bytes (empty if it cannot be read).
std::string slurp(const std::string& path);
bool fileexists(const std::string& path);
// The running test's own folder in the run's scratch folder, made when first
// asked for; a path in it; a fresh empty sub-folder of it.
std::string scratchdir();
std::string scratch(const std::string& name);
std::string scratchfolder(const std::string& name);
// Writes content to the path (checked: a failed write fails the test with
// the path and the reason), and the same for a file of the test's folder,
// whose path it returns.
void writepath(const std::string& path, const std::string& content);
std::string writefile(const std::string& name, const std::string& content);

// A PNG file read back: its header, palette and pHYs chunk, and one sample
// a pixel: the palette index of an indexed picture, else the grey level (of
// a colour picture as libpng weighs it, so that a grey pixel keeps its
// level; 16 bits cut to 8, alpha left out). A file that is not a whole PNG,
// or is interlaced, reads as a picture of width 0.
struct pngpicture {
  int width = 0, height = 0;
  int colourtype = -1, bitdepth = 0;  // as the header says
  std::vector<uint32_t> palette;      // 0xRRGGBB of each entry
  bool phys = false;                  // a pHYs chunk, and what it says
  uint32_t perx = 0, pery = 0;
  int unit = -1;
  std::vector<uint8_t> samples;  // row by row
  // The sample at (x, y); 255 (white paper) outside the picture.
  int at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 255 : samples[static_cast<size_t>(y) * width + x];
  }
  // What the pixel shows: its palette entry, or its grey as 0xRRGGBB.
  uint32_t rgb(int x, int y) const;
};
pngpicture readpng(const std::string& path);
