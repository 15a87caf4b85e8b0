// The graphics adapter: framebuffer, drawing state, lines, polygons, ellipses,
// pixels and image save/restore. Text lives in text.cpp.
//
// Rasterisation rules of our own: lines are Bresenham lines; a thick line is
// widened by one pixel to each side across its major direction; a filled
// polygon fills the spans between its edges, then draws its outline; a filled
// ellipse is the set of pixels inside the ellipse of radii r + 1/2, its
// boundary pixels in the drawing colour.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "pc/adapter.hpp"
#include "pc/graphics.hpp"

framebuffer screen;
drawstate gstate;
adapterkind detectedadapter = adapterkind::vga;

const bgiimage egavgadriver{"EGAVGA"}, hercdriver{"HERC"}, triplexfont{"TRIP"}, smallfont{"LITT"};

// clang-format off
const uint32_t egapalette[16] = {
  0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
  0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// clang-format on

static bool monochromeadapter() { return detectedadapter == adapterkind::herc; }

void plot(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return;
  uint8_t v = static_cast<uint8_t>(colour & 15);
  if (monochromeadapter()) v = v != 0 ? 1 : 0;
  screen.pixels[static_cast<size_t>(y) * screen.width + x] = v;
}

int16_t registerfarbgidriver(const bgiimage*) { return 0; }
int16_t registerfarbgifont(const bgiimage*) { return 0; }

void initgraph(int16_t* driver, int16_t* mode, const char*) {
  // clang-format off
  switch (detectedadapter) {
    case adapterkind::vga:  screen.width = 640; screen.height = 480; *driver = VGA;      *mode = 2; break;
    case adapterkind::ega:  screen.width = 640; screen.height = 350; *driver = EGA;      *mode = 1; break;
    case adapterkind::herc: screen.width = 720; screen.height = 348; *driver = HERCMONO; *mode = 0; break;
  }
  // clang-format on
  screen.pixels.assign(static_cast<size_t>(screen.width) * screen.height, 0);
  gstate = drawstate{};
}

void closegraph() {}
int16_t getmaxx() { return static_cast<int16_t>(screen.width - 1); }
int16_t getmaxy() { return static_cast<int16_t>(screen.height - 1); }

void setcolor(int16_t colour) { gstate.colour = colour; }
void setbkcolor(int16_t colour) { gstate.bkcolour = colour; }
void setlinestyle(int16_t style, uint16_t, int16_t thickness) {
  gstate.linestyle = style;
  gstate.thickness = thickness == THICK_WIDTH ? THICK_WIDTH : NORM_WIDTH;
}
void setfillstyle(int16_t pattern, int16_t colour) {
  gstate.fillstyle = pattern;
  gstate.fillcolour = colour;
}

static int fillvalue() { return gstate.fillstyle == EMPTY_FILL ? 0 : gstate.fillcolour; }

static void rawline(int x1, int y1, int x2, int y2, int colour, int thickness) {
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  bool acrossy = dx >= dy;  // a mostly horizontal line widens vertically
  int half = thickness == THICK_WIDTH ? 1 : 0;
  int err = dx - dy;
  for (;;) {
    for (int w = -half; w <= half; ++w) {
      if (acrossy)
        plot(x1, y1 + w, colour);
      else
        plot(x1 + w, y1, colour);
    }
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x1 += sx;
    }
    if (e2 < dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) { rawline(x1, y1, x2, y2, gstate.colour, gstate.thickness); }

void rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  line(left, top, right, top);
  line(right, top, right, bottom);
  line(right, bottom, left, bottom);
  line(left, bottom, left, top);
}

void fillpoly(int16_t n, const int16_t* points) {
  if (n < 2) return;
  int ymin = points[1], ymax = points[1];
  for (int i = 1; i < n; ++i) {
    ymin = std::min<int>(ymin, points[2 * i + 1]);
    ymax = std::max<int>(ymax, points[2 * i + 1]);
  }
  int fill = fillvalue();
  std::vector<int> cross;
  for (int y = std::max(ymin, 0); y <= std::min(ymax, screen.height - 1); ++y) {
    cross.clear();
    for (int i = 0; i < n; ++i) {
      int x1 = points[2 * i], y1 = points[2 * i + 1];
      int x2 = points[2 * ((i + 1) % n)], y2 = points[2 * ((i + 1) % n) + 1];
      if (y1 == y2) continue;
      if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
      }
      // Half-open in y, so a vertex shared by two edges counts once; the
      // closing row is covered by the outline drawn afterwards.
      if (y < y1 || y >= y2) continue;
      cross.push_back(x1 + static_cast<int>(std::lround(static_cast<double>(y - y1) * (x2 - x1) / (y2 - y1))));
    }
    std::sort(cross.begin(), cross.end());
    for (size_t i = 0; i + 1 < cross.size(); i += 2)
      for (int x = cross[i]; x <= cross[i + 1]; ++x) plot(x, y, fill);
  }
  for (int i = 0; i < n; ++i)
    line(points[2 * i], points[2 * i + 1], points[2 * ((i + 1) % n)], points[2 * ((i + 1) % n) + 1]);
}

