// Pictures of today's machine: the screen as a screenshot, and the PNG
// files the host writes (screenshots, printed sheets), in the colours the
// screen shows (on the Hercules adapter the colour of its lit pixels).
#pragma once
#include <cstdint>
#include <string>

enum class monocolour { white, green, amber };
extern monocolour monochrome;
// RGB of what a stored pixel value shows as (Hercules: dark or the mono colour).
uint32_t displaycolour(uint8_t value, bool forscreenshot);
// An 8-bit indexed PNG of the screen; fresh: only into a new file (false
// with errno EEXIST when the name is taken). False with errno set when it
// cannot be written.
bool writescreenshot(const std::string& path, bool fresh = false);

// A PNG file as the host writes it (screenshots, printed pages): 8-bit
// grey or 8-bit indexed pixels and a pHYs chunk. The native build writes the
// file with libpng (pngfile.cpp), replacing a file of that name or, when
// fresh, only as a new file (an exclusive create: false with errno EEXIST
// when the name is taken); false with errno set when it cannot be written.
// The browser offers it as a download (frontend/web.cpp).
struct pngimage {
  int32_t width = 0, height = 0;
  const uint8_t* pixels = nullptr;  // width * height bytes, row by row
  int ncolours = 0;                 // palette entries of an indexed image; 0: grey
  uint32_t palette[16] = {};        // 0xRRGGBB
  uint32_t perx = 1, pery = 1;      // pHYs: pixels per unit across and down
  bool metre = false;               // the unit is the metre, else the numbers give only the aspect
  bool fast = false;                // fastest deflate (mostly white pages)
};
bool writepngfile(const std::string& path, const pngimage& image, bool fresh = false);
