// Key words of a PC BIOS (keyboard service 00h) for a US keyboard, and the
// key-script vocabulary built on them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The key word a printable character (0x20..0x7E) gives on a US keyboard.
std::optional<uint16_t> asciikeyword(char c);
// The BIOS scan code of a letter key (A..Z, either case).
uint8_t letterscan(char letter);
// One key-script token: a printable character (its case kept: e and E are
// two keys), a named key in any letter case (esc, ESC, alt-h) or 0xHHHH.
std::optional<uint16_t> keytoken(const std::string& token);
// The names for messages and --help: "Esc Enter ... F1..F10 ... 0xHHHH".
std::string keynames();
// The name an unknown token most likely meant, or "" when none is close.
std::string nearestkey(const std::string& token);
// A whole script, tokens between white space; on an unknown token returns
// false with that token in bad.
bool parsekeys(const std::string& script, std::vector<uint16_t>& words, std::string& bad);
// A key file: the same tokens over any number of lines (ended by LF, CR LF
// or CR), "#" to the end of a line a comment, so the # key is written 0x0423
// there. On an unknown token returns false with the token in bad and its
// line (from 1) in line.
bool parsekeyfile(const std::string& text, std::vector<uint16_t>& words, std::string& bad, long& line);