// Half-width of the ellipse's row dy: the pixels whose centres lie inside the
// ellipse of radii rx + 1/2 and ry + 1/2.
static int ellipsespan(int rx, int ry, int dy) {
  double fy = dy / (ry + 0.5);
  double v = 1.0 - fy * fy;
  return v <= 0 ? -1 : static_cast<int>(std::floor((rx + 0.5) * std::sqrt(v)));
}

void fillellipse(int16_t x, int16_t y, int16_t xradius, int16_t yradius) {
  int rx = std::abs(xradius), ry = std::abs(yradius);
  int fill = fillvalue();
  for (int dy = -ry; dy <= ry; ++dy) {
    int hw = ellipsespan(rx, ry, dy);
    int above = ellipsespan(rx, ry, dy - 1), below = ellipsespan(rx, ry, dy + 1);
    if (dy == -ry) above = -1;
    if (dy == ry) below = -1;
    for (int dx = -hw; dx <= hw; ++dx) {
      int ax = std::abs(dx);
      bool edge = ax == hw || ax > above || ax > below;
      plot(x + dx, y + dy, edge ? gstate.colour : fill);
    }
  }
}

void putpixel(int16_t x, int16_t y, int16_t colour) { plot(x, y, colour); }

uint16_t getpixel(int16_t x, int16_t y) {
  if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return 0;
  return screen.pixels[static_cast<size_t>(y) * screen.width + x];
}

// Saved images are bit planes, as on the card: four planes of colour (one on
// Hercules), each row of a plane packed eight pixels to a byte, after a
// header holding the width and height.
static int planes() { return monochromeadapter() ? 1 : 4; }
static const size_t imageheader = 4;

static size_t imagebytes(int w, int h) { return imageheader + static_cast<size_t>(h) * planes() * ((w + 7) / 8); }

uint16_t imagesize(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  size_t n = imagebytes(std::abs(right - left) + 1, std::abs(bottom - top) + 1);
  return n > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(n);
}

void getimage(int16_t left, int16_t top, int16_t right, int16_t bottom, void* buffer) {
  auto* b = static_cast<uint8_t*>(buffer);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int w = right - left + 1, h = bottom - top + 1;
  // An image too large for a 16-bit size is saved empty: imagesize gave the
  // caller 0xFFFF bytes, and nothing may be written beyond them.
  if (imagebytes(w, h) > 0xFFFF) w = h = 0;
  b[0] = static_cast<uint8_t>(w & 0xFF);
  b[1] = static_cast<uint8_t>(w >> 8);
  b[2] = static_cast<uint8_t>(h & 0xFF);
  b[3] = static_cast<uint8_t>(h >> 8);
  int rowbytes = (w + 7) / 8, np = planes();
  uint8_t* p = b + imageheader;
  std::memset(p, 0, static_cast<size_t>(h) * np * rowbytes);
  for (int y = 0; y < h; ++y)
    for (int plane = 0; plane < np; ++plane, p += rowbytes)
      for (int x = 0; x < w; ++x)
        if (getpixel(static_cast<int16_t>(left + x), static_cast<int16_t>(top + y)) >> plane & 1)
          p[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

void putimage(int16_t left, int16_t top, const void* buffer, int16_t) {
  const auto* b = static_cast<const uint8_t*>(buffer);
  int w = b[0] | b[1] << 8, h = b[2] | b[3] << 8;
  int rowbytes = (w + 7) / 8, np = planes();
  const uint8_t* p = b + imageheader;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = p + static_cast<size_t>(y) * np * rowbytes;
    for (int x = 0; x < w; ++x) {
      int v = 0;
      for (int plane = 0; plane < np; ++plane)
        if (row[plane * rowbytes + x / 8] & (0x80 >> (x % 8))) v |= 1 << plane;
      plot(left + x, top + y, v);
    }
  }
}
