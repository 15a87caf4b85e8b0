// The keys a run types ahead: --keys and the key file of --keys-file, read
// whole before anything starts, and the messages that refuse a key.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "host/cli/cli.hpp"
#include "host/keys/keys.hpp"
#include "pc/convert.hpp"

namespace {

// clang-format off
// A key file or key stream is read whole before anything starts; past this
// it is refused rather than read on (/dev/zero, an endless pipe). Some
// thirty million keys of two bytes each fit.
const size_t maxkeyfile = 64u << 20;  // 64 MiB
// clang-format on

// An unknown key: the token, the name it most likely meant, and the names.
void refusekey(const std::string& where, const std::string& token) {
  std::cerr << "trendal: " << where << "\"" << escapedtext(token, QUOTED_MOST) << "\"";
  const std::string nearest = nearestkey(token);
  if (!nearest.empty()) std::cerr << " (did you mean \"" << nearest << "\"?)";
  std::cerr << "\na key is one character as typed (e and E differ) or one of these names in\n"
               "any letter case:\n"
            << wrapped(keynames(), "  ") << "(listed by trendal --help and in man trendal)\n";
}

// The whole key file ("-" is standard input) without a leading UTF-8 byte
// order mark; false with the reason in error.
bool readkeyfile(const std::string& path, std::string& text, std::string& error) {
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
  if (toolong) error = "more than " + std::to_string(maxkeyfile) + " bytes (64 MiB), the most a key script may hold";
  if (!standardinput) std::fclose(file);
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return !failed && !toolong;
}

}  // namespace

// Words run into lines of at most 78 characters, each after the indent.
std::string wrapped(const std::string& text, const std::string& indent) {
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

std::string keyhelp() {
  return "Key scripts (--keys, --keys-file): tokens between white space. A single\n"
         "character is the key that types it on a US keyboard (e and E differ); the\n"
         "names are read in any letter case (esc, ESC, alt-h), and 0xHHHH is that BIOS\n"
         "key word as it stands:\n" +
         wrapped(keynames(), "  ") +
         "In a key file \"#\" starts a comment to the end of its line (the # key is\n"
         "0x0423 there). --keys and --keys-file together are typed in the order they\n"
         "stand on the command line.";
}

bool readkeys(const options& o, std::vector<uint16_t>& words) {
  std::vector<uint16_t> script, file;
  std::string bad;
  if (!parsekeys(o.keys, script, bad)) {
    refusekey("unknown key in --keys: ", bad);
    return false;
  }
  if (!o.keyfile.empty()) {
    const std::string name = o.keyfile == "-" ? "(standard input)" : escapedtext(o.keyfile);
    std::string text, error;
    if (!readkeyfile(o.keyfile, text, error)) {
      std::cerr << "trendal: cannot read the key file " << name << ": " << error << "\n";
      return false;
    }
    long line = 0;
    if (!parsekeyfile(text, file, bad, line)) {
      refusekey(name + ":" + std::to_string(line) + ": unknown key ", bad);
      return false;
    }
  }
  words = o.keysfirst ? script : file;
  const std::vector<uint16_t>& then = o.keysfirst ? file : script;
  words.insert(words.end(), then.begin(), then.end());
  return true;
}
