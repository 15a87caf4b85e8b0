// BIOS key words for a US keyboard and the key-script names: a single
// character is the key that types it, a longer token a name in any letter
// case.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "host/keyscript.hpp"

// Scan codes of the printable keys: unshifted and shifted character per key.
struct printablekey {
  uint8_t scan;
  char plain, shifted;
};
// clang-format off
static const printablekey printables[] = {
  // scan  plain shifted
  {0x29, '`',  '~'}, {0x02, '1', '!'}, {0x03, '2', '@'}, {0x04, '3', '#'},
  {0x05, '4',  '$'}, {0x06, '5', '%'}, {0x07, '6', '^'}, {0x08, '7', '&'},
  {0x09, '8',  '*'}, {0x0A, '9', '('}, {0x0B, '0', ')'}, {0x0C, '-', '_'},
  {0x0D, '=',  '+'}, {0x10, 'q', 'Q'}, {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
  {0x13, 'r',  'R'}, {0x14, 't', 'T'}, {0x15, 'y', 'Y'}, {0x16, 'u', 'U'},
  {0x17, 'i',  'I'}, {0x18, 'o', 'O'}, {0x19, 'p', 'P'}, {0x1A, '[', '{'},
  {0x1B, ']',  '}'}, {0x1E, 'a', 'A'}, {0x1F, 's', 'S'}, {0x20, 'd', 'D'},
  {0x21, 'f',  'F'}, {0x22, 'g', 'G'}, {0x23, 'h', 'H'}, {0x24, 'j', 'J'},
  {0x25, 'k',  'K'}, {0x26, 'l', 'L'}, {0x27, ';', ':'}, {0x28, '\'', '"'},
  {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
  {0x2F, 'v',  'V'}, {0x30, 'b', 'B'}, {0x31, 'n', 'N'}, {0x32, 'm', 'M'},
  {0x33, ',',  '<'}, {0x34, '.', '>'}, {0x35, '/', '?'}, {0x39, ' ', ' '},
};

struct namedkey {
  const char* name;
  uint16_t word;
};
static const namedkey named[] = {
  // name              key word
  {"Esc",            0x011B}, {"Enter",     0x1C0D}, {"Tab",        0x0F09},
  {"Shift-Tab",      0x0F00}, {"Backspace", 0x0E08}, {"Ctrl-Backspace", 0x0E7F},
  {"Space",          0x3920}, {"Up",        0x4800}, {"Down",       0x5000},
  {"Left",           0x4B00}, {"Right",     0x4D00}, {"Home",       0x4700},
  {"End",            0x4F00}, {"PgUp",      0x4900}, {"PgDn",       0x5100},
  {"Ins",            0x5200}, {"Del",       0x5300}, {"Ctrl-Left",  0x7300},
  {"Ctrl-Right",     0x7400},
  // keypad with NumLock on: the character and the keypad's scan code
  {"KP7", 0x4737}, {"KP8", 0x4838}, {"KP9", 0x4939}, {"KP4", 0x4B34}, {"KP5", 0x4C35},
  {"KP6", 0x4D36}, {"KP1", 0x4F31}, {"KP2", 0x5032}, {"KP3", 0x5133}, {"KP0", 0x5230},
  {"KP.", 0x532E},
};

// Function keys F1..F10: scan code of F1 plain, with Shift, Ctrl and Alt.
static const struct { const char* prefix; uint8_t f1scan; } functionkeys[] = {
  {"",       0x3B}, {"Shift-", 0x54}, {"Ctrl-",  0x5E}, {"Alt-",   0x68},
};
// clang-format on

std::optional<uint16_t> asciikeyword(char c) {
  for (const auto& k : printables) {
    if (k.plain == c) return static_cast<uint16_t>(k.scan << 8 | static_cast<uint8_t>(c));
    if (k.shifted == c) return static_cast<uint16_t>(k.scan << 8 | static_cast<uint8_t>(c));
  }
  return std::nullopt;
}

uint8_t letterscan(char letter) {
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (const auto& k : printables)
    if (k.plain == lower) return k.scan;
  return 0;
}

// Names are matched in any letter case; only ASCII letters fold, so no
// locale can make two tokens one.
static char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

static std::string lowercase(const std::string& text) {
  std::string t = text;
  for (char& c : t) c = fold(c);
  return t;
}

// Whether the lowercase token t begins with the table's name, folded as it
// is compared (no copy of the name for every token of a long key file).
static bool beginswith(const std::string& t, const char* name) {
  for (size_t i = 0; name[i] != '\0'; i++)
    if (i == t.size() || t[i] != fold(name[i])) return false;
  return true;
}

static bool islowerletter(char c) { return c >= 'a' && c <= 'z'; }

std::optional<uint16_t> keytoken(const std::string& token) {
  if (token.size() == 1) return asciikeyword(token[0]);
  const std::string t = lowercase(token);
  for (const auto& k : named)
    if (t.size() == std::strlen(k.name) && beginswith(t, k.name)) return k.word;
  for (const auto& f : functionkeys) {
    const size_t p = std::strlen(f.prefix);
    if (!beginswith(t, f.prefix) || t.size() < p + 2 || t[p] != 'f') continue;
    std::string num = t.substr(p + 1);
    if (num.empty() || num.size() > 2 || !std::isdigit(static_cast<unsigned char>(num[0]))) continue;
    if (num.size() == 2 && !std::isdigit(static_cast<unsigned char>(num[1]))) continue;
    int n = std::stoi(num);
    if (num[0] == '0' || n < 1 || n > 10) continue;
    return static_cast<uint16_t>((f.f1scan + n - 1) << 8);
  }
  if (t.size() == 5 && t.compare(0, 4, "alt-") == 0 && islowerletter(t[4]))
    return static_cast<uint16_t>(letterscan(t[4]) << 8);
  if (t.size() == 6 && t.compare(0, 5, "ctrl-") == 0 && islowerletter(t[5]))
    return static_cast<uint16_t>(letterscan(t[5]) << 8 | (t[5] - 'a' + 1));
  if (t.size() == 6 && t[0] == '0' && t[1] == 'x') {
    unsigned v = 0;
    for (size_t i = 2; i < 6; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    std::sscanf(t.c_str() + 2, "%4x", &v);
    return static_cast<uint16_t>(v);
  }
  return std::nullopt;
}

std::string keynames() {
  std::string list;
  for (const auto& k : named)
    if (std::strncmp(k.name, "KP", 2) != 0) list += std::string(k.name) + " ";
  for (const auto& f : functionkeys)
    list += std::string(f.prefix) + "F1.." + f.prefix + "F10 ";
  return list + "Alt-A..Alt-Z Ctrl-A..Ctrl-Z KP0..KP9 KP. 0xHHHH";
}

// Every name a token may spell, in the table's letter case.
static std::vector<std::string> allnames() {
  std::vector<std::string> names;
  for (const auto& k : named) names.emplace_back(k.name);
  for (const auto& f : functionkeys)
    for (int n = 1; n <= 10; n++) names.push_back(std::string(f.prefix) + "F" + std::to_string(n));
  for (char c = 'A'; c <= 'Z'; c++) {
    names.push_back(std::string("Alt-") + c);
    names.push_back(std::string("Ctrl-") + c);
  }
  return names;
}

// Edits (insert, delete, replace one character) that turn a into b.
static size_t editdistance(const std::string& a, const std::string& b) {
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

// The closest name if at most half the token differs, a name with the
// token's first letter winning a tie ("PageDown" is PgDn, not Down); else a
// name the token begins ("Back").
std::string nearestkey(const std::string& token) {
  const std::string t = lowercase(token);
  std::string best, prefixed;
  size_t bestscore = 0;
  for (const std::string& name : allnames()) {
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

// Tokens are separated by white space; a line ends at LF, CR LF or CR. With
// comments, "#" runs to the end of its line.
static bool scankeys(const std::string& text, bool comments, std::vector<uint16_t>& words,
                     std::string& bad, long& line) {
  line = 1;
  std::string token;
  for (size_t i = 0; i <= text.size(); i++) {
    const char c = i < text.size() ? text[i] : '\n';
    const bool lineend = c == '\n' || c == '\r';
    if (lineend || c == ' ' || c == '\t' || c == '\v' || c == '\f' || (comments && c == '#')) {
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

bool parsekeys(const std::string& script, std::vector<uint16_t>& words, std::string& bad) {
  long line = 0;
  return scankeys(script, false, words, bad, line);
}

bool parsekeyfile(const std::string& text, std::vector<uint16_t>& words, std::string& bad, long& line) {
  return scankeys(text, true, words, bad, line);
}
