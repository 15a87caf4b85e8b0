// The devices behind the printer port (where the standard printer device
// leads) and the emulated 9-pin page printer.
//
// Each device is an implementation of the PC's printerdevice:
// - a byte vector (tests), with the status it reports;
// - a command (--print-command): split at blanks, started directly (no
//   shell) by the status check of every job, with the job on its standard
//   input; ready only when it started;
// - a page (--printer NAME.png or NAME.pdf): the emulated 9-pin printer,
//   each job rendered as sheets into files of their own;
// - a path (--printer): a file or device, opened for appending; a Linux
//   printer device (lp, usblp) reports its real port status. A path in /dev
//   is never created. With no path, the first of /dev/usb/lp0 and /dev/lp0
//   that exists;
// - on Windows, a printer of the spooler (--printer NAME where no file NAME
//   is there, and with no path the default printer), sent the job's bytes
//   as they stand (the RAW data type).
// The host chooses the device once, from what it was given, in this order
// of precedence (sink, command, page, spooler or path), and puts it behind
// the port. Where the system differs, posix.cpp and windows.cpp have its
// calls (the command's start and end, the wait on a full pipe, the spooler).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.hpp"

// ---------------------------------------------------------------- choosing

// False, with one line on standard error and nothing changed, for a .pdf
// page in a build without PDF pages.
bool setprinterpath(const std::string& path);
void setprintcommand(const std::string& command);  // "" returns to the path
// Bytes of every job are appended to *sink (null: back to command or path).
void setprintersink(std::vector<uint8_t>* sink, int16_t status = 0x90);

// Puts the device chosen from the settings above behind the printer port.
// hostmain does it at start, and each of the calls above does it too (for
// tests that print in-process).
void installprinter();

// ---------------------------------------------------------------- pages

// The emulated printer, fed one byte at a time. pagebegin starts a job for
// a .png or .pdf path at power-on state; each file takes the first free name
// of NAME.png, NAME-2.png, NAME-3.png, ... (see pagefile) by an exclusive
// create, so no page replaces one of this run or an earlier one: a PNG file
// per sheet, a PDF file per job with a page per sheet. pageend ejects the
// last sheet and writes what is left.
void pagebegin(const std::string& path);
void pagebyte(uint8_t byte);
void pageend();
// The name of the k-th file (1, 2, ...) written for a page path.
std::string pagefile(const std::string& path, int k);
// True when path names a page (.png or .pdf, either case); a PDF page.
bool ispagepath(const std::string& path);
bool ispdfpath(const std::string& path);
// Whether pages of the path can be made: a .pdf page loads cairo first
// (false, with the reason in why, when it cannot be loaded).
bool pagesready(const std::string& path, std::string& why);
// False for a .pdf page in a build without PDF pages (-DTRENDAL_PDF=OFF, no
// cairo, and the browser edition); true for every other path.
bool pagesupported(const std::string& path);

// clang-format off
// Geometry of the emulated page, in inches. Dots are centred on a grid whose
// origin lies at (PAGELEFT, PAGETOP) of the sheet: the first dot column of a
// line at the left margin, the top pin of the first print line. The origin
// sits on a pixel centre of the PNG, so every dot row (1/216 inch) is a pixel row.
constexpr double PAPERWIDTH  = 8.27;          // A4 portrait
constexpr double PAPERHEIGHT = 11.69;
constexpr int    PAGEDPI     = 216;           // PNG pixels per inch
constexpr double PAGELEFT    = 29.5 / 216.0;  // (8.27 - 8) / 2, on a pixel centre
constexpr double PAGETOP     = 54.5 / 216.0;  // 1/4 inch, on a pixel centre
constexpr double LINEWIDTH   = 8.0;           // the printer's line
constexpr double DOTSIZE     = 1.0 / 72.0;    // diameter of one dot
// clang-format on

// ---------------------------------------------------------------- within this folder

// The paper of a page job: the interpreter (escp.cpp) puts dots on it in
// inches from the dot grid's origin; PNG sheets (sheets.cpp) or PDF pages
// (pdf.cpp) make files of it.
struct paper {
  virtual ~paper() = default;
  virtual void open() = 0;  // the job's first sheet
  virtual void dot(double x, double y) = 0;
  virtual void flushdots() {}              // a bit image is done
  virtual void eject() = 0;                // a sheet leaves, the next comes in
  virtual void close(bool lastsheet) = 0;  // the job ends; lastsheet: the sheet in the printer leaves too
};
paper* pngpaper(const std::string& path);
paper* pdfpaper(const std::string& path);  // null in a build without PDF pages
bool loadpdf(std::string& why);            // loads cairo once; true in a build without PDF pages
// The number of the page path's file taken last in this run.
int& lastpagefile(const std::string& path);
// A page file that could not be written, said in one line.
void lostpage(const std::string& path, const std::string& file, const std::string& why);

// "trendal: WHAT: WHY" on standard error.
void complain(const std::string& what, const std::string& why);
// "not ready (busy, off line; status 10)": what a BIOS status byte other than
// READY says, bit by bit.
std::string statustext(int16_t status);

// The devices. Files, devices and commands get the bytes of each print line
// or band in one write: gathered, then written at every keyboard poll (the
// job polls after each line) and at the end of the job.
struct streamjob {
  int fd = -1;
  std::vector<uint8_t> pending;  // bytes of the running line, not yet written
  void put(uint8_t byte);
  // Writes what is gathered, all of it unless the device fails; a full pipe
  // is waited on in slices while the front end goes on, or, without wait,
  // gets no more than it takes at once.
  void flush(bool wait = true);
  void close();
};
// Lets the front end take its events while the printer holds the program;
// a closed window ends the run from here (runended).
void waitslice(int fd);
// SIGPIPE ignored from the first job that writes to what can lose its reader.
void ignorepipe();
// The spooler's printer that the path names (the default one for no path),
// or null: always on Linux, and on Windows for the path of a file there.
printerdevice* spoolerfor(const std::string& path);

struct sinkprinter : printerdevice {
  std::vector<uint8_t>* sink = nullptr;
  int16_t reported = READY;
  int16_t status() override { return reported; }
  void begin() override {}
  void put(uint8_t byte) override { sink->push_back(byte); }
  void flush() override {}
  void end() override {}
};

struct pathprinter : printerdevice {
  std::string path;  // empty: the first default device that exists
  streamjob job;
  int16_t status() override;
  void begin() override;
  void put(uint8_t byte) override { job.put(byte); }
  void flush() override { job.flush(); }
  void end() override;
};

struct commandprinter : printerdevice {
  std::vector<std::string> words;
  streamjob job;
  pid_t child = -1;    // the job's command
  int startedfd = -1;  // a command the status check started, for the job that follows
  pid_t startedchild = -1;
  int16_t status() override;
  void begin() override;
  void put(uint8_t byte) override { job.put(byte); }
  void flush() override { job.flush(); }
  void end() override;
  int start();               // the command with a pipe on its standard input, or -1 (said)
  void waitchild();          // waits for the command while the front end goes on
  std::string text() const;  // "print command WORDS" for messages
};

struct pageprinter : printerdevice {
  std::string path;
  bool open = false;
  int16_t status() override;
  void begin() override;
  void put(uint8_t byte) override { pagebyte(byte); }
  void flush() override {}
  void end() override;
};
