// Every text of each edition's table against the box it stands in, on every
// adapter. The program runs in-process until it waits for a key, once with a
// table whose texts are all empty and once a text with just that text, so
// that the two screens differ by that text's ink alone: the ink must lie
// inside its box (the region of the box's ground around it, found on the
// empty screen), and everything a popup draws inside the area it saved, so
// that closing it puts back the screen beneath.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "app/app.hpp"
#include "display/texts.hpp"
#include "host/keys/keys.hpp"
#include "pc/adapter.hpp"
#include "pc/machine.hpp"
#include "tests/harness.hpp"
#include "ui/ui.hpp"

namespace {

// Every text of a table the screens show, by the screen that shows it: the
// start screen, or the popup the keys open from it.
template <typename text>
struct screentexts {
  const char* name;
  const char* keys;
  std::vector<text*> texts;
};
// The places of the texts of t, a table to read or one to change.
template <typename table>
auto screens(table& t) {
  using text = std::remove_reference_t<decltype((t.title))>;
  // clang-format off
  return std::vector<screentexts<text>>{
    {"start screen", "", {&t.title, &t.banner[0], &t.banner[1], &t.banner[2],
                          &t.menubar[0], &t.menubar[1], &t.menubar[2], &t.menubar[3],
                          &t.datahead, &t.resultshead, &t.columns[0], &t.columns[1], &t.columns[2], &t.counthead}},
    {"Edit menu",     "e",   {&t.editmenu[0], &t.editmenu[1], &t.editmenu[2], &t.editmenu[3], &t.editmenu[4]}},
    {"series menu",   "e s", {&t.seriesmenu[0], &t.seriesmenu[1], &t.seriesmenu[2], &t.seriesmenu[3],
                              &t.seriesmenu[4]}},
    {"quit question", "Esc", {&t.quitquestion, &t.yes, &t.no}},
    {"print dialog",  "p",   {&t.printquestion, &t.printchoices[0], &t.printchoices[1], &t.printesc}},
    {"About box",     "a",   {&t.credits[0], &t.credits[1], &t.credits[2], &t.credits[3], &t.credits[4],
                              &t.credits[5], &t.credits[6], &t.credits[7], &t.aboutesc}},
    {"help window",   "h",   {&t.helptitle, &t.helpbuttons[0], &t.helpbuttons[1], &t.helpbuttons[2]}},
  };
  // clang-format on
}
// The 44 texts above, the help file's name and the 12 key strings: a text
// added to the table without a place here fails the build.
static_assert(sizeof(texttable) == (44 + 1 + 12) * sizeof(const char*), "every text of the table is listed");

// The table with every text it shows empty, its keys and help file kept.
texttable emptied(const texttable& t) {
  texttable e = t;
  for (const auto& s : screens(e))
    for (const char** text : s.texts) *text = "";
  return e;
}

// The Polish edition is the program's own and stays as it is, word for word
// and key for key: the tests that draw the edition's words take them from
// its table, which is pinned here.
TEST(Texts, PolishWordsAndKeysAreTheProgramsOwn) {
  // clang-format off
  const std::vector<std::vector<std::string>> words = {
    {"TRENDAL", "Pracownia Metod", "Numerycznych TRENDAL", "Instytut Pomiarow i Aproksymacji",
     "About", "Help", "Edit", "Print", "DANE", "OBLICZENIA", "Lp", "t", "y", "k ="},
    {"Edit", "Seria pomiarowa", "Obliczenia", "Czyszczenie ekranu", "Esc"},
    {"Seria pomiarowa", "Liczba pomiarow", "Punkty pomiarowe", "Dane przykladowe", "Esc"},
    {"KONIEC PRACY?", "Tak", "Nie"},
    {"Wybierz format wydruku:", "1. A4", "2. A5", "Esc"},
    {"Instytut Pomiarow i Aproksymacji", "Uczelnia Otwarta projektu TRENDAL", "ul. Najmniejszych Kwadratow 2",
     "00-000 Wielomianowo", "Wydzial Matematyki Stosowanej", "PRACOWNIA METOD NUMERYCZNYCH",
     "Opracowanie: zespol TRENDAL", "tel. (00) 000-00-00", "Esc"},
    {"TRENDAL - HELP", "PgUp", "PgDn", "Esc"},
  };
  const texttable& t = polishtexts;
  const std::vector<std::string> keys = {t.editkeys, t.aboutkeys, t.helpkeys, t.printkeys, t.serieskeys, t.fitkeys,
                                         t.clearkeys, t.countkeys, t.pointkeys, t.samplekeys, t.yeskeys, t.nokeys};
  // clang-format on
  const auto places = screens(t);
  ASSERT_EQ(places.size(), words.size());
  for (size_t p = 0; p < places.size(); ++p) {
    ASSERT_EQ(places[p].texts.size(), words[p].size()) << places[p].name;
    for (size_t k = 0; k < words[p].size(); ++k) EXPECT_EQ(*places[p].texts[k], words[p][k]) << places[p].name;
  }
  EXPECT_STREQ(t.helpfile, "trendal.hlp");
  EXPECT_EQ(keys, (std::vector<std::string>{"Ee", "Aa", "Hh", "Pp", "Ss", "Oo", "Cc", "Ll", "Pp", "Dd", "Tt", "Nn"}));
}

const std::pair<const char*, adapterkind> adapters[] = {
    {"vga", adapterkind::vga}, {"ega", adapterkind::ega}, {"herc", adapterkind::herc}};
const std::pair<const char*, const texttable*> editions[] = {{"Polish", &polishtexts}, {"English", &englishtexts}};

// The screen the program shows when it first waits with no key left, after
// the keys, run in-process in the edition of table t. What the run left (the
// popups' buffers, the help text) is released, and the edition put back.
std::vector<uint8_t> waitingscreen(adapterkind kind, const texttable& t, const std::string& keys) {
  startprofile(kind);
  const texttable* before = texts;
  texts = &t;
  for (size_t at = 0; at < keys.size();) {
    const size_t end = std::min(keys.find(' ', at), keys.size());
    queuekey(*keytoken(keys.substr(at, end - at)));
    at = end + 1;
  }
  try {
    trendalmain();
  } catch (const runended&) {
  }
  texts = before;
  releaseheap();
  savebuf = nullptr;
  helptext = nullptr;
  return screen.pixels;
}

struct box {
  int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
  bool empty() const { return r < 0; }
  void add(int x, int y) { l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y); }
  bool within(const box& o) const { return l >= o.l && r <= o.r && t >= o.t && b <= o.b; }
  box clippedto(const box& o) const { return {std::max(l, o.l), std::max(t, o.t), std::min(r, o.r), std::min(b, o.b)}; }
  bool meets(const box& o) const { return l <= o.r && o.l <= r && t <= o.b && o.t <= b; }
  std::string str() const {
    return "(" + std::to_string(l) + "," + std::to_string(t) + ")-(" + std::to_string(r) + "," + std::to_string(b) +
           ")";
  }
};

