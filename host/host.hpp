// Today's machine around the PC: the front ends, screenshots and PNG files,
// and the command line that sets it all up and starts the program. The
// program's folders and the PC never include this.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.hpp"

// The window front end (window.cpp, the one file that sees SDL); null with a
// one-line reason in error when video cannot be started.
frontend* openwindow(std::string& error);
void closewindow();

// Screenshots.
enum class monocolour { white, green, amber };
extern monocolour monochrome;
// RGB of what a stored pixel value shows as (Hercules: dark or the mono colour).
uint32_t displaycolour(uint8_t value, bool forscreenshot);
bool writescreenshot(const std::string& path);  // 8-bit indexed PNG

// A PNG file as the host writes it (screenshots, printed pages): 8-bit
// grey or 8-bit indexed pixels and a pHYs chunk. The native build writes the
// file with libpng (pngfile.cpp); the browser offers it as a download (web.cpp).
struct pngimage {
  int32_t width = 0, height = 0;
  const uint8_t* pixels = nullptr;  // width * height bytes, row by row
  int ncolours = 0;                 // palette entries of an indexed image; 0: grey
  uint32_t palette[16] = {};        // 0xRRGGBB
  uint32_t perx = 1, pery = 1;      // pHYs: pixels per unit across and down
  bool metre = false;               // the unit is the metre, else the numbers give only the aspect
  bool fast = false;                // fastest deflate (mostly white pages)
};
bool writepngfile(const std::string& path, const pngimage& image);

// Parses the command line and runs the program; returns the exit status.
int hostmain(int argc, char** argv);
