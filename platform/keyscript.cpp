// BIOS key words for a US keyboard and the key-script names.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/keyscript.hpp"

// Scan codes of the printable keys: unshifted and shifted character per key.
struct printablekey {
  // High byte of the key word. Both characters of a key share it, so 'a' gives 0x1E61 and 'A'
  // gives 0x1E41.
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
// Names are compared whole and with case, so "esc" is unknown. A low byte of 0 marks a key that
// yields no character, such as the arrows.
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
    // The cast to unsigned char keeps a negative char from spreading its sign bits over the scan
    // code.
    if (k.plain == c) return static_cast<uint16_t>(k.scan << 8 | static_cast<uint8_t>(c));
    if (k.shifted == c) return static_cast<uint16_t>(k.scan << 8 | static_cast<uint8_t>(c));
  }
  return std::nullopt;
}

uint8_t letterscan(char letter) {
  // The plain column holds letters in lower case, so an upper-case letter is lowered before the
  // search. tolower is undefined for negative values, hence the inner cast.
  char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  for (const auto& k : printables)
    if (k.plain == lower) return k.scan;
  return 0;
}

// The forms are tried in turn. A single character comes first, so "F" is the letter and "F1" goes
// on to the function keys.
std::optional<uint16_t> keytoken(const std::string& t) {
  if (t.size() == 1) return asciikeyword(t[0]);
  for (const auto& k : named)
    if (t == k.name) return k.word;
  for (const auto& f : functionkeys) {
    size_t p = std::strlen(f.prefix);
    // The empty prefix matches any token, so the 'F' right after the prefix is what tells a
    // function key. The size test guarantees that at least one character follows that 'F'.
    if (t.compare(0, p, f.prefix) != 0 || t.size() < p + 2 || t[p] != 'F') continue;
    std::string num = t.substr(p + 1);
    // Only one or two digits get through these two checks, so stoi below can neither throw nor
    // overflow.
    if (num.empty() || num.size() > 2 || !std::isdigit(static_cast<unsigned char>(num[0]))) continue;
    if (num.size() == 2 && !std::isdigit(static_cast<unsigned char>(num[1]))) continue;
    int n = std::stoi(num);
    // "F01", "F0" and "F11" are refused here and end as unknown tokens.
    if (num[0] == '0' || n < 1 || n > 10) continue;
    // The ten keys of a row have consecutive scan codes: "Shift-F3" gives 0x54 + 3 - 1 = 0x56,
    // thus 0x5600.
    return static_cast<uint16_t>((f.f1scan + n - 1) << 8);
  }
  // The letter must be upper case, so letterscan finds it. "Alt-A" gives 0x1E00, with no character
  // in the low byte.
  if (t.size() == 5 && t.compare(0, 4, "Alt-") == 0 && std::isupper(static_cast<unsigned char>(t[4])))
    return static_cast<uint16_t>(letterscan(t[4]) << 8);
  // The low byte is the control character, the letter less 0x40: "Ctrl-C" gives 0x2E03.
  if (t.size() == 6 && t.compare(0, 5, "Ctrl-") == 0 && std::isupper(static_cast<unsigned char>(t[5])))
    return static_cast<uint16_t>(letterscan(t[5]) << 8 | (t[5] - 0x40));
  if (t.size() == 6 && t[0] == '0' && t[1] == 'x') {
    unsigned v = 0;
    // All four digits are checked first, because sscanf would stop at a bad one and accept the
    // digits before it.
    for (size_t i = 2; i < 6; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    std::sscanf(t.c_str() + 2, "%4x", &v);
    return static_cast<uint16_t>(v);
  }
  return std::nullopt;
}

// Words are appended, not replaced, and those read before an unknown token stay in the vector when
// this returns false. An empty script succeeds and adds nothing.
bool parsekeys(const std::string& script, std::vector<uint16_t>& words, std::string& bad) {
  std::istringstream in(script);
  std::string token;
  // Extraction splits at white space, so a blank can't stand for itself in a script and is written
  // Space.
  while (in >> token) {
    auto w = keytoken(token);
    if (!w) {
      bad = token;
      return false;
    }
    words.push_back(*w);
  }
  return true;
}
