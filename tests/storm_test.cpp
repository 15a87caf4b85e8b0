// Random key storms through the whole headless program: thousands of keys
// drawn from the keyboard table, weighted toward the program's own keys, and
// random key words, on every
// adapter, from fixed seeds. Whatever the keys, the run must end normally
// with the script used up, and the series store must hold a count of 0..20
// and finite values of 0..10. A closing tail brings the program back to its
// main loop, where no popup holds a buffer any more. Run under the sanitizer build, a write outside
// the framebuffer or the heap kills the child, which the status shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "display/texts.hpp"
#include "host/keys/keys.hpp"
#include "tests/harness.hpp"

namespace {

// clang-format off
// The keys the menus, the count and cell editors and the help window know,
// weighted up, the fit keys those of the edition's table (O, and F in
// English); every other key the keyboard table names has weight 1, and a
// random key word the weight of randomwords. No key that would answer the
// quit confirmation with yes, so every storm runs to its last key.
struct word { std::string token; int weight; };
const word favouredbefore[] = {{"e", 8}, {"s", 6}, {"l", 5}, {"p", 4}, {"d", 3}};  // then the fit keys
const word favouredbetween[] = {{"c", 3}, {"n", 3}, {"E", 1}, {"S", 1}, {"L", 1}, {"P", 1}, {"D", 1}};  // then F, O
const word favouredafter[] = {
  {"C", 1}, {"N", 1},
  {"Esc", 8}, {"Tab", 5}, {"Shift-Tab", 2}, {"Enter", 5}, {"Backspace", 3},
  {"0", 2}, {"1", 3}, {"2", 2}, {"3", 2}, {"4", 2}, {"5", 2}, {"6", 2}, {"7", 2}, {"8", 2}, {"9", 2},
  {".", 3}, {"-", 2}, {"Up", 2}, {"Down", 2}, {"Left", 1}, {"Right", 1},
  {"PgUp", 2}, {"PgDn", 2}, {"F1", 1}, {"Alt-H", 1}, {"a", 1}, {"h", 1},
  {"Space", 1}, {"Ctrl-Backspace", 1}, {"Del", 1},
};
const int fitweight = 5, fitcapitalweight = 1;
const int randomwords = 40;
const int stormkeys = 3000;
const uint32_t seeds[] = {1, 20240917, 777, 31337};
// Brings any state back to the main loop: a count or cell field ends, and
// when its text is refused it opens again in replace mode and takes a 1;
// the next field opens with a valid text, which Esc takes; Esc closes what
// is open, and n answers the quit confirmation with no.
const char closing[] = "Enter 1 Enter Esc n ";
const int closingrounds = 8;
// clang-format on

// The key words that end the run at the quit confirmation of the edition:
// the characters of its yes keys, and the extended keys whose scan code is
// the code of one of them.
bool quitkey(const texttable& t, uint16_t w) {
  const uint8_t c = w & 0xFF, scan = w >> 8;
  return answers(t.yeskeys, c) || (c == 0 && answers(t.yeskeys, scan));
}

// The favoured keys, the fit keys of the edition among them, then every
// other token of the table; an empty token stands for a random key word.
std::vector<word> vocabulary(const texttable& t) {
  std::vector<word> v(std::begin(favouredbefore), std::end(favouredbefore));
  for (const char* k = t.fitkeys; *k != '\0'; ++k)
    if (std::islower(static_cast<unsigned char>(*k)) != 0) v.push_back({std::string(1, *k), fitweight});
  v.insert(v.end(), std::begin(favouredbetween), std::end(favouredbetween));
  for (const char* k = t.fitkeys; *k != '\0'; ++k)
    if (std::isupper(static_cast<unsigned char>(*k)) != 0) v.push_back({std::string(1, *k), fitcapitalweight});
  v.insert(v.end(), std::begin(favouredafter), std::end(favouredafter));
  const std::vector<word> favoured = v;
  std::vector<std::string> tokens = keyscriptnames();
  for (char c = '!'; c <= '~'; ++c) tokens.emplace_back(1, c);
  for (const std::string& token : tokens) {
    const bool listed = std::any_of(favoured.begin(), favoured.end(), [&](const word& f) { return f.token == token; });
    if (!listed && !quitkey(t, *keytoken(token))) v.push_back({token, 1});
  }
  v.push_back({"", randomwords});
  return v;
}

// Any BIOS key word but those that end the run at the quit confirmation.
std::string randomword(const texttable& t, std::mt19937& rng) {
  for (;;) {
    const uint16_t w = static_cast<uint16_t>(rng() & 0xFFFF);
    if (quitkey(t, w)) continue;
    char token[8];
    std::snprintf(token, sizeof token, "0x%04X", w);
    return token;
  }
}

std::string storm(const texttable& t, uint32_t seed) {
  const std::vector<word> words = vocabulary(t);
  std::mt19937 rng(seed);
  int total = 0;
  for (const word& w : words) total += w.weight;
  std::string keys;
  for (int k = 0; k < stormkeys; k++) {
    int pick = static_cast<int>(rng() % static_cast<uint32_t>(total));
    auto chosen = words.begin();
    while (pick >= chosen->weight) pick -= (chosen++)->weight;
    keys += !chosen->token.empty() ? chosen->token : randomword(t, rng);
    keys += ' ';
  }
  for (int k = 0; k < closingrounds; k++) keys += closing;
  return keys;
}

TEST(KeyStorm, ProgramSurvivesAndKeepsTheSeriesValid) {
  for (const edition& e : editions())
    for (const char* adapter : {"vga", "ega", "herc"})
      for (uint32_t seed : seeds) {
        SCOPED_TRACE(std::string(e.name) + ", " + adapter + " seed " + std::to_string(seed));
        // A printer that is never ready: the print command does nothing.
        const runresult r =
            runkeys(adapter, storm(*e.table, seed), withoptions(e, {"--printer", "/nonexistent/trendal-printer"}));
        ASSERT_EQ(r.status, 0) << r.err;  // <= -1000: the child died
        EXPECT_FALSE(r.keysleft) << "the run ended before its last key";
        EXPECT_EQ(r.pixels.size(), static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
        EXPECT_EQ(r.heapused, 0) << "every popup closed has freed its buffer";
        EXPECT_GE(r.npoints, 0);
        EXPECT_LE(r.npoints, 20);
        for (int k = 0; k < 20; k++) {
          for (float v : {r.tval[k], r.yval[k]}) {
            EXPECT_TRUE(std::isfinite(v)) << "entry " << k;
            EXPECT_GE(v, 0.0f) << "entry " << k;
            EXPECT_LE(v, 10.0f) << "entry " << k;
          }
        }
      }
}

// The same storms once the series menu is open, so that most keys reach the
// count and cell editors.
TEST(KeyStorm, SeriesEditorsKeepTheSeriesValid) {
  for (const edition& e : editions())
    for (const char* adapter : {"vga", "herc"})
      for (uint32_t seed : seeds) {
        SCOPED_TRACE(std::string(e.name) + ", " + adapter + " seed " + std::to_string(seed));
        const runresult r = runkeys(adapter, "e s d l 2 0 Tab " + storm(*e.table, seed + 1000),
                                    withoptions(e, {"--printer", "/nonexistent/trendal-printer"}));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(r.keysleft);
        EXPECT_EQ(r.heapused, 0);
        EXPECT_LE(r.npoints, 20);
        EXPECT_GE(r.npoints, 0);
        for (int k = 0; k < 20; k++)
          for (float v : {r.tval[k], r.yval[k]}) {
            EXPECT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 10.0f) << "entry " << k << " is " << v;
          }
      }
}

}  // namespace
