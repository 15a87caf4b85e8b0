// Which device stands behind the printer port: the settings of the command
// line (or of a test) and the one device chosen from them; the test sink and
// the page printer, the two devices without a stream of their own.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "host/printer/printer.hpp"
#include "host/system/system.hpp"

namespace {

sinkprinter thesink;
commandprinter thecommand;
pathprinter thepath;
pageprinter thepage;
bool sinkset = false;

std::vector<std::string> splitblanks(const std::string& text) {
  std::vector<std::string> words;
  std::string w;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

}  // namespace

void complain(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "trendal: %s: %s\n", what.c_str(), why.c_str());
}

bool setprinterpath(const std::string& path) {
  if (!pagesupported(path)) {
    complain("printer " + path, "this build has no PDF pages (built without cairo): use a .png page");
    return false;
  }
  thepath.path = path;
  thepage.path = path;
  installprinter();
  return true;
}

void setprintcommand(const std::string& command) {
  thecommand.words = splitblanks(command);
  installprinter();
}

void setprintersink(std::vector<uint8_t>* sink, int16_t status) {
  thesink.sink = sink;
  thesink.reported = status;
  sinkset = sink != nullptr;
  installprinter();
}

void installprinter() {
  if (sinkset) {
    setprinterdevice(&thesink);
  } else if (!thecommand.words.empty()) {
    setprinterdevice(&thecommand);
  } else if (ispagepath(thepath.path)) {
    setprinterdevice(&thepage);
  } else if (printerdevice* spooler = spoolerfor(thepath.path)) {
    setprinterdevice(spooler);
  } else {
    setprinterdevice(&thepath);
  }
}

// Page files are never replaced (each job takes a free name), so a page
// can be printed when its folder takes new files.
int16_t pageprinter::status() {
  std::string why;
  if (!pagesready(path, why)) {
    complain("printer " + path, "PDF pages need " + why);
    return UNREACHABLE;
  }
  if (takesnewfiles(folderof(path))) return READY;
  complain("printer " + path, std::strerror(errno));
  return UNREACHABLE;
}

void pageprinter::begin() {
  ignorepipe();
  pagebegin(path);
  open = true;
}

// A page is written however the job ends, also when the run ends in it.
void pageprinter::end() {
  if (open) pageend();
  open = false;
}