// The pixels where two screens of the screen's size differ.
box differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  box d;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const size_t i = static_cast<size_t>(y) * screen.width + x;
      if (a[i] != b[i]) d.add(x, y);
    }
  return d;
}

// The region of the seed's colour around it (4-connected): a box's ground,
// bounded by its outline.
box region(const std::vector<uint8_t>& s, int x0, int y0) {
  const int w = screen.width, h = screen.height;
  const uint8_t ground = s[static_cast<size_t>(y0) * w + x0];
  std::vector<bool> seen(s.size());
  std::vector<std::pair<int, int>> todo{{x0, y0}};
  box found;
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    const size_t i = static_cast<size_t>(y) * w + x;
    if (x < 0 || y < 0 || x >= w || y >= h || seen[i] || s[i] != ground) continue;
    seen[i] = true;
    found.add(x, y);
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  return found;
}

TEST(Texts, EachTextInsideItsBoxOnEveryAdapter) {
  for (const auto& [edition, table] : editions)
    for (const auto& [adapter, kind] : adapters) {
      const texttable empty = emptied(*table);
      texttable one = empty;
      const auto ones = screens(one);
      const auto words = screens(*table);
      for (size_t p = 0; p < ones.size(); ++p) {
        const auto& s = ones[p];
        SCOPED_TRACE(std::string(edition) + ", " + adapter + ", " + s.name);
        const std::vector<uint8_t> bare = waitingscreen(kind, empty, s.keys);
        // A popup's texts stay within its frame too: on the EGA screen the
        // menus' first item box covers the top of the title bar (what the
        // 350 lines leave of the layout), and there the title's box is the
        // frame.
        const box frame = std::string(s.keys).empty() ? box{0, 0, screen.width - 1, screen.height - 1}
                                                      : differing(bare, waitingscreen(kind, empty, ""));
        box title;  // the banner's title, which the credit lines keep clear of
        for (size_t k = 0; k < s.texts.size(); ++k) {
          const char* word = *words[p].texts[k];
          SCOPED_TRACE(std::string("\"") + word + "\"");
          *s.texts[k] = word;
          const box ink = differing(waitingscreen(kind, one, s.keys), bare);
          *s.texts[k] = "";
          ASSERT_FALSE(ink.empty()) << "not shown";
          const box inside = region(bare, (ink.l + ink.r) / 2, (ink.t + ink.b) / 2).clippedto(frame);
          EXPECT_TRUE(ink.within(inside)) << "ink " << ink.str() << ", box " << inside.str();
          if (s.texts[k] == &one.title) title = ink;
          if (s.texts[k] == &one.banner[0] || s.texts[k] == &one.banner[1] || s.texts[k] == &one.banner[2]) {
            EXPECT_FALSE(ink.meets(title)) << "ink " << ink.str() << " meets the title's " << title.str();
          }
        }
      }
    }
}

// A popup's texts stay inside the area it saved: every pixel the popup
// changes, with its texts, lies in the box of what it changes without them,
// the frame it saved from (left, top - 1) to (right + 1, bottom).
TEST(Texts, PopupsDrawInsideTheAreaTheySaved) {
  for (const auto& [edition, table] : editions)
    for (const auto& [adapter, kind] : adapters) {
      const texttable empty = emptied(*table);
      const std::vector<uint8_t> bare = waitingscreen(kind, empty, ""), start = waitingscreen(kind, *table, "");
      for (const auto& s : screens(empty)) {
        if (std::string(s.keys).empty()) continue;
        SCOPED_TRACE(std::string(edition) + ", " + adapter + ", " + s.name);
        const box saved = differing(waitingscreen(kind, empty, s.keys), bare);
        const box drawn = differing(waitingscreen(kind, *table, s.keys), start);
        ASSERT_FALSE(saved.empty());
        EXPECT_TRUE(drawn.within(saved)) << "drawn " << drawn.str() << ", saved " << saved.str();
      }
    }
}

}  // namespace
