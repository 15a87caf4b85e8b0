// Screenshots: the framebuffer as an 8-bit indexed PNG whose palette index is
// the stored colour number, with the pixel aspect of a 4:3 monitor.
#include "host/picture/picture.hpp"
#include "pc/adapter.hpp"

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

bool writescreenshot(const std::string& path, bool fresh) {
  pngimage image;
  image.width = screen.width;
  image.height = screen.height;
  image.pixels = screen.pixels.data();
  image.ncolours = detectedadapter == adapterkind::herc ? 2 : 16;
  for (int i = 0; i < image.ncolours; ++i) image.palette[i] = displaycolour(static_cast<uint8_t>(i), true);
  // Pixels per unit across and down: a pixel's width to its height is the
  // inverse ratio. 640 x 480 is square; 640 x 350 and 720 x 348 were
  // stretched to the 4:3 tube.
  if (detectedadapter == adapterkind::ega) image.perx = 48, image.pery = 35;
  if (detectedadapter == adapterkind::herc) image.perx = 45, image.pery = 29;
  return writepngfile(path, image, fresh);
}
