// Screenshots: the framebuffer as an 8-bit indexed PNG whose palette index is
// the stored colour number, with the pixel aspect of a 4:3 monitor.
#include <png.h>

#include <cstdio>

#include "platform/adapter.hpp"
#include "platform/host.hpp"

monocolour monochrome = monocolour::white;

static uint32_t litcolour() {
  switch (monochrome) {
    case monocolour::green: return 0x33FF33;
    case monocolour::amber: return 0xFFB000;
    case monocolour::white: break;
  }
  return 0xFFFFFF;
}

uint32_t displaycolour(uint8_t value, bool forscreenshot) {
  if (detectedadapter == adapterkind::herc) return value != 0 ? litcolour() : 0x000000;
  // On the colour adapters the background colour is palette entry 0.
  if (value == 0 && !forscreenshot) return egapalette[gstate.bkcolour & 15];
  return egapalette[value & 15];
}

bool writescreenshot(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, screen.width, screen.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  int ncolours = detectedadapter == adapterkind::herc ? 2 : 16;
  png_color palette[16];
  for (int i = 0; i < ncolours; ++i) {
    uint32_t c = displaycolour(static_cast<uint8_t>(i), true);
    palette[i] = png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
  }
  png_set_PLTE(png, info, palette, ncolours);
  // Pixels per unit across and down: a pixel's width to its height is the
  // inverse ratio. 640 x 480 is square; 640 x 350 and 720 x 348 were
  // stretched to the 4:3 tube.
  png_uint_32 px = 1, py = 1;
  if (detectedadapter == adapterkind::ega) { px = 48; py = 35; }
  if (detectedadapter == adapterkind::herc) { px = 45; py = 29; }
  png_set_pHYs(png, info, px, py, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < screen.height; ++y)
    png_write_row(png, &screen.pixels[static_cast<size_t>(y) * screen.width]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}
