// The command line: chooses how the platform is provided (adapter, front end,
// keys, printer, heap) and the work beyond the program (--fit, --series,
// --screenshot), then runs the program.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>

#include "app/app.hpp"
#include "platform/extended.hpp"
#include "platform/headless.hpp"
#include "platform/host.hpp"
#include "platform/keyscript.hpp"
#include "platform/printerhost.hpp"
#include "platform/seriesfile.hpp"

#ifndef TRENDAL_VERSION
#define TRENDAL_VERSION "dev"
#endif

// Returns 2 for a refused option, key script or series file, and 1 when the window or the
// screenshot fails. Whatever can be refused is checked before a window opens, so a bad command
// line never shows one.
int hostmain(int argc, char** argv) {
  CLI::App app{"TRENDAL - least-squares polynomial fits of degrees 1 to 5 to up to 20 points", "trendal"};
  std::string adapter = "vga", keys, shot, printer, printcommand, mono = "white", series, fit;
  bool headless = false;
  // -1 means no limit. It can only come from this default, since the option accepts nothing but
  // digits.
  int64_t heap = -1;
  app.add_option("--adapter", adapter, "the adapter that detection finds")
      ->check(CLI::IsMember({"vga", "ega", "herc"}));
  app.add_flag("--headless", headless, "no window: keys come from --keys only");
  app.add_option("--keys", keys, "key script, typed ahead of the user's keys");
  app.add_option("--screenshot", shot, "write the screen as an indexed PNG when the run ends");
  app.add_option("--printer", printer, "the standard printer device: a device, a file, or a .png/.pdf page");
  app.add_option("--print-command", printcommand, "send each print job to this command's standard input");
  app.add_option("--mono", mono, "colour of lit Hercules pixels")
      ->check(CLI::IsMember({"white", "green", "amber"}));
  // Decimal digits only, leading zeros dropped so that the conversion does
  // not take 010 for octal; the library's own range check would print its
  // bound, a number of some three hundred digits.
  app.add_option("--heap", heap, "far-heap limit in bytes")
      ->transform(CLI::Validator(
          [](std::string& s) {
            // CLI11 takes a non-empty string from a validator as the error message and an empty
            // one as acceptance.
            if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
              return "a byte count of 0 or more, not " + s;
            // "010" becomes "10". For "000" the search finds nothing, and the minimum with size -
            // 1 keeps the last digit, leaving "0".
            s.erase(0, std::min(s.find_first_not_of('0'), s.size() - 1));
            return std::string();
          },
          "BYTES"));
  app.add_option("--series", series, "start with the points of this file");
  app.add_option("--fit", fit, "no screen: fit degrees 1..5 to the points of this file ('-' = stdin) and print the results");
  // The second line names the extended arithmetic in use.
  app.set_version_flag("--version", std::string("trendal ") + TRENDAL_VERSION + "\nextended precision: " + extendedname);
  try {
    // The help and version exceptions derive from ParseError, so their handlers must come before
    // the general one, which would otherwise report them as errors with status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "trendal: " << e.what() << "\n(run trendal --help for the options)\n";
    return 2;
  }

  // The batch fit leaves before the key script, the screenshot name and the front end are looked
  // at, so those options have no effect beside --fit.
  if (!fit.empty()) return fitseriesfile(fit);

  std::vector<uint16_t> words;
  std::string bad;
  if (!parsekeys(keys, words, bad)) {
    std::cerr << "trendal: unknown key in --keys: " << bad << "\n";
    return 2;
  }
  // The length is tested first because size() - 4 would wrap round for a shorter name. The
  // comparison minds case, so "a.PNG" is refused.
  if (!shot.empty() && (shot.size() < 4 || shot.compare(shot.size() - 4, 4, ".png") != 0)) {
    std::cerr << "trendal: --screenshot wants a file name ending in .png: " << shot << "\n";
    return 2;
  }
  // The loader has already printed its reason, so nothing is added here.
  if (!series.empty() && loadseriesfile(series) != 0) return 2;

  static const std::map<std::string, adapterkind> adapters{
      {"vga", adapterkind::vga}, {"ega", adapterkind::ega}, {"herc", adapterkind::herc}};
  static const std::map<std::string, monocolour> monos{
      {"white", monocolour::white}, {"green", monocolour::green}, {"amber", monocolour::amber}};
  // at() cannot throw for either map: the IsMember checks admit exactly these names, and the
  // defaults are among them. A name added to one place must be added to the other.
  detectedadapter = adapters.at(adapter);
  monochrome = monos.at(mono);
  // Set before the program runs, so that its first far allocation already counts against the
  // limit.
  setheaplimit(heap);
  if (!printer.empty()) setprinterpath(printer);
  if (!printcommand.empty()) setprintcommand(printcommand);

  // Lives on this stack frame, so the registered pointer has to be withdrawn before the function
  // returns.
  headlessfrontend quiet;
  frontend* front = &quiet;
  if (!headless) {
    std::string error;
    front = openwindow(error);
    if (front == nullptr) {
      std::cerr << "trendal: cannot open a window: " << error << " (use --headless without a display)\n";
      return 1;
    }
  }
  setfrontend(front);
  // Emptying the queue first puts the script's keys ahead of any others.
  clearkeys();
  for (uint16_t w : words) queuekey(w);

  int status = 0;
  // A plain return from the program leaves status 0; a run ended from inside a wait brings its own
  // status in the exception.
  try {
    trendalmain();
  } catch (const runended& e) {
    status = e.status;
  }
  // A failed screenshot replaces the status of the run with 1, yet the front end is still shut
  // down below.
  if (!shot.empty() && !writescreenshot(shot)) {
    std::cerr << "trendal: cannot write the screenshot " << shot << "\n";
    status = 1;
  }
  // Detached before the window closes, so the platform does not keep a pointer to a front end that
  // is gone.
  setfrontend(nullptr);
  if (!headless) closewindow();
  return status;
}
