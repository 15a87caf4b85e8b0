// The key-script vocabulary: a single character is the key that types it on
// a US keyboard, a longer token a key's name in any letter case (Esc,
// Shift-Tab, Alt-F7, Ctrl-A, KP7) or 0xHHHH, the key word as it stands. Every
// word comes from the keyboard table; here are only the names a script may
// use and the order --help lists them in.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "host/keys/keys.hpp"
#include "pc/convert.hpp"

namespace {

// clang-format off
// The named keys as --help lists them: a key's name, or a shift key's word
// and the name (Shift-, Ctrl-, Alt-). KPn is the keypad key with NumLock on.
const char* const namedkeys[] = {
  "Esc", "Enter", "Tab", "Shift-Tab", "Backspace", "Ctrl-Backspace", "Space", "Up", "Down",
  "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "Ctrl-Left", "Ctrl-Right",
  "KP7", "KP8", "KP9", "KP4", "KP5", "KP6", "KP1", "KP2", "KP3", "KP0", "KP.",
};
// F1..F10 go with each of these; the letters with Alt- and Ctrl-.
const char* const functionprefixes[] = { "", "Shift-", "Ctrl-", "Alt-" };
const char* const letterprefixes[]   = { "Alt-", "Ctrl-" };
// clang-format on

// What service 00h hands out of a buffered word (the script names only keys
// an 84-key keyboard has, so only the gray keys' E0 is dropped).
uint16_t handedout(uint16_t word) {
  return (word & 0xFF) == 0xE0 && (word >> 8) != 0 ? static_cast<uint16_t>(word & 0xFF00) : word;
}

bool sameletters(const char* a, const std::string& b, size_t from) {
  const size_t n = std::strlen(a);
  if (b.size() - from != n) return false;
  for (size_t i = 0; i < n; i++)
    if (asciilower(a[i]) != asciilower(b[from + i])) return false;
  return true;
}

// The word of a name of the vocabulary: the table's row of the key, the
// column of the shift key before it. A keypad key is named for its digit.
uint16_t nameword(const std::string& name) {
  for (const char* prefix : {"", "Shift-", "Ctrl-", "Alt-"}) {
    const size_t p = std::strlen(prefix);
    if (name.compare(0, p, prefix) != 0) continue;
    for (int i = 0; i < keyboardrows; i++) {
      const keyrow& k = keyboard[i];
      if (k.name == nullptr || !sameletters(k.name, name, p)) continue;
      switch (prefix[0]) {
        case 'S': return handedout(k.shift);
        case 'C': return handedout(k.ctrl);
        case 'A': return handedout(k.alt);
        default: return handedout(k.kind == keykind::keypad ? k.shift : k.plain);
      }
    }
  }
  return 0;
}

// Every name, folded to lowercase, and its word; made once.
const std::unordered_map<std::string, uint16_t>& vocabulary() {
  static const std::unordered_map<std::string, uint16_t> words = [] {
    std::unordered_map<std::string, uint16_t> m;
    for (const std::string& name : keyscriptnames()) {
      std::string folded = name;
      for (char& c : folded) c = asciilower(c);
      m.emplace(folded, nameword(name));
    }
    return m;
  }();
  return words;
}

// The word of each printable character, 0 for none; made once.
const std::array<uint16_t, 128>& characters() {
  static const std::array<uint16_t, 128> words = [] {
    std::array<uint16_t, 128> w{};
    for (int i = 0; i < keyboardrows; i++) {
      const keyrow& k = keyboard[i];
      if (k.plainchar != 0 && w[static_cast<uint8_t>(k.plainchar)] == 0) w[static_cast<uint8_t>(k.plainchar)] = k.plain;
      if (k.shiftchar != 0 && w[static_cast<uint8_t>(k.shiftchar)] == 0) w[static_cast<uint8_t>(k.shiftchar)] = k.shift;
    }
    return w;
  }();
  return words;
}

}  // namespace

std::optional<uint16_t> asciikeyword(char c) {
  const uint16_t w = c > 0 ? characters()[static_cast<uint8_t>(c)] : 0;
  if (w == 0) return std::nullopt;
  return w;
}

