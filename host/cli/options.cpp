// The command line read into a plain struct: how the PC is provided
// (adapter, front end, keys, printer, heap) and the work beyond the program
// (--fit, --series, --save, --edit, --screenshot). CLI11 checks each value;
// what goes with what is for the run to say (run.cpp).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>

#include "host/cli/cli.hpp"
#include "pc/extended.hpp"

#ifndef TRENDAL_VERSION
#define TRENDAL_VERSION "dev"
#endif

namespace {

// A file option given an empty name (an unset shell variable) is refused,
// not taken for the option left out.
const CLI::Validator named(
    [](std::string& s) { return s.empty() ? std::string("an empty name; give a file name") : std::string(); }, "FILE");
// --save and --edit write the file back: standard input will not do.
const CLI::Validator kept(
    [](std::string& s) {
      if (s.empty()) return std::string("an empty name; give a file name");
      return s == "-" ? std::string("a file name, not - (the series is written back)") : std::string();
    },
    "FILE");
const CLI::Validator command(
    [](std::string& s) { return s.empty() ? std::string("an empty command; give one") : std::string(); }, "CMD");
// Decimal digits only, leading zeros dropped so that the conversion does
// not take 010 for octal; the library's own range check would print its
// bound, a number of some three hundred digits.
const CLI::Validator bytecount(
    [](std::string& s) {
      if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
        return "a byte count of 0 or more, not " + s;
      s.erase(0, std::min(s.find_first_not_of('0'), s.size() - 1));
      return std::string();
    },
    "BYTES");

// The options only a run of the program uses, in the order --help lists them.
std::vector<CLI::Option*> addprogramoptions(CLI::App& app, options& o) {
  std::vector<CLI::Option*> added;
  added.push_back(app.add_option("--adapter", o.adapter, "the adapter that detection finds")
                      ->check(CLI::IsMember({"vga", "ega", "herc"})));
  added.push_back(app.add_flag("--headless", o.headless, "no window: keys come from --keys and --keys-file only"));
  added.push_back(app.add_option("--keys", o.keys, "key script, typed ahead of the user's keys"));
  added.push_back(
      app.add_option("--keys-file", o.keyfile, "key script from this file ('-' = stdin), up to 64 MiB")->check(named));
  added.push_back(app.add_option("--screenshot", o.screenshot, "write the screen as an indexed PNG when the run ends")
                      ->check(named));
  added.push_back(
      app.add_option("--printer", o.printer, "the standard printer device: a device, a file, or a .png/.pdf page")
          ->check(named));
  added.push_back(
      app.add_option("--print-command", o.printcommand, "send each print job to this command's standard input")
          ->check(command));
  added.push_back(app.add_option("--mono", o.mono, "colour of lit Hercules pixels")
                      ->check(CLI::IsMember({"white", "green", "amber"})));
  added.push_back(app.add_option("--lang", o.lang,
                                 "the program's words and keys, pl (Polish) or en (English); without it the locale's, "
                                 "Polish for pl, C or none")
                      ->check(CLI::IsMember({"pl", "en"})));
  added.push_back(app.add_option("--heap", o.heap, "far-heap limit in bytes")->transform(bytecount));
  added.push_back(app.add_option("--series", o.series, "start with the points of this file")->check(named));
  added.push_back(
      app.add_option("--save", o.save, "write the series to this series file when the run ends, if it has points")
          ->check(kept));
  added.push_back(app.add_option("--edit", o.edit,
                                 "start with the points of this file if it is there, write them back when the run ends "
                                 "(the old file kept as FILE~)")
                      ->check(kept));
  return added;
}

void addfitoptions(CLI::App& app, options& o) {
  CLI::Option* fit =
      app.add_option("--fit", o.fits,
                     "no screen: fit degrees 1..5 to the points of these files ('-' = stdin, series separated "
                     "by blank lines) and print the results")
          ->expected(1, -1)
          ->check(named);
  CLI::Option* json = app.add_flag("--json", o.json,
                                   "with --fit: a JSON line a series: the file, the stored points, coefficients, Q, "
                                   "exchange counts, whether complete, and the texts")
                          ->needs(fit);
  app.add_flag("--csv", o.csv,
               "with --fit: a CSV row a fit: file, series, degree, c0..c5, q, exchanges, complete, error")
      ->needs(fit)
      ->excludes(json);
}

}  // namespace

int parseoptions(int argc, char** argv, options& o) {
  CLI::App app{"TRENDAL - least-squares polynomial fits of degrees 1 to 5 to up to 20 points", "trendal"};
  const std::vector<CLI::Option*> program = addprogramoptions(app, o);
  addfitoptions(app, o);
  app.footer(keyhelp());
  // The second line names the extended arithmetic in use.
  app.set_version_flag("--version",
                       std::string("trendal ") + TRENDAL_VERSION + "\nextended precision: " + extendedname);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << "trendal: " << e.what() << "\n(run trendal --help for the options)\n";
    return 2;
  }
  for (const CLI::Option* option : program)
    if (option->count() > 0) o.programoptions.push_back(option->get_name());
  // --keys and --keys-file are typed in the order they stand.
  const CLI::Option* keys = app.get_option("--keys");
  const CLI::Option* keyfile = app.get_option("--keys-file");
  const auto& order = app.parse_order();
  const auto first =
      std::find_if(order.begin(), order.end(), [&](const CLI::Option* x) { return x == keys || x == keyfile; });
  o.keysfirst = first == order.end() || *first == keys;
  return -1;
}
