// Text on the framebuffer: the 8 x 8 font's cells and glyphs, justification
// of all three fonts, the stroked fonts' sizes against the screens that use
// them, and repeatability.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/adapter.hpp"
#include "pc/graphics.hpp"

namespace {

void startscreen(adapterkind kind) {
  detectedadapter = kind;
  int16_t d = DETECT, m = 0;
  initgraph(&d, &m, "");
}

// Bounding box of every pixel that is not 0; right and bottom inclusive.
struct box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};

box inked() {
  box b;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.pixels[static_cast<size_t>(y) * screen.width + x]) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

int pixel(int x, int y) { return screen.pixels[static_cast<size_t>(y) * screen.width + x]; }

void clearscreen() { std::fill(screen.pixels.begin(), screen.pixels.end(), uint8_t{0}); }

// Draws text in colour 15 on a cleared screen and returns the pixels.
std::vector<uint8_t> drawn(int16_t x, int16_t y, const char* text) {
  clearscreen();
  setcolor(WHITE);
  outtextxy(x, y, text);
  return screen.pixels;
}

const char* const SMALLLINES[] = {"+0.2727  +0.8000t ", "-0.0382t2+0.0375t3", "+3.5636t2-0.9772t3",
                                  "-210518  +1234.5t "};

}  // namespace

// The block characters show that glyphs are taken from code page 437 and are
// neither flipped nor shifted in their cell.
TEST(BitmapFont, BlockCharactersFillTheirPartOfTheCell) {
  startscreen(adapterkind::vga);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  struct blockrow {
    const char* name;
    const char* text;
    int left, top, right, bottom;  // inked part of the cell, inclusive
  };
  // clang-format off
  const blockrow rows[] = {
    {"full block 0xDB",  "\xDB", 0, 0, 7, 7},
    {"lower half 0xDC",  "\xDC", 0, 4, 7, 7},
    {"left half 0xDD",   "\xDD", 0, 0, 3, 7},
    {"right half 0xDE",  "\xDE", 4, 0, 7, 7},
    {"upper half 0xDF",  "\xDF", 0, 0, 7, 3},
  };
  // clang-format on
  setcolor(MAGENTA);
  for (const blockrow& r : rows) {
    clearscreen();
    outtextxy(16, 24, r.text);
    for (int y = 20; y < 36; ++y)
      for (int x = 12; x < 28; ++x) {
        bool inside = x >= 16 + r.left && x <= 16 + r.right && y >= 24 + r.top && y <= 24 + r.bottom;
        ASSERT_EQ(pixel(x, y), inside ? MAGENTA : 0) << r.name << " at " << x << "," << y;
      }
  }
}

TEST(BitmapFont, CharactersStandInCellsEightNPixelsApart) {
  startscreen(adapterkind::vga);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  for (int16_t n : {1, 2, 3}) {
    settextstyle(DEFAULT_FONT, HORIZ_DIR, n);
    drawn(10, 40, "\xDB \xDB");
    box b = inked();
    EXPECT_EQ(b.left, 10) << "size " << n;
    EXPECT_EQ(b.right, 10 + 24 * n - 1) << "size " << n;
    EXPECT_EQ(b.top, 40) << "size " << n;
    EXPECT_EQ(b.bottom, 40 + 8 * n - 1) << "size " << n;
    for (int x = 10 + 8 * n; x < 10 + 16 * n; ++x) EXPECT_EQ(pixel(x, 40), 0) << "size " << n << " blank cell x " << x;
    EXPECT_EQ(textwidth("\xDB \xDB"), 24 * n);
    EXPECT_EQ(textheight("\xDB"), 8 * n);
  }
}

TEST(BitmapFont, GlyphsDifferAndScaleAsBlocks) {
  startscreen(adapterkind::vga);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  std::vector<uint8_t> a = drawn(3, 5, "A");
  EXPECT_FALSE(inked().empty());
  EXPECT_NE(a, drawn(3, 5, "B"));
  EXPECT_NE(a, drawn(3, 5, "a"));
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 3);
  drawn(3, 5, "A");
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int i = 0; i < 9; ++i)
        ASSERT_EQ(pixel(3 + 3 * x + i % 3, 5 + 3 * y + i / 3), a[static_cast<size_t>(5 + y) * screen.width + 3 + x])
            << "glyph pixel " << x << "," << y;
}

