// The screenshot: the stored colour numbers as palette indices, 8 bits a
// pixel, the palette of the adapter (or of the Hercules mono colour) and the
// pixel shape of a 4:3 monitor.
#include <gtest/gtest.h>
#include <png.h>

#include <string>

#include "host/picture/picture.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"
#include "tests/harness.hpp"

namespace {

// The screenshot holds the stored colour numbers as palette indices, 8 bits
// a pixel, and the pixel shape of a 4:3 monitor.
TEST(Screenshot, IndexedWithItsPaletteAndPixelAspect) {
  struct row {
    const char* name;
    adapterkind kind;
    monocolour mono;
    int colours;
    uint32_t lit;  // RGB of index 1
    png_uint_32 perx, pery;
  };
  // clang-format off
  const row rows[] = {
    {"VGA",            adapterkind::vga,  monocolour::white, 16, 0x0000AA, 1,  1},
    {"EGA",            adapterkind::ega,  monocolour::white, 16, 0x0000AA, 48, 35},
    {"Hercules amber", adapterkind::herc, monocolour::amber, 2,  0xFFB000, 45, 29},
  };
  // clang-format on
  const std::string path = scratch("shot.png");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    startprofile(r.kind);
    monochrome = r.mono;
    putpixel(3, 1, 14);
    putpixel(getmaxx(), getmaxy(), 1);
    setbkcolor(7);  // colour 0 stays index 0
    ASSERT_TRUE(writescreenshot(path));
    const pngpicture shot = readpng(path);
    EXPECT_EQ(shot.colourtype, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(shot.bitdepth, 8);
    ASSERT_EQ(shot.width, screen.width);
    ASSERT_EQ(shot.height, screen.height);
    ASSERT_EQ(shot.palette.size(), static_cast<size_t>(r.colours));
    EXPECT_EQ(shot.palette[0], 0x000000u);
    EXPECT_EQ(shot.palette[1], r.lit);
    if (r.colours == 16) {
      EXPECT_EQ(shot.palette[7], 0xAAAAAAu);
      EXPECT_EQ(shot.palette[14], 0xFFFF55u);
    }
    ASSERT_TRUE(shot.phys);
    EXPECT_EQ(shot.perx, r.perx);
    EXPECT_EQ(shot.pery, r.pery);
    EXPECT_EQ(shot.unit, PNG_RESOLUTION_UNKNOWN);
    EXPECT_EQ(shot.at(3, 1), r.colours == 16 ? 14 : 1);
    EXPECT_EQ(shot.at(shot.width - 1, shot.height - 1), 1);
    EXPECT_EQ(shot.at(0, shot.height - 1), 0);
  }
  monochrome = monocolour::white;
}

}  // namespace
