// The command line: chooses how the PC is provided (adapter, front end,
// keys, printer, heap) and the work beyond the program (--fit, --series,
// --save, --edit, --screenshot), then runs the program. An option that the
// chosen work does not use is refused.
#include <CLI/CLI.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>

#include "app/app.hpp"
#include "approx/approx.hpp"
#include "host/headless.hpp"
#include "host/host.hpp"
#include "host/keyscript.hpp"
#include "host/printdevice.hpp"
#include "host/seriesfile.hpp"
#include "pc/convert.hpp"
#include "pc/extended.hpp"

#ifndef TRENDAL_VERSION
#define TRENDAL_VERSION "dev"
#endif

// Words run into lines of at most 78 characters, each after the indent.
static std::string wrapped(const std::string& text, const std::string& indent) {
  std::string out, line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > 78) {
      out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  return out + indent + line + "\n";
}

static std::string keyhelp() {
  return "Key scripts (--keys, --keys-file): tokens between white space. A single\n"
         "character is the key that types it on a US keyboard (e and E differ); the\n"
         "names are read in any letter case (esc, ESC, alt-h), and 0xHHHH is that BIOS\n"
         "key word as it stands:\n" +
         wrapped(keynames(), "  ") +
         "In a key file \"#\" starts a comment to the end of its line (the # key is\n"
         "0x0423 there). --keys and --keys-file together are typed in the order they\n"
         "stand on the command line.";
}

// An unknown key: the token, the name it most likely meant, and the names.
static void refusekey(const std::string& where, const std::string& token) {
  std::cerr << "trendal: " << where << "\"" << escapedtext(token, QUOTED_MOST) << "\"";
  const std::string nearest = nearestkey(token);
  if (!nearest.empty()) std::cerr << " (did you mean \"" << nearest << "\"?)";
  std::cerr << "\na key is one character as typed (e and E differ) or one of these names in\n"
               "any letter case:\n"
            << wrapped(keynames(), "  ") << "(listed by trendal --help and in man trendal)\n";
}

// clang-format off
// A key file or key stream is read whole before anything starts; past this
// it is refused rather than read on (/dev/zero, an endless pipe). Some
// thirty million keys of two bytes each fit.
static const size_t maxkeyfile = 64u << 20;  // 64 MiB
// clang-format on

// The whole key file ("-" is standard input) without a leading UTF-8 byte
// order mark; false with the reason in error.
static bool readkeyfile(const std::string& path, std::string& text, std::string& error) {
  const bool standardinput = path == "-";
  std::FILE* file = standardinput ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  char chunk[65536];
  size_t n = 0;
  bool toolong = false;
  while (!toolong && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    text.append(chunk, n);
    toolong = text.size() > maxkeyfile;
  }
  const bool failed = !toolong && std::ferror(file) != 0;
  if (failed) error = std::strerror(errno);
  if (toolong)
    error = "more than " + std::to_string(maxkeyfile) + " bytes (64 MiB), the most a key script may hold";
  if (!standardinput) std::fclose(file);
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return !failed && !toolong;
}

// The keys of --keys and --keys-file, in the order the two stand on the
// command line. False (a message written) when one is refused.
static bool readkeys(const CLI::App& app, const CLI::Option* keysoption, const CLI::Option* fileoption,
                     const std::string& keys, const std::string& keyfile, std::vector<uint16_t>& words) {
  std::vector<uint16_t> script, file;
  std::string bad;
  if (!parsekeys(keys, script, bad)) {
    refusekey("unknown key in --keys: ", bad);
    return false;
  }
  if (!keyfile.empty()) {
    const std::string name = keyfile == "-" ? "(standard input)" : escapedtext(keyfile);
    std::string text, error;
    if (!readkeyfile(keyfile, text, error)) {
      std::cerr << "trendal: cannot read the key file " << name << ": " << error << "\n";
      return false;
    }
    long line = 0;
    if (!parsekeyfile(text, file, bad, line)) {
      refusekey(name + ":" + std::to_string(line) + ": unknown key ", bad);
      return false;
    }
  }
  const auto& order = app.parse_order();
  const auto first = std::find_if(order.begin(), order.end(),
                                  [&](const CLI::Option* o) { return o == keysoption || o == fileoption; });
  const bool keysfirst = first == order.end() || *first == keysoption;
  words = keysfirst ? script : file;
  const std::vector<uint16_t>& then = keysfirst ? file : script;
  words.insert(words.end(), then.begin(), then.end());
  return true;
}