// Every justification puts the text box where it says, in all three fonts:
// the 8 x 8 text against absolute rows and columns, the stroked ones as the
// left/top drawing moved by the box's width and height.
TEST(Text, JustificationPlacesTheBox) {
  startscreen(adapterkind::vga);
  struct style {
    const char* name;
    int16_t font, size;
  };
  // clang-format off
  const style styles[] = {
    {"8x8 size 1", DEFAULT_FONT, 1}, {"8x8 size 2", DEFAULT_FONT, 2},
    {"Triplex 4",  TRIPLEX_FONT, 4}, {"Triplex 1",  TRIPLEX_FONT, 1}, {"Small 4", SMALL_FONT, 4},
  };
  // dx: box left at x, x - w/2, x - w; dy: box top at y, y - h/2, y - h + 1.
  struct place { const char* name; int16_t h, v; int dx, dy; };
  const place places[] = {
    {"left top",      LEFT_TEXT,   TOP_TEXT,     0, 0}, {"centre top",    CENTER_TEXT, TOP_TEXT,     1, 0},
    {"right top",     RIGHT_TEXT,  TOP_TEXT,     2, 0}, {"left centre",   LEFT_TEXT,   VCENTER_TEXT, 0, 1},
    {"centre centre", CENTER_TEXT, VCENTER_TEXT, 1, 1}, {"right centre",  RIGHT_TEXT,  VCENTER_TEXT, 2, 1},
    {"left bottom",   LEFT_TEXT,   BOTTOM_TEXT,  0, 2}, {"centre bottom", CENTER_TEXT, BOTTOM_TEXT,  1, 2},
    {"right bottom",  RIGHT_TEXT,  BOTTOM_TEXT,  2, 2},
  };
  // clang-format on
  const int16_t x = 301, y = 201;
  for (const style& s : styles)
    for (const place& p : places) {
      std::string row = std::string(s.name) + ", " + p.name;
      bool bitmap = s.font == DEFAULT_FONT;
      const char* text = bitmap ? "\xDB\xDB\xDB" : "Eg7";
      settextstyle(s.font, HORIZ_DIR, s.size);
      int w = textwidth(text), h = textheight(text);
      int left = p.dx == 0 ? x : p.dx == 1 ? x - w / 2 : x - w;
      int top = p.dy == 0 ? y : p.dy == 1 ? y - h / 2 : y - h + 1;
      settextjustify(p.h, p.v);
      std::vector<uint8_t> got = drawn(x, y, text);
      if (bitmap) {
        box b = inked();
        EXPECT_EQ(b.left, left) << row;
        EXPECT_EQ(b.top, top) << row;
        EXPECT_EQ(b.right, left + w - 1) << row;
        EXPECT_EQ(b.bottom, top + h - 1) << row;
        continue;
      }
      settextjustify(LEFT_TEXT, TOP_TEXT);
      EXPECT_EQ(got, drawn(static_cast<int16_t>(left), static_cast<int16_t>(top), text)) << row;
    }
}

// The stroked box runs from a line above the capitals to the baseline: "E"
// ends on its last row, leaves rows clear at its top, a descender goes below.
TEST(StrokedFont, BoxRunsFromAboveTheCapitalsToTheBaseline) {
  startscreen(adapterkind::vga);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  for (int16_t font : {TRIPLEX_FONT, SMALL_FONT}) {
    settextstyle(font, HORIZ_DIR, 4);
    int h = textheight("E");
    drawn(100, 100, "E");
    box e = inked();
    EXPECT_GT(e.top, 100) << "font " << font;
    if (font == SMALL_FONT) {
      EXPECT_EQ(e.top, 102);
    }
    EXPECT_EQ(e.bottom, 100 + h - 1) << "font " << font;
    EXPECT_GE(e.left, 100) << "font " << font;
    EXPECT_LT(e.right, 100 + textwidth("E")) << "font " << font;
    drawn(100, 100, "g");
    EXPECT_GT(inked().bottom, 100 + h - 1) << "font " << font;
  }
}

TEST(StrokedFont, SmallCoefficientLinesFitTheTable) {
  startscreen(adapterkind::vga);
  settextstyle(SMALL_FONT, HORIZ_DIR, 4);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  EXPECT_GE(textheight("E"), 7);
  EXPECT_LE(textheight("E"), 9);
  // The results table blanks a line drawn at y with 13 blocks of the 8 x 8
  // font at y + 2: every inked pixel must lie inside them.
  for (const char* line : SMALLLINES) {
    EXPECT_LE(textwidth(line), 104) << line;
    drawn(393, 123, line);
    box b = inked();
    EXPECT_GE(b.left, 393) << line;
    EXPECT_LT(b.right, 393 + 104) << line;
    EXPECT_GE(b.top, 123 + 2) << line;
    EXPECT_LT(b.bottom, 123 + 2 + 8) << line;
  }
}

// Help lines stand 8 rows apart on the Hercules screen: capitals and
// descenders of one line stay within its 8 rows.
TEST(StrokedFont, SmallLinesEightRowsApartDoNotOverlap) {
  startscreen(adapterkind::herc);
  settextstyle(SMALL_FONT, HORIZ_DIR, 4);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  drawn(204, 76, "Wygladzanie: jakosc, gpqy_Q;");
  box b = inked();
  EXPECT_EQ(b.top, 78);
  EXPECT_LT(b.bottom, 78 + 8);
}