uint8_t letterscan(char letter) {
  const auto w = asciikeyword(asciilower(letter));
  return asciilowerletter(asciilower(letter)) && w ? static_cast<uint8_t>(*w >> 8) : 0;
}

std::vector<std::string> keyscriptnames() {
  std::vector<std::string> names(std::begin(namedkeys), std::end(namedkeys));
  for (const char* prefix : functionprefixes)
    for (int n = 1; n <= 10; n++) names.push_back(std::string(prefix) + "F" + std::to_string(n));
  for (char c = 'A'; c <= 'Z'; c++)
    for (const char* prefix : letterprefixes) names.push_back(std::string(prefix) + c);
  return names;
}

std::optional<uint16_t> keytoken(const std::string& token) {
  if (token.size() == 1) return asciikeyword(token[0]);
  std::string t = token;
  for (char& c : t) c = asciilower(c);
  const auto& words = vocabulary();
  if (const auto found = words.find(t); found != words.end()) return found->second;
  if (t.size() == 6 && t[0] == '0' && t[1] == 'x' && std::all_of(t.begin() + 2, t.end(), asciixdigit)) {
    unsigned v = 0;
    std::sscanf(t.c_str() + 2, "%4x", &v);
    return static_cast<uint16_t>(v);
  }
  return std::nullopt;
}

std::string keynames() {
  std::string list;
  for (const char* name : namedkeys)
    if (std::strncmp(name, "KP", 2) != 0) list += std::string(name) + " ";
  for (const char* prefix : functionprefixes) list += std::string(prefix) + "F1.." + prefix + "F10 ";
  return list + "Alt-A..Alt-Z Ctrl-A..Ctrl-Z KP0..KP9 KP. 0xHHHH";
}

namespace {

std::string lowercase(const std::string& text) {
  std::string t = text;
  for (char& c : t) c = asciilower(c);
  return t;
}

// Edits (insert, delete, replace one character) that turn a into b.
size_t editdistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); j++) row[j] = j;
  for (size_t i = 1; i <= a.size(); i++) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); j++) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

// The closest name if at most half the token differs, a name with the
// token's first letter winning a tie ("PageDown" is PgDn, not Down); else a
// name the token begins ("Back").
std::string nearestkey(const std::string& token) {
  const std::string t = lowercase(token);
  std::string best, prefixed;
  size_t bestscore = 0;
  for (const std::string& name : keyscriptnames()) {
    const std::string n = lowercase(name);
    const size_t score = 2 * editdistance(t, n) + (n[0] != t[0]);
    if (score <= t.size() + 1 && (best.empty() || score < bestscore)) {
      best = name;
      bestscore = score;
    }
    if (prefixed.empty() && t.size() >= 3 && n.compare(0, t.size(), t) == 0) prefixed = name;
  }
  return best.empty() ? prefixed : best;
}

namespace {

// Tokens are separated by white space; a line ends at LF, CR LF or CR. With
// comments, "#" runs to the end of its line.
bool scankeys(const std::string& text, bool comments, std::vector<uint16_t>& words, std::string& bad, long& line) {
  line = 1;
  std::string token;
  for (size_t i = 0; i <= text.size(); i++) {
    const char c = i < text.size() ? text[i] : '\n';
    const bool lineend = c == '\n' || c == '\r';
    if (asciispace(c) || (comments && c == '#')) {
      if (!token.empty()) {
        const auto w = keytoken(token);
        if (!w) {
          bad = token;
          return false;
        }
        words.push_back(*w);
        token.clear();
      }
      if (comments && c == '#')
        while (i + 1 < text.size() && text[i + 1] != '\n' && text[i + 1] != '\r') i++;
      if (lineend && !(c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) line++;
      continue;
    }
    token += c;
  }
  return true;
}

}  // namespace

bool parsekeys(const std::string& script, std::vector<uint16_t>& words, std::string& bad) {
  long line = 0;
  return scankeys(script, false, words, bad, line);
}

bool parsekeyfile(const std::string& text, std::vector<uint16_t>& words, std::string& bad, long& line) {
  return scankeys(text, true, words, bad, line);
}
