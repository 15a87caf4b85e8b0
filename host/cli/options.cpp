// The command line read into a plain struct: how the PC is provided
// (adapter, front end, keys, printer, heap) and the work beyond the program
// (--fit, --series, --save, --edit, --screenshot). CLI11 checks each value;
// what goes with what is for the run to say (run.cpp).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>

#include "host/cli/cli.hpp"
#include "host/system/system.hpp"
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

// --fit is a flag here: its files are sorted out of the words before CLI11
// reads them (fitwords).
CLI::Option* addfitoptions(CLI::App& app, options& o, bool& fit) {
  CLI::Option* fitflag =
      app.add_flag("--fit", fit,
                   "no screen: fit degrees 1..5 to the points of the FILEs named anywhere on the line "
                   "('-' = stdin, series separated by blank lines; every word after -- is a file) and print the "
                   "results");
  CLI::Option* json = app.add_flag("--json", o.json,
                                   "with --fit: a JSON line a series: the file, the stored points, coefficients, Q, "
                                   "exchange counts, whether complete, and the texts")
                          ->needs(fitflag);
  app.add_flag("--csv", o.csv,
               "with --fit: a CSV row a fit: file, series, degree, c0..c5, q, exchanges, complete, error")
      ->needs(fitflag)
      ->excludes(json);
  CLI::Option* filesfrom = app.add_option("--files-from", o.filesfrom,
                                          "with --fit: fit the files named in this file too ('-' = stdin), one a line")
                               ->needs(fitflag)
                               ->check(named);
  app.add_flag("--null", o.nullnames, "with --files-from: the names are separated by NUL bytes, not lines")
      ->needs(filesfrom);
  return fitflag;
}

// The words of a --fit run as GNU tools take them: options anywhere among
// the file names, "--" ending the options (every word after it a file
// name, "-" still standard input). The file names go to files; the rest,
// the value of each option that takes one beside it, is left for CLI11 to
// read and check as it reads any command line. A line without --fit is
// left as it stands. empty tells of a file named "".
std::vector<std::string> fitwords(const CLI::App& app, int argc, char** argv, std::vector<std::string>& files,
                                  bool& empty) {
  std::vector<std::string> words(argv, argv + argc);
  // The number of words the option at words[i] takes: itself, and its value
  // when it takes one and has no "=VALUE" of its own.
  auto optionwords = [&](size_t i) -> size_t {
    const std::string& w = words[i];
    const size_t equals = w.find('=');
    const CLI::Option* option = app.get_option_no_throw(w.substr(0, equals));
    return option != nullptr && equals == std::string::npos && option->get_items_expected_min() > 0 ? 2 : 1;
  };
  auto isoption = [](const std::string& w) { return w.size() > 1 && w[0] == '-'; };
  bool fit = false;
  for (size_t i = 1; i < words.size() && words[i] != "--" && !fit; i += isoption(words[i]) ? optionwords(i) : 1)
    fit = words[i] == "--fit" || words[i].rfind("--fit=", 0) == 0;
  if (!fit) return words;
  std::vector<std::string> rest{words[0]};
  auto file = [&](const std::string& name) {
    files.push_back(name);
    empty = empty || name.empty();
  };
  for (size_t i = 1; i < words.size(); i++) {
    const std::string& w = words[i];
    if (w == "--") {
      for (i++; i < words.size(); i++) file(words[i]);
    } else if (w.rfind("--fit=", 0) == 0) {
      rest.push_back("--fit");
      if (w.size() > 6) file(w.substr(6));
    } else if (isoption(w)) {
      const size_t n = std::min(optionwords(i), words.size() - i);
      rest.insert(rest.end(), words.begin() + static_cast<long>(i), words.begin() + static_cast<long>(i + n));
      i += n - 1;
    } else {
      file(w);
    }
  }
  return rest;
}

// Writes what --help or --version prints; 0, or 1 (said) when standard
// output fails, as a full disk makes it.
int writeout(const std::string& text) {
  if (writeall(1, text)) return 0;
  const int error = errno;
  std::cerr << "trendal: standard output: " << std::strerror(error) << "\n";
  return 1;
}

}  // namespace

int parseoptions(int argc, char** argv, options& o) {
  CLI::App app{"TRENDAL - least-squares polynomial fits of degrees 1 to 5 to up to 20 points", "trendal"};
  const std::vector<CLI::Option*> program = addprogramoptions(app, o);
  bool fit = false, emptyname = false;
  const CLI::Option* fitflag = addfitoptions(app, o, fit);
  app.footer(keyhelp());
  // The second line names the extended arithmetic in use.
  app.set_version_flag("--version",
                       std::string("trendal ") + TRENDAL_VERSION + "\nextended precision: " + extendedname);
  auto refused = [](const std::string& what) {
    std::cerr << "trendal: " << what << "\n(run trendal --help for the options)\n";
    return 2;
  };
  try {
    std::vector<std::string> words = fitwords(app, argc, argv, o.fits, emptyname);
    std::vector<char*> pointers;
    for (std::string& w : words) pointers.push_back(w.data());
    app.parse(static_cast<int>(pointers.size()), pointers.data());
  } catch (const CLI::CallForHelp& e) {
    std::ostringstream out, err;
    app.exit(e, out, err);
    return writeout(out.str());
  } catch (const CLI::CallForVersion& e) {
    std::ostringstream out, err;
    app.exit(e, out, err);
    return writeout(out.str());
  } catch (const CLI::ParseError& e) {
    return refused(e.what());
  }
  // As CLI11 says it of an option's value.
  if (emptyname) return refused("--fit: an empty name; give a file name");
  if (fitflag->count() > 0 && o.fits.empty() && o.filesfrom.empty())
    return refused("--fit: 1 required TEXT:FILE missing");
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