TEST(StrokedFont, TriplexTitleSitsInTheBannerBox) {
  struct screenrow {
    const char* name;
    adapterkind kind;
    bool user;
    int16_t x, y, boxtop, boxbottom, boxright;
  };
  // clang-format off
  const screenrow rows[] = {
    {"VGA",      adapterkind::vga,  false, 50, 32, 5, 65, 615},
    {"Hercules", adapterkind::herc, true,  56, 23, 3, 46, 692},
  };
  // clang-format on
  for (const screenrow& r : rows) {
    startscreen(r.kind);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
    if (r.user) setusercharsize(9, 8, 29, 40);
    settextjustify(LEFT_TEXT, VCENTER_TEXT);
    drawn(r.x, r.y, "TRENDAL");
    box b = inked();
    // Inside the thick frame, which covers one row either side of its line.
    EXPECT_GT(b.top, r.boxtop + 1) << r.name;
    EXPECT_LT(b.bottom, r.boxbottom - 1) << r.name;
    EXPECT_EQ(b.left >= r.x && b.left < r.x + 4, true) << r.name << " left " << b.left;
    EXPECT_LT(b.right, r.boxright / 2) << r.name;
  }
  startscreen(adapterkind::vga);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  EXPECT_GE(textheight("T"), 30);
  EXPECT_LE(textheight("T"), 36);
}

TEST(StrokedFont, TriplexSizeOneCreditLines) {
  startscreen(adapterkind::vga);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
  settextjustify(CENTER_TEXT, VCENTER_TEXT);
  const char* line = "Pracownia Metod Numer.";  // 22 characters, wide capitals
  EXPECT_LT(textwidth(line), 300);
  EXPECT_LT(textheight(line), 22);
  drawn(460, 18, line);
  box first = inked();
  EXPECT_GT(first.left, 460 - 150);
  EXPECT_LT(first.right, 460 + 150);
  drawn(460, 36, "WARSZAWA");  // capitals only: no descender reaches the line above
  EXPECT_GT(inked().top, 18 + textheight(line) / 2);
}

// Sizes scale from size 4 in the usual ratios, across and down alike.
TEST(StrokedFont, SizesFollowTheirRatios) {
  startscreen(adapterkind::vga);
  struct sizerow {
    int16_t size, num, den;
  };
  // clang-format off
  const sizerow sizes[] = {
    {1, 3, 5}, {2, 2, 3}, {3, 3, 4}, {4, 1, 1}, {5, 4, 3},
    {6, 5, 3}, {7, 2, 1}, {8, 5, 2}, {9, 3, 1}, {10, 4, 1},
  };
  // clang-format on
  const char* text = "Wykres 0.5";
  for (int16_t font : {TRIPLEX_FONT, SMALL_FONT}) {
    settextstyle(font, HORIZ_DIR, 4);
    double w4 = textwidth(text), h4 = textheight(text) - 1;
    for (const sizerow& s : sizes) {
      settextstyle(font, HORIZ_DIR, s.size);
      double r = static_cast<double>(s.num) / s.den;
      EXPECT_NEAR(textwidth(text), w4 * r, 1.0 + r) << "font " << font << " size " << s.size;
      EXPECT_NEAR(textheight(text) - 1, h4 * r, 1.0 + r) << "font " << font << " size " << s.size;
    }
  }
}

TEST(StrokedFont, UserSizeHoldsUntilTheNextStyle) {
  startscreen(adapterkind::vga);
  const char* text = "TRENDAL";
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  int16_t w4 = textwidth(text), h4 = textheight(text);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 1);
  setusercharsize(1, 1, 1, 1);  // relative to size 4, whatever the size was
  EXPECT_EQ(textwidth(text), w4);
  EXPECT_EQ(textheight(text), h4);
  setusercharsize(2, 1, 1, 2);
  EXPECT_NEAR(textwidth(text), 2 * w4, 1);
  EXPECT_NEAR(textheight(text) - 1, (h4 - 1) / 2.0, 1);
  settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
  EXPECT_EQ(textwidth(text), w4);
  EXPECT_EQ(textheight(text), h4);
  // The 8 x 8 font keeps its cells.
  setusercharsize(3, 1, 3, 1);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  setusercharsize(3, 1, 3, 1);
  EXPECT_EQ(textwidth(text), 56);
}

// Text drawn again at the same place covers the same pixels, so drawing it
// in the backdrop colour removes it; the line width does not matter.
TEST(Text, RedrawingCoversTheSamePixels) {
  startscreen(adapterkind::vga);
  struct row {
    const char* name;
    int16_t font, size;
    bool user;
  };
  // clang-format off
  const row rows[] = {
    {"8x8",         DEFAULT_FONT, 2, false}, {"Triplex 4", TRIPLEX_FONT, 4, false},
    {"Triplex user", TRIPLEX_FONT, 1, true}, {"Small 4",   SMALL_FONT,   4, false},
  };
  // clang-format on
  const char* text = "Q=0.528335 (gy)";
  for (const row& r : rows) {
    settextstyle(r.font, HORIZ_DIR, r.size);
    if (r.user) setusercharsize(9, 16, 29, 80);
    settextjustify(CENTER_TEXT, VCENTER_TEXT);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    std::vector<uint8_t> thin = drawn(320, 240, text);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    EXPECT_EQ(thin, drawn(320, 240, text)) << r.name;
    setcolor(BLACK);
    outtextxy(320, 240, text);
    EXPECT_TRUE(inked().empty()) << r.name;
  }
}
