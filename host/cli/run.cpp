// A run of the command line: the refusals of options that do not go
// together, then either the batch fit of --fit or the program on the PC
// the options describe, the series kept and the screenshot written however
// the run ended. The file of --save or --edit is claimed before the run
// starts (its folder checked, its lock taken) and let go when it is over;
// from the start of the run to its end SIGHUP, SIGTERM and SIGINT are held,
// and one that comes ends the run as a closed window does, the series kept,
// with the status 128 + its number. hostmain is the one caller of
// trendalmain.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>

#include "app/app.hpp"
#include "approx/approx.hpp"
#include "host/batch/batch.hpp"
#include "host/cli/cli.hpp"
#include "host/files/files.hpp"
#include "host/frontend/frontend.hpp"
#include "host/picture/picture.hpp"
#include "host/printer/printer.hpp"
#include "pc/convert.hpp"

namespace {

// An option that does nothing in the run the command line asks for: it is
// refused, so that a mistyped run does not pass for one done.
void refuseunused(const std::string& option, const std::string& with, const std::string& because) {
  std::cerr << "trendal: " << option << " is not used with " << with << ", which " << because
            << "; leave one of the two out\n";
}

// The options of a run of the program that cannot go together; false
// (said) when one pair is refused.
bool refusepairs(const options& o) {
  if (!o.printer.empty() && !o.printcommand.empty()) {
    refuseunused("--printer", "--print-command", "takes every print job");
    return false;
  }
  if (!o.save.empty() && !o.edit.empty()) {
    refuseunused("--save", "--edit", "writes the series back to its own file");
    return false;
  }
  if (!o.series.empty() && !o.edit.empty()) {
    refuseunused("--series", "--edit", "starts with the points of its own file");
    return false;
  }
  if (o.keyfile == "-" && o.series == "-") {
    std::cerr << "trendal: --keys-file and --series cannot both read standard input\n";
    return false;
  }
  return true;
}

// --fit: the files fitted, no screen; every option of the program refused.
int fitrun(const options& o) {
  if (!o.programoptions.empty()) {
    refuseunused(o.programoptions.front(), "--fit", "fits the files without starting the program");
    return 2;
  }
  const auto streams = std::count(o.fits.begin(), o.fits.end(), "-");
  if (streams > 1) {
    std::cerr << "trendal: --fit names - (standard input) more than once; it is read once\n";
    return 2;
  }
  if (streams > 0 && o.filesfrom == "-") {
    std::cerr << "trendal: --fit - and --files-from - cannot both read standard input\n";
    return 2;
  }
  const fitformat format = o.json ? fitformat::json : o.csv ? fitformat::csv : fitformat::text;
  return fitseriesfiles(o.fits, format, o.filesfrom, o.nullnames);
}

// What the run starts with: its keys, the file it keeps its series in
// (claimed before it is read) and its series; 2 (said) when one is
// refused, else 0.
int loadstart(const options& o, std::vector<uint16_t>& words, seriesclaim& kept) {
  if (!readkeys(o, words)) return 2;
  const std::string& shot = o.screenshot;
  if (!shot.empty() && (shot.size() < 4 || shot.compare(shot.size() - 4, 4, ".png") != 0)) {
    std::cerr << "trendal: --screenshot wants a file name ending in .png: " << escapedtext(shot) << "\n";
    return 2;
  }
  const std::string& keep = !o.save.empty() ? o.save : o.edit;
  std::string why;
  if (!keep.empty() && !claimseriesfile(keep, kept, why)) {
    std::cerr << "trendal: " << why << "\n";
    return 2;
  }
  if (!o.series.empty() && loadseriesfile(o.series) != 0) return 2;
  // --edit starts with its file when it is there, and empty when it is not.
  struct stat there;
  if (!o.edit.empty() && (stat(o.edit.c_str(), &there) == 0 || errno != ENOENT) && loadseriesfile(o.edit) != 0)
    return 2;
  return 0;
}

// The PC of the options: the adapter detection finds, the mono colour, the
// far heap, the printer. False (said) when the printer is refused.
bool setuppc(const options& o) {
  static const std::map<std::string, adapterkind> adapters{
      {"vga", adapterkind::vga}, {"ega", adapterkind::ega}, {"herc", adapterkind::herc}};
  static const std::map<std::string, monocolour> monos{
      {"white", monocolour::white}, {"green", monocolour::green}, {"amber", monocolour::amber}};
  detectedadapter = adapters.at(o.adapter);
  monochrome = monos.at(o.mono);
  chooseedition(o);  // the words and keys of --lang or the locale
  setheaplimit(o.heap);
  installprinter();
  if (!o.printer.empty() && !setprinterpath(o.printer)) return false;
  if (!o.printcommand.empty()) setprintcommand(o.printcommand);
  return true;
}

// The program run to its end on the front end; its exit status.
int runonpc(frontend* front, const std::vector<uint16_t>& words) {
  setfrontend(front);
  clearkeys();
  for (uint16_t w : words) queuekey(w);
  int status = 0;
  try {
    trendalmain();
  } catch (const runended& e) {
    status = e.status;
  }
  return status;
}

// What the run leaves: the series kept however the run ended (quit, the
// script used up, the window closed, a signal), and the screenshot. 1 when
// one could not be written (said), else status.
int keepresults(const options& o, seriesclaim& kept, int status) {
  std::string why;
  if (!kept.path.empty() && npoints > 0) {
    if (!saveseriesfile(kept, !o.edit.empty(), why)) {
      std::cerr << "trendal: cannot write the series to " << escapedtext(kept.path) << ": " << why << "\n";
      status = 1;
    } else if (kept.changed) {
      std::cerr << "trendal: " << escapedtext(kept.path)
                << " was changed by another program during the run; the series is written all the same, that "
                   "version kept as "
                << escapedtext(kept.target + "~") << "\n";
    }
  }
  if (!o.screenshot.empty() && !writescreenshot(o.screenshot)) {
    std::cerr << "trendal: cannot write the screenshot " << escapedtext(o.screenshot) << ": " << std::strerror(errno)
              << "\n";
    status = 1;
  }
  return status;
}

// The program's run on the front end the options ask for, from its start
// to what it leaves; its exit status.
int runsession(const options& o, seriesclaim& kept) {
  std::vector<uint16_t> words;
  if (loadstart(o, words, kept) != 0) return 2;
  if (!setuppc(o)) return 2;
  // Held before the window starts its threads.
  holdendsignals();
  headlessfrontend quiet;
  frontend* front = &quiet;
  if (!o.headless) {
    std::string error;
    front = openwindow(error);
    if (front == nullptr) {
      std::cerr << "trendal: cannot open a window: " << error << " (use --headless without a display)\n";
      return 1;
    }
  }
  int status = keepresults(o, kept, runonpc(front, words));
  if (const int signal = endsignal(); signal != 0) status = 128 + signal;
  setfrontend(nullptr);
  if (!o.headless) closewindow();
  releaseheap();
  return status;
}

}  // namespace

int hostmain(int argc, char** argv) {
  options o;
  if (const int ended = parseoptions(argc, argv, o); ended >= 0) return ended;
  if (!o.fits.empty() || !o.filesfrom.empty()) return fitrun(o);
  if (!refusepairs(o)) return 2;
  seriesclaim kept;
  const int status = runsession(o, kept);
  releaseseriesfile(kept);
  return status;
}
