// The About box through the headless program: its panels, button and credit
// lines where the geometry puts them on the three adapters, Esc alone closes
// it, and the screen comes back exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/texts.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"
#include "tests/harness.hpp"

namespace {

struct rect {
  int l, r, t, b;
};
struct aboutgeometry {
  const char* adapter;
  bool colour;
  rect outer, inner, button;
  int cx, labely;
  int lines[8];
};
// clang-format off
const aboutgeometry adapters[] = {
  {"vga",  true,  {160, 480, 120, 360}, {170, 470, 130, 350}, {296, 344, 318, 340}, 320, 329,
   {144, 158, 177, 192, 216, 244, 268, 283}},
  {"ega",  true,  {160, 480, 87,  262}, {170, 470, 97,  252}, {296, 344, 220, 242}, 320, 231,
   {105, 115, 129, 140, 157, 178, 196, 206}},
  {"herc", false, {180, 540, 87,  261}, {191, 528, 94,  253}, {333, 387, 230, 246}, 360, 238,
   {104, 114, 128, 139, 156, 177, 194, 205}},
};
// clang-format on

long count(const runresult& s, int l, int t, int r, int b, int colour) {
  long n = 0;
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) n += s.at(x, y) == colour;
  return n;
}

TEST(AboutBox, GeometryOfEachAdapter) {
  for (const edition& e : editions())
    for (const auto& g : adapters) {
      SCOPED_TRACE(std::string(e.name) + ", " + g.adapter);
      runresult s = runkeys(g.adapter, "A", e.options);
      ASSERT_EQ(s.status, 0) << s.err;
      // Colour numbers as the adapter stores them: Hercules keeps 0 or 1, and
      // its panels are not filled.
      auto shown = [&](int c) { return g.colour ? c : (c != 0 ? 1 : 0); };
      auto fill = [&](int c) { return g.colour ? c : 0; };
      const int base = g.colour ? BLUE : 0;
      struct panel {
        const char* name;
        rect p;
        int top, fill;
      };
      const panel panels[] = {
          {"outer", g.outer, YELLOW, LIGHTBLUE}, {"inner", g.inner, YELLOW, WHITE}, {"Esc", g.button, LIGHTRED, CYAN}};
      for (const auto& p : panels) {
        int mid = (p.p.t + p.p.b) / 2;
        EXPECT_EQ(s.at(p.p.l + 1, p.p.t - 1), shown(p.top)) << p.name << " outline, top";
        EXPECT_EQ(s.at(p.p.r + 1, mid), shown(p.top)) << p.name << " outline, right";
        EXPECT_EQ(s.at(p.p.l + 1, p.p.b - 1), shown(p.top)) << p.name << " outline, bottom";
        EXPECT_EQ(s.at(p.p.l, mid), base) << p.name << " shadow edge, left";
        EXPECT_EQ(s.at(p.p.l + 3, p.p.b), base) << p.name << " shadow edge, bottom";
        EXPECT_EQ(s.at(p.p.l + 3, p.p.t + 2), fill(p.fill)) << p.name << " fill";
      }
      // The Esc label: its ink inside the button, around the label's centre.
      const int labelink = g.colour ? WHITE : 1;
      EXPECT_GT(count(s, g.cx - 12, g.labely - 5, g.cx + 12, g.labely + 4, labelink), 0);
      EXPECT_EQ(count(s, g.button.l + 2, g.labely - 5, g.cx - 14, g.labely + 4, labelink), 0);
      // Each credit line: ink on the row through its middle, clear rows just
      // above and below it, and all of it inside the inner panel.
      const int ink = g.colour ? BLUE : 1;
      for (int k = 0; k < 8; ++k) {
        const int y = g.lines[k];
        EXPECT_GT(count(s, g.inner.l + 2, y - 1, g.inner.r - 1, y - 1, ink), 0) << "line " << k + 1;
        EXPECT_EQ(count(s, g.inner.l + 2, y - 6, g.inner.r - 1, y - 6, ink), 0) << "above line " << k + 1;
        EXPECT_EQ(count(s, g.inner.l + 2, y + 4, g.inner.r - 1, y + 4, ink), 0) << "below line " << k + 1;
        EXPECT_EQ(count(s, g.inner.l + 2, y - 5, g.inner.l + 4, y + 3, ink), 0) << "line " << k + 1 << " left";
        EXPECT_EQ(count(s, g.inner.r - 3, y - 5, g.inner.r - 1, y + 3, ink), 0) << "line " << k + 1 << " right";
      }
    }
}

