// The command line: what the user asked for, as plain data (options.cpp),
// the keys of --keys and --keys-file (keyfiles.cpp), and the run that sets
// up the PC and starts the program, or fits the files of --fit (run.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct options {
  std::string adapter = "vga", mono = "white";
  bool headless = false;
  std::string keys, keyfile;  // --keys, --keys-file
  bool keysfirst = true;      // --keys stands before --keys-file
  std::string screenshot, printer, printcommand;
  int64_t heap = -1;  // far-heap limit in bytes; -1: none
  std::string series, save, edit;
  std::string lang;               // --lang: "pl" or "en"; empty: the locale's
  std::vector<std::string> fits;  // the files of --fit, wherever they stand
  bool json = false, csv = false;
  std::string filesfrom;   // --files-from: a list of more files for --fit
  bool nullnames = false;  // --null: its names are NUL-separated
  // The options given that only a run of the program uses, in the order
  // --help lists them (--fit refuses each).
  std::vector<std::string> programoptions;
};

// Reads the command line into o. Returns -1 to go on, else the exit status
// of a run that ends here: 0 after --help or --version, 2 (said) for what
// cannot be parsed.
int parseoptions(int argc, char** argv, options& o);

// The key words of --keys and --keys-file, in the order the two stand on
// the command line. False (a message written) when one is refused.
bool readkeys(const options& o, std::vector<uint16_t>& words);
// The help text's part on key scripts, and text wrapped at 78 columns.
std::string keyhelp();
std::string wrapped(const std::string& text, const std::string& indent);

// The edition's language, "pl" or "en" (language.cpp): --lang, else the
// locale's by the first of LC_ALL, LC_MESSAGES and LANG that is not empty
// (Polish for pl, C, POSIX and none). chooseedition points the program's
// texts at that edition's table.
std::string localelanguage(const char* lcall, const char* lcmessages, const char* lang);
std::string runlanguage(const options& o);
void chooseedition(const options& o);

// Parses the command line and runs the program; returns the exit status.
int hostmain(int argc, char** argv);
