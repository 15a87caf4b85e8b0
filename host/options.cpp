// The command line: chooses how the PC is provided (adapter, front end,
// keys, printer, heap) and the work beyond the program (--fit, --series,
// --screenshot), then runs the program.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>

#include "app/app.hpp"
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

// The whole key file ("-" is standard input); false with the reason in error.
static bool readkeyfile(const std::string& path, std::string& text, std::string& error) {
  const bool standardinput = path == "-";
  std::FILE* file = standardinput ? stdin : std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  char chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  const bool failed = std::ferror(file) != 0;
  if (failed) error = std::strerror(errno);
  if (!standardinput) std::fclose(file);
  return !failed;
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

int hostmain(int argc, char** argv) {
  CLI::App app{"TRENDAL - least-squares polynomial fits of degrees 1 to 5 to up to 20 points", "trendal"};
  std::string adapter = "vga", keys, keyfile, shot, printer, printcommand, mono = "white", series, fit;
  bool headless = false, json = false;
  int64_t heap = -1;
  app.add_option("--adapter", adapter, "the adapter that detection finds")
      ->check(CLI::IsMember({"vga", "ega", "herc"}));
  app.add_flag("--headless", headless, "no window: keys come from --keys and --keys-file only");
  const CLI::Option* keysoption = app.add_option("--keys", keys, "key script, typed ahead of the user's keys");
  const CLI::Option* fileoption =
      app.add_option("--keys-file", keyfile, "key script of any length from this file ('-' = stdin)");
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
            if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos)
              return "a byte count of 0 or more, not " + s;
            s.erase(0, std::min(s.find_first_not_of('0'), s.size() - 1));
            return std::string();
          },
          "BYTES"));
  app.add_option("--series", series, "start with the points of this file");
  CLI::Option* fitoption = app.add_option(
      "--fit", fit, "no screen: fit degrees 1..5 to the points of this file ('-' = stdin) and print the results");
  app.add_flag("--json", json,
               "with --fit: one JSON document of the stored points, coefficients, Q, exchange counts and texts")
      ->needs(fitoption);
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

  if (!fit.empty()) return fitseriesfile(fit, json);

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

  static const std::map<std::string, adapterkind> adapters{
      {"vga", adapterkind::vga}, {"ega", adapterkind::ega}, {"herc", adapterkind::herc}};
  static const std::map<std::string, monocolour> monos{
      {"white", monocolour::white}, {"green", monocolour::green}, {"amber", monocolour::amber}};
  detectedadapter = adapters.at(adapter);
  monochrome = monos.at(mono);
  setheaplimit(heap);
  installprinter();
  if (!printer.empty()) setprinterpath(printer);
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
  if (!shot.empty() && !writescreenshot(shot)) {
    std::cerr << "trendal: cannot write the screenshot " << escapedtext(shot) << "\n";
    status = 1;
  }
  setfrontend(nullptr);
  if (!headless) closewindow();
  releaseheap();
  return status;
}