// Each credit line pixel for pixel: the edition's text drawn in-process at
// (cx, y), centred both ways, on the inner panel's white (dark on Hercules),
// the base copy and then in colour the blue copy one pixel right and up.
TEST(AboutBox, CreditLinesAsTheirLabelsDrawThem) {
  // clang-format off
  const int16_t base[8] = {WHITE, WHITE, WHITE, WHITE, WHITE, YELLOW, WHITE, WHITE};  // the laboratory in yellow
  const adapterkind kinds[3] = {adapterkind::vga, adapterkind::ega, adapterkind::herc};
  // clang-format on
  for (const edition& e : editions())
    for (int a = 0; a < 3; ++a) {
      const aboutgeometry& g = adapters[a];
      const runresult s = runkeys(g.adapter, "A", e.options);
      ASSERT_EQ(s.status, 0) << s.err;
      const uint8_t ground = g.colour ? WHITE : 0;
      for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(std::string(e.name) + ", " + g.adapter + " line " + std::to_string(k + 1));
        startprofile(kinds[a]);
        std::fill(screen.pixels.begin(), screen.pixels.end(), ground);
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        settextjustify(CENTER_TEXT, VCENTER_TEXT);
        setcolor(base[k]);
        outtextxy(static_cast<int16_t>(g.cx), static_cast<int16_t>(g.lines[k]), e.table->credits[k]);
        if (g.colour) {
          setcolor(BLUE);
          outtextxy(static_cast<int16_t>(g.cx + 1), static_cast<int16_t>(g.lines[k] - 1), e.table->credits[k]);
        }
        const std::vector<uint8_t> want = screen.pixels;
        // The line's band: its eight rows and the top copy's row above them.
        long wrong = 0, inked = 0;
        for (int y = g.lines[k] - 5; y <= g.lines[k] + 3; ++y)
          for (int x = g.inner.l + 2; x <= g.inner.r - 1; ++x) {
            const uint8_t w = want[static_cast<size_t>(y) * s.width + x];
            wrong += s.at(x, y) != w;
            inked += w != ground;
          }
        EXPECT_GT(inked, 0);
        EXPECT_EQ(wrong, 0);
      }
    }
}

// The box reads characters: an extended key is 0 and then its scan code, so
// only a key whose scan code is 27 (Alt-], 0x1B00) closes it besides Esc.
TEST(AboutBox, OnlyEscClosesIt) {
  struct row {
    const char* keys;
    bool closes;
  };
  // clang-format off
  const row rows[] = {
    {"Enter", false}, {"Space", false}, {"x", false},    {"T", false},    {"Y", false},
    {"1", false},     {"F1", false},    {"PgDn", false}, {"Alt-H", false},
    {"Esc", true},    {"0x1B00", true},
  };
  // clang-format on
  for (const edition& e : editions())
    for (const char* adapter : {"vga", "ega", "herc"}) {
      runresult base = runkeys(adapter, "", e.options);
      runresult open = runkeys(adapter, "A", e.options);
      ASSERT_NE(differences(base, open), 0) << adapter;
      for (const auto& r : rows) {
        SCOPED_TRACE(std::string(e.name) + ", " + adapter + ": " + r.keys);
        runresult s = runkeys(adapter, std::string("A ") + r.keys, e.options);
        EXPECT_FALSE(s.keysleft);
        EXPECT_EQ(differences(s, r.closes ? base : open), 0);
        EXPECT_EQ(s.heapused, r.closes ? 0 : open.heapused);
        if (!r.closes) {  // and Esc after it still closes the box
          runresult closed = runkeys(adapter, std::string("A ") + r.keys + " Esc", e.options);
          EXPECT_EQ(differences(closed, base), 0);
          EXPECT_EQ(closed.heapused, 0);
        }
      }
    }
}

TEST(AboutBox, NoMemoryShowsNothing) {
  runresult s = runkeys("vga", "A", {"--heap", "1000"});
  ASSERT_EQ(s.status, 0);
  EXPECT_FALSE(s.keysleft);
  EXPECT_EQ(differences(s, runkeys("vga", "")), 0);
}

}  // namespace
