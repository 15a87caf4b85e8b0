// fuzz_keyscript: any text to the key-script reader. It never crashes; every
// token it accepts is a word of the key vocabulary (names in any case) and
// gives the key word that token gives on its own; a refused script names the
// token after the accepted ones, and that token is not a word of the
// vocabulary as written in the key-script table.
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz.hpp"
#include "host/keys/keys.hpp"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The names of the vocabulary longer than one character, as written.
const std::set<std::string>& names() {
  static const std::set<std::string> n = [] {
    std::set<std::string> s;
    for (const char* k : {"Esc",  "Enter",     "Tab",        "Shift-Tab", "Backspace", "Ctrl-Backspace", "Space", "Up",
                          "Down", "Left",      "Right",      "Home",      "End",       "PgUp",           "PgDn",  "Ins",
                          "Del",  "Ctrl-Left", "Ctrl-Right", "KP."})
      s.insert(k);
    for (int d = 0; d <= 9; ++d) s.insert("KP" + std::to_string(d));
    for (const char* m : {"", "Shift-", "Ctrl-", "Alt-"})
      for (int f = 1; f <= 10; ++f) s.insert(std::string(m) + "F" + std::to_string(f));
    for (char c = 'A'; c <= 'Z'; ++c) {
      s.insert(std::string("Alt-") + c);
      s.insert(std::string("Ctrl-") + c);
    }
    return s;
  }();
  return n;
}

const std::set<std::string>& lowernames() {
  static const std::set<std::string> n = [] {
    std::set<std::string> s;
    for (const std::string& k : names()) s.insert(lower(k));
    return s;
  }();
  return n;
}

// A word of the vocabulary: exactly as written, or (anycase) in any case.
bool invocabulary(const std::string& t, bool anycase) {
  if (t.size() == 1) return t[0] > 0x20 && t[0] < 0x7F;
  if (t.size() == 6 && t[0] == '0' && (t[1] == 'x' || (anycase && t[1] == 'X'))) {
    for (size_t i = 2; i < 6; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
    return true;
  }
  return anycase ? lowernames().count(lower(t)) != 0 : names().count(t) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::vector<uint16_t> words;
  std::string bad;
  const bool ok = parsekeys(script, words, bad);
  // The tokens as white space separates them.
  std::vector<std::string> tokens;
  std::string t;
  for (char c : script) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!t.empty()) tokens.push_back(t);
      t.clear();
    } else {
      t += c;
    }
  }
  if (!t.empty()) tokens.push_back(t);

  fuzzcheck(words.size() <= tokens.size());
  for (size_t i = 0; i < words.size(); ++i) {
    fuzzcheck(invocabulary(tokens[i], true));
    const auto alone = keytoken(tokens[i]);
    fuzzcheck(alone && *alone == words[i]);
    if (tokens[i].size() == 1) fuzzcheck((words[i] & 0xFF) == static_cast<uint8_t>(tokens[i][0]));
  }
  if (ok) {
    fuzzcheck(words.size() == tokens.size());
  } else {
    fuzzcheck(words.size() < tokens.size());
    fuzzcheck(bad == tokens[words.size()]);
    fuzzcheck(!invocabulary(bad, false));
  }
  return 0;
}
