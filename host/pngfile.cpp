// PNG files of the native build, written with libpng.
#include <png.h>

#include <cstdio>

#include "host/host.hpp"

// Streams 8-bit rows through libpng, as palette indices when ncolours is above zero and as grey
// levels otherwise; a false result after the open can leave a partial file at path.
bool writepngfile(const std::string& path, const pngimage& image) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // Nothing with a destructor lives in the setjmp block: a write error
  // (disk full) longjmps out of it.
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    const bool indexed = image.ncolours > 0;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
      png_color palette[16];
      for (int i = 0; i < image.ncolours && i < 16; ++i) {
        const uint32_t c = image.palette[i];
        // Each cast keeps the low eight bits, so 0xFFB000 gives 255, 176, 0.
        palette[i] = png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
      }
      png_set_PLTE(png, info, palette, image.ncolours);
    }
    // With an unknown unit only the ratio counts: 48 to 35 makes 640 x 350 pixels 13.3 by 10,
    // which is 4:3.
    png_set_pHYs(png, info, image.perx, image.pery, image.metre ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
    if (image.fast) png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y)
      png_write_row(png, image.pixels + static_cast<size_t>(y) * static_cast<size_t>(image.width));
    png_write_end(png, info);
    // Set after the last write call, so a longjmp leaves it false.
    ok = true;
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  // fclose stands first so that it runs after an error too; it flushes buffered bytes and can
  // itself fail.
  return std::fclose(f) == 0 && ok;
}
