// Series files: reading them (for --series, --edit, --fit and the page),
// the numbers of a series as text, and writing the series back (--save,
// --edit).
//
// A series file holds one point a line: t and y as decimal numbers separated
// by blanks, a tab, a comma or a semicolon; "#" starts a comment; empty lines
// are skipped; 1 to 20 points, each value 0..10. A field may stand in double
// quotes. In a line whose t and y a semicolon or a tab separates, and inside
// quotes, a comma between two digits is a decimal comma. The file is UTF-8
// (a byte order mark is skipped) or UTF-16 with a byte order mark (either
// byte order); a line has at most 4096 bytes (as UTF-8).
//
// What spreadsheets and data frames write is read too: a first line "sep=X"
// sets the separator of every line; the first line that is neither empty nor
// a comment may be a header row, whose names t (or x) and y choose the
// columns, an unnamed first column (an index) passed over; without one a
// line holds two values, t and y.
//
// A value is converted as the point editor converts its field: the decimal
// number rounded to double, then stored as single, and refused when that
// single lies outside 0..10. A series is read whole before the series store
// is touched, so a refused file leaves the store as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/system/system.hpp"

// ---------------------------------------------------------------- series files

// Fills npoints, tval and yval (all 20 entries cleared first) from the file
// ("-" is standard input, read as one series) and returns 0; or writes
// "trendal: FILE:LINE: what is wrong" to standard error, leaves the series
// store as it was and returns 2.
int loadseriesfile(const std::string& path);

// The series store as the text of a series file, a line "t y" a point, each
// value the shortest decimal that the loader reads back to the stored single.
std::string seriesfiletext();

// The file a run keeps its series in (--save, --edit): claimed when the run
// starts, written when it ends. Its lock and its new text share one file
// beside it, .NAME.trendal (NAME the file's own name), held for the whole
// run: a run killed at any moment leaves FILE whole, the old series or the
// new one, and at most that one file beside it and FILE~, which the next
// run on FILE takes over. A symbolic link is followed: the file it leads to
// is written, made when it is not there, and the link stays. FILE gets a
// new inode at each write (another hard link of it keeps the old series).
struct seriesclaim {
  std::string path;        // as the command line gave it
  std::string target;      // the file written: path with its links followed
  std::string spare;       // the lock and new text beside target ("" once it took target's name)
  int fd = -1;             // spare, locked for the run; -1: a device or a pipe, written as it stands
  filestate start;         // target when it was claimed
  unsigned sparemode = 0;  // the permission bits of a new file
  bool changed = false;    // (after the save) another program wrote target during the run
};
// Checks that the series can be kept in path and takes its lock: false,
// with the whole reason in why, when its folder is missing, is not a
// folder or takes no new file, when path is a folder, or when another run
// holds the lock.
bool claimseriesfile(const std::string& path, seriesclaim& claim, std::string& why);
// Writes the series store as a series file (seriesfiletext): into the
// spare, flushed to the disk; the file there kept as FILE~ when
// keepprevious asks for it or another program changed it during the run
// (claim.changed then); then the spare takes FILE's name. False, with the
// reason in why, when it cannot be written; FILE is then as it was.
//
// TRENDAL_SAVE_PAUSE=MS, read once, pauses MS milliseconds before each of
// those steps, for the test that kills runs in the middle of a write.
bool saveseriesfile(seriesclaim& claim, bool keepprevious, std::string& why);
// The end of the run: the spare removed (unless it took FILE's name) and
// the lock let go.
void releaseseriesfile(seriesclaim& claim);

// ---------------------------------------------------------------- text input

// clang-format off
constexpr int16_t MAXPOINTS = 20;     // points of a series
constexpr size_t MAXLINE   = 4096;   // bytes of a line; longer lines are refused, not read on
constexpr size_t BLOCKSIZE = 65536;  // bytes read and written at once
// clang-format on

