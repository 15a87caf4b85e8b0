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
// One key-script token: a printable character, a named key or 0xHHHH.
std::optional<uint16_t> keytoken(const std::string& token);
// A whole script; on an unknown token returns false with that token in bad.
bool parsekeys(const std::string& script, std::vector<uint16_t>& words, std::string& bad);