// An option that does nothing in the run the command line asks for: it is
// refused, so that a mistyped run does not pass for one done.
static void refuseunused(const std::string& option, const std::string& with, const std::string& because) {
  std::cerr << "trendal: " << option << " is not used with " << with << ", which " << because
            << "; leave one of the two out\n";
}

int hostmain(int argc, char** argv) {
  CLI::App app{"TRENDAL - least-squares polynomial fits of degrees 1 to 5 to up to 20 points", "trendal"};
  std::string adapter = "vga", keys, keyfile, shot, printer, printcommand, mono = "white", series, save, edit;
  std::vector<std::string> fits;
  bool headless = false, json = false, csv = false;
  int64_t heap = -1;
  // A file option given an empty name (an unset shell variable) is refused,
  // not taken for the option left out.
  const CLI::Validator named(
      [](std::string& s) { return s.empty() ? std::string("an empty name; give a file name") : std::string(); },
      "FILE");
  // --save and --edit write the file back: standard input will not do.
  const CLI::Validator kept(
      [](std::string& s) {
        if (s.empty()) return std::string("an empty name; give a file name");
        return s == "-" ? std::string("a file name, not - (the series is written back)") : std::string();
      },
      "FILE");
  std::vector<CLI::Option*> programoptions;  // what only a run of the program uses
  programoptions.push_back(app.add_option("--adapter", adapter, "the adapter that detection finds")
                               ->check(CLI::IsMember({"vga", "ega", "herc"})));
  programoptions.push_back(app.add_flag("--headless", headless, "no window: keys come from --keys and --keys-file only"));
  CLI::Option* keysoption = app.add_option("--keys", keys, "key script, typed ahead of the user's keys");
  CLI::Option* fileoption =
      app.add_option("--keys-file", keyfile, "key script from this file ('-' = stdin), up to 64 MiB")->check(named);
  CLI::Option* shotoption =
      app.add_option("--screenshot", shot, "write the screen as an indexed PNG when the run ends")->check(named);
  CLI::Option* printeroption =
      app.add_option("--printer", printer, "the standard printer device: a device, a file, or a .png/.pdf page")
          ->check(named);
  CLI::Option* commandoption =
      app.add_option("--print-command", printcommand, "send each print job to this command's standard input")
          ->check(CLI::Validator(
              [](std::string& s) { return s.empty() ? std::string("an empty command; give one") : std::string(); },
              "CMD"));
  programoptions.insert(programoptions.end(), {keysoption, fileoption, shotoption, printeroption, commandoption});
  programoptions.push_back(app.add_option("--mono", mono, "colour of lit Hercules pixels")
                               ->check(CLI::IsMember({"white", "green", "amber"})));
  // Decimal digits only, leading zeros dropped so that the conversion does
  // not take 010 for octal; the library's own range check would print its
  // bound, a number of some three hundred digits.
  programoptions.push_back(app.add_option("--heap", heap, "far-heap limit in bytes")
                               ->transform(CLI::Validator(
                                   [](std::string& s) {
                                     if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
                                       return "a byte count of 0 or more, not " + s;
                                     s.erase(0, std::min(s.find_first_not_of('0'), s.size() - 1));
                                     return std::string();
                                   },
                                   "BYTES")));
  CLI::Option* seriesoption = app.add_option("--series", series, "start with the points of this file")->check(named);
  CLI::Option* saveoption =
      app.add_option("--save", save, "write the series to this series file when the run ends, if it has points")
          ->check(kept);
  CLI::Option* editoption =
      app.add_option("--edit", edit,
                     "start with the points of this file if it is there, write them back when the run ends "
                     "(the old file kept as FILE~)")
          ->check(kept);
  programoptions.insert(programoptions.end(), {seriesoption, saveoption, editoption});
  CLI::Option* fitoption =
      app.add_option("--fit", fits,
                     "no screen: fit degrees 1..5 to the points of these files ('-' = stdin, series separated "
                     "by blank lines) and print the results")
          ->expected(1, -1)
          ->check(named);
  CLI::Option* jsonoption =
      app.add_flag("--json", json, "with --fit: a JSON line a series: the file, the stored points, coefficients, Q, "
                                   "exchange counts, whether complete, and the texts")
          ->needs(fitoption);
  app.add_flag("--csv", csv, "with --fit: a CSV row a fit: file, series, degree, c0..c5, q, exchanges, complete, error")
      ->needs(fitoption)
      ->excludes(jsonoption);
  app.footer(keyhelp());
  // The second line names the extended arithmetic in use.
  app.set_version_flag("--version", std::string("trendal ") + TRENDAL_VERSION + "\nextended precision: " + extendedname);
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

  if (!fits.empty()) {
    for (const CLI::Option* o : programoptions)
      if (o->count() > 0) {
        refuseunused(o->get_name(), "--fit", "fits the files without starting the program");
        return 2;
      }
    if (std::count(fits.begin(), fits.end(), "-") > 1) {
      std::cerr << "trendal: --fit names - (standard input) more than once; it is read once\n";
      return 2;
    }
    return fitseriesfiles(fits, json ? fitformat::json : csv ? fitformat::csv : fitformat::text);
  }
  if (printeroption->count() > 0 && commandoption->count() > 0) {
    refuseunused("--printer", "--print-command", "takes every print job");
    return 2;
  }
  if (saveoption->count() > 0 && editoption->count() > 0) {
    refuseunused("--save", "--edit", "writes the series back to its own file");
    return 2;
  }
  if (seriesoption->count() > 0 && editoption->count() > 0) {
    refuseunused("--series", "--edit", "starts with the points of its own file");
    return 2;
  }

  if (keyfile == "-" && series == "-") {
    std::cerr << "trendal: --keys-file and --series cannot both read standard input\n";
    return 2;
  }
  std::vector<uint16_t> words;
  if (!readkeys(app, keysoption, fileoption, keys, keyfile, words)) return 2;
  if (!shot.empty() && (shot.size() < 4 || shot.compare(shot.size() - 4, 4, ".png") != 0)) {
    std::cerr << "trendal: --screenshot wants a file name ending in .png: " << escapedtext(shot) << "\n";
    return 2;
  }
  if (!series.empty() && loadseriesfile(series) != 0) return 2;
  // --edit starts with its file when it is there, and empty when it is not.
  struct stat there;
  if (!edit.empty() && (stat(edit.c_str(), &there) == 0 || errno != ENOENT) && loadseriesfile(edit) != 0) return 2;

  static const std::map<std::string, adapterkind> adapters{
      {"vga", adapterkind::vga}, {"ega", adapterkind::ega}, {"herc", adapterkind::herc}};
  static const std::map<std::string, monocolour> monos{
      {"white", monocolour::white}, {"green", monocolour::green}, {"amber", monocolour::amber}};
  detectedadapter = adapters.at(adapter);
  monochrome = monos.at(mono);
  setheaplimit(heap);
  installprinter();
  if (!printer.empty() && !setprinterpath(printer)) return 2;
  if (!printcommand.empty()) setprintcommand(printcommand);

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
  clearkeys();
  for (uint16_t w : words) queuekey(w);

  int status = 0;
  try {
    trendalmain();
  } catch (const runended& e) {
    status = e.status;
  }
  // The series is kept however the run ended: quit, the script used up, the
  // window closed.
  const std::string keep = !save.empty() ? save : edit;
  std::string why;
  if (!keep.empty() && npoints > 0 && !saveseriesfile(keep, !edit.empty(), why)) {
    std::cerr << "trendal: cannot write the series to " << escapedtext(keep) << ": " << why << "\n";
    status = 1;
  }
  if (!shot.empty() && !writescreenshot(shot)) {
    std::cerr << "trendal: cannot write the screenshot " << escapedtext(shot) << ": " << std::strerror(errno) << "\n";
    status = 1;
  }
  setfrontend(nullptr);
  if (!headless) closewindow();
  releaseheap();
  return status;
}
