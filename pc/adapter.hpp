// The adapter as the host side sees it: the framebuffer and the drawing state.
// The program's folders use graphics.hpp only; front ends, screenshots and
// tests read the framebuffer here.
#pragma once
#include <cstdint>
#include <vector>

enum class adapterkind { vga, ega, herc };

// clang-format off
struct drawstate {
  int16_t colour    = 15;   // current drawing colour
  int16_t bkcolour  = 0;    // what colour 0 is shown as
  int16_t linestyle = 0;
  int16_t thickness = 1;
  int16_t fillstyle = 1;
  int16_t fillcolour = 15;
  int16_t font      = 0;
  int16_t direction = 0;
  int16_t charsize  = 1;
  bool    usersize  = false;  // setusercharsize in force
  int16_t usermx = 1, userdx = 1, usermy = 1, userdy = 1;
  int16_t hjust     = 0;
  int16_t vjust     = 2;
};
// clang-format on

struct framebuffer {
  int16_t width = 0;
  int16_t height = 0;
  std::vector<uint8_t> pixels;  // width * height colour numbers, row by row
};

extern framebuffer screen;
extern drawstate gstate;
extern adapterkind detectedadapter;  // what DETECT finds; set by the host

// Plots one pixel in the framebuffer with clipping and the Hercules rule;
// the one place that writes pixels.
void plot(int x, int y, int colour);

// The 16-colour EGA/VGA palette as 0xRRGGBB.
extern const uint32_t egapalette[16];