// The bytes of one input, read in large blocks and decoded on the way, so
// that a batch of thousands of files costs little more than their fits. A
// UTF-16 input (it begins with its byte order mark) comes out as UTF-8; a
// UTF-8 byte order mark is skipped; a raw input (a list of names) is given
// as it stands. Lines are counted here, across the series of standard input.
//
// Before a read that would wait (a pipe or a terminal with nothing in it
// yet; never a regular file) beforewait is called, so that what the input
// has given so far is answered before more is waited for.
struct textinput {
  int fd = -1;
  unsigned char block[BLOCKSIZE];
  size_t at = 0, end = 0;
  bool eof = false;
  int error = 0;          // errno of a read that failed
  bool raw = false;       // no byte order mark is looked for, no UTF-16 decoded
  int utf16 = 0;          // 0 UTF-8, 1 little-endian, 2 big-endian
  unsigned char utf8[4];  // a decoded character still to give
  int utf8at = 0, utf8end = 0;
  int back = -1;  // a byte given back (after a CR)
  int unit = -1;  // a UTF-16 unit given back (after a lone high surrogate)
  bool mightwait = false;
  void (*beforewait)(void*) = nullptr;
  void* waiter = nullptr;  // beforewait's argument
  long line = 0;           // lines read so far
  bool passing = false;    // a series was refused: its lines up to the next blank line are passed over
  bool cut = false;        // the last line was cut at MAXLINE, its rest not read yet
  std::string text;        // the line being read, kept to spare an allocation a line
};
// The input of a path ("-" is standard input); false with the reason.
bool openinput(textinput& in, const std::string& path, std::string& why);
void closeinput(textinput& in);
// Reads one line without its end (LF, CR LF or CR); false at the end of the
// input. A line longer than MAXLINE is cut there and marked, the rest left
// (skiprest reads it).
bool readline(textinput& in, std::string& text, bool& toolong);
void skiprest(textinput& in);
// One name of a list (--files-from): up to the next line feed, or with nul
// the next NUL byte; empty names are passed over. False at the end, or with
// why set where the list is refused: a NUL byte in a list of lines, a name
// longer than a path may be (MAXLINE bytes).
bool readname(textinput& in, bool nul, std::string& name, std::string& why);

// ---------------------------------------------------------------- series

struct seriesread {
  int16_t count = 0;
  float t[MAXPOINTS] = {}, y[MAXPOINTS] = {};
  long line = 0;  // the line a refusal names (0: none)
  std::string refusal;
};
// What the lines of a series read so far say about the next: the separator
// of a "sep=X" line, the header row and the columns it chose.
struct seriesshape {
  int16_t lines = 0;                   // lines read that were neither empty nor comments
  bool header = false;                 // a header row was read
  char separator = 0;                  // that of "sep=X" or of the header row choosing columns; 0: each line's own
  int16_t tcolumn = -1, ycolumn = -1;  // the columns of t and y (from 0); -1: a line holds t and y alone
};
enum class readresult { points, refused, nothing, end };
// The refusal of a line with a NUL byte, wherever it stands.
inline constexpr char NULREFUSAL[] = "a NUL byte: a series file is text, UTF-8 or UTF-16 with a byte order mark";
// One series: the whole input, or with blankends the lines up to the next
// blank line (blank lines before them are skipped). A refused series of
// standard input is refused at its line; the next call passes over the
// rest of it, up to the next blank line, and reads on. A read error ends
// the input.
readresult readseries(textinput& in, bool blankends, seriesread& s);
// What refuses one line of a series, or "" when it is a point (added to s)
// or nothing; shape carries what earlier lines said.
std::string readseriesline(seriesread& s, std::string& text, seriesshape& shape);
// The series into the store.
void putstore(const seriesread& s);
// "trendal: NAME[:LINE]: WHY" on standard error; the name for messages.
void sayrefusal(const std::string& path, long line, const std::string& why);
std::string shownname(const std::string& path);

// ---------------------------------------------------------------- numbers as text

// The shortest decimal that reads back to the same single or double,
// appended; false (nothing appended) for a value with no decimal (an
// infinity after an overflow).
bool appendshortest(std::string& out, float x);
bool appendshortest(std::string& out, double x);
// A stored single as the shortest decimal that the loader's own conversion
// reads back to it.
std::string storedtext(float x);
// The same written at p, which has room for NUMBERROOM bytes, for JSON
// and CSV; the end of what was written. JSON has no infinity: such a value
// is written null. CSV has inf and -inf, which spreadsheets and Python's
// float() read. And a count (a series number, exchanges).
constexpr size_t NUMBERROOM = 32;
char* jsonnumber(char* p, float x);
char* jsonnumber(char* p, double x);
char* csvnumber(char* p, float x);
char* csvnumber(char* p, double x);
char* writecount(char* p, long k);
// Text for JSON and CSV, which want UTF-8: each byte that is not part of a
// well-formed UTF-8 character written \xHH (as messages show it), the rest
// kept. As a JSON string, appended: quotes, backslashes and control
// characters escaped, and every character past ASCII as \uXXXX (as the JSON
// library writes them). As a CSV field: quoted (quotes doubled) when it
// holds a separator, a quote or a line end.
void jsonstring(std::string& out, const std::string& text);
std::string jsonstring(const std::string& text);
std::string csvfield(const std::string& text);
