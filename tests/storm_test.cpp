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
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "host/keys/keys.hpp"
#include "tests/harness.hpp"

namespace {

// clang-format off
// The keys the menus, the count and cell editors and the help window know,
// weighted up; every other key the keyboard table names has weight 1, and
// a random key word the weight of randomwords. No key that would answer
// the quit confirmation with yes, so every storm runs to its last key.
struct word { std::string token; int weight; };
const word favoured[] = {
  {"e", 8}, {"s", 6}, {"l", 5}, {"p", 4}, {"d", 3}, {"o", 5}, {"c", 3}, {"n", 3},
  {"E", 1}, {"S", 1}, {"L", 1}, {"P", 1}, {"D", 1}, {"O", 1}, {"C", 1}, {"N", 1},
  {"Esc", 8}, {"Tab", 5}, {"Shift-Tab", 2}, {"Enter", 5}, {"Backspace", 3},
  {"0", 2}, {"1", 3}, {"2", 2}, {"3", 2}, {"4", 2}, {"5", 2}, {"6", 2}, {"7", 2}, {"8", 2}, {"9", 2},
  {".", 3}, {"-", 2}, {"Up", 2}, {"Down", 2}, {"Left", 1}, {"Right", 1},
  {"PgUp", 2}, {"PgDn", 2}, {"F1", 1}, {"Alt-H", 1}, {"a", 1}, {"h", 1},
  {"Space", 1}, {"Ctrl-Backspace", 1}, {"Del", 1},
};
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

// The key words that end the run at the quit confirmation: t, T, and the
// extended keys whose scan code is the code of t or T.
bool quitkey(uint16_t w) {
  const uint8_t c = w & 0xFF, scan = w >> 8;
  return c == 't' || c == 'T' || (c == 0 && (scan == 't' || scan == 'T'));
}

// The favoured keys, then every other token of the table; an empty token
// stands for a random key word.
const std::vector<word>& vocabulary() {
  static const std::vector<word> words = [] {
    std::vector<word> v(std::begin(favoured), std::end(favoured));
    std::vector<std::string> tokens = keyscriptnames();
    for (char c = '!'; c <= '~'; ++c) tokens.emplace_back(1, c);
    for (const std::string& t : tokens) {
      const bool listed =
          std::any_of(std::begin(favoured), std::end(favoured), [&](const word& f) { return f.token == t; });
      if (!listed && !quitkey(*keytoken(t))) v.push_back({t, 1});
    }
    v.push_back({"", randomwords});
    return v;
  }();
  return words;
}

// Any BIOS key word but those that end the run at the quit confirmation.
std::string randomword(std::mt19937& rng) {
  for (;;) {
    const uint16_t w = static_cast<uint16_t>(rng() & 0xFFFF);
    if (quitkey(w)) continue;
    char token[8];
    std::snprintf(token, sizeof token, "0x%04X", w);
    return token;
  }
}

std::string storm(uint32_t seed) {
  std::mt19937 rng(seed);
  int total = 0;
  for (const word& w : vocabulary()) total += w.weight;
  std::string keys;
  for (int k = 0; k < stormkeys; k++) {
    int pick = static_cast<int>(rng() % static_cast<uint32_t>(total));
    auto chosen = vocabulary().begin();
    while (pick >= chosen->weight) pick -= (chosen++)->weight;
    keys += !chosen->token.empty() ? chosen->token : randomword(rng);
    keys += ' ';
  }
  for (int k = 0; k < closingrounds; k++) keys += closing;
  return keys;
}

TEST(KeyStorm, ProgramSurvivesAndKeepsTheSeriesValid) {
  for (const char* adapter : {"vga", "ega", "herc"})
    for (uint32_t seed : seeds) {
      SCOPED_TRACE(std::string(adapter) + " seed " + std::to_string(seed));
      // A printer that is never ready: the print command does nothing.
      const runresult r = runkeys(adapter, storm(seed), {"--printer", "/nonexistent/trendal-printer"});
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
  for (const char* adapter : {"vga", "herc"})
    for (uint32_t seed : seeds) {
      SCOPED_TRACE(std::string(adapter) + " seed " + std::to_string(seed));
      const runresult r =
          runkeys(adapter, "e s d l 2 0 Tab " + storm(seed + 1000), {"--printer", "/nonexistent/trendal-printer"});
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
