// The print jobs' fixtures and stream reader of printjob.hpp.
#include "tests/printjob.hpp"

#include <algorithm>
#include <cstdio>

#include "display/display.hpp"
#include "host/printer/printer.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"
#include "print/print.hpp"

// Fills the emulated screen with repeatable noise, captures the print job it produces as bytes,
// and turns such bytes back into dot positions. The drawing and printing helpers share the current
// screen, so a profile has to be started and the noise drawn before a job is captured. The decoder
// needs only the bytes and stops at the first fault.
void drawnoise(int blankrows, int left, int top, int right, int bottom) {
  const bool colour = colordisplay != 0;
  for (int y = 0; y <= getmaxy(); ++y)
    for (int x = 0; x <= getmaxx(); ++x) {
      uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
      h ^= h >> 13;
      h *= 0x5bd1e995u;
      h ^= h >> 15;
      int16_t c = h % 3 == 0 ? static_cast<int16_t>(1 + (h >> 4) % 15) : 0;
      if (c == LIGHTGRAY || (h % 3 == 1 && colour)) c = LIGHTGRAY;  // colour 7 prints nothing
      // On a colour screen the blank area is a checkerboard of 0 and 7, so both non-printing
      // colours are exercised.
      if (y < blankrows || x < left || x > right || y < top || y > bottom) c = (colour && (x + y) % 2) ? LIGHTGRAY : 0;
      putpixel(static_cast<int16_t>(x), static_cast<int16_t>(y), c);
    }
}

bool printable(int x, int y) {
  const uint16_t c = getpixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
  return c != 0 && c != 7;
}

bytes printtosink(int16_t format, int16_t status) {
  bytes out;
  setprintersink(&out, status);
  printscreen(format, yscale);
  // The sink points at the local vector, so it is detached before returning.
  setprintersink(nullptr);
  return out;
}

printout decode(const bytes& s) {
  printout p;
  int spacing = 0, row = 0;
  auto add = [&p](const std::string& e) { p.events += (p.events.empty() ? "" : " ") + e; };
  // Each branch either advances i or sets the fault that ends the loop.
  for (size_t i = 0; i < s.size() && p.fault.empty();) {
    if (s[i] == 0x1B && i + 2 < s.size() && s[i + 1] == '3') {
      spacing = s[i + 2];
      add("S" + std::to_string(spacing));
      i += 3;
    } else if (s[i] == 0x1B && i + 4 < s.size() && s[i + 1] == '*') {
      // The count is low byte first: 0xB6 0x01 gives 182 + 256 = 438 columns.
      const int mode = s[i + 2], n = s[i + 3] + 256 * s[i + 4];
      i += 5;
      if (i + static_cast<size_t>(n) > s.size()) p.fault = "image data cut short";
      for (int c = 0; c < n && i < s.size(); ++c, ++i) {
        if (s[i] == 0x1A) p.fault = "data byte 0x1A sent at " + std::to_string(i);
        // The top bit is the uppermost pin, and pins lie 3 units apart, so eight span 24.
        for (int pin = 0; pin < 8; ++pin)
          if ((s[i] & (0x80 >> pin)) != 0) p.dots.insert({row + 3 * pin, c});
        // 0x1A without its 0x02 bit is 0x18; that bit is pin 6, 18 units below the row.
        if (s[i] == 0x18) p.lost.insert({row + 3 * 6, c});
      }
      add("I" + std::to_string(mode) + ":" + std::to_string(n));
    } else if (i + 34 <= s.size() && std::all_of(&s[i], &s[i] + 32, [](uint8_t b) { return b == 0; }) &&
               s[i + 32] == 0x0D && s[i + 33] == 0x0A) {
      row += spacing;
      add("E");
      i += 34;
    } else {
      char what[64];
      std::snprintf(what, sizeof what, "unexpected byte %02X at %zu", s[i], i);
      p.fault = what;
    }
  }
  return p;
}
