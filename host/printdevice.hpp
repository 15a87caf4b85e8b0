// The device behind the printer port: where the standard printer device leads.
//
// One of, in this order of precedence:
// - a byte vector (tests), with the status it reports;
// - a command (--print-command): split at blanks, started directly (no
//   shell) by the status check of every job, with the job on its standard
//   input; ready only when it started;
// - a path (--printer): a file or device, opened for appending; a Linux
//   printer device (lp, usblp) reports its real port status. A path ending in
//   .png or .pdf is the emulated 9-pin printer of printpage.cpp instead.
//   A path in /dev is never created.
// With none set, the first of /dev/usb/lp0 and /dev/lp0 that exists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.hpp"

// False, with one line on standard error and nothing changed, for a .pdf
// page in a build without PDF pages.
bool setprinterpath(const std::string& path);
void setprintcommand(const std::string& command);  // "" returns to the path
// Bytes of every job are appended to *sink (null: back to command or path).
void setprintersink(std::vector<uint8_t>* sink, int16_t status = 0x90);

// Puts this device behind the printer port. hostmain does it at start, and
// each of the calls above does it too (for tests that print in-process).
void installprinter();
