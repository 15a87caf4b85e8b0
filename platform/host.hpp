// The host side of the platform: what main's option handling sets up and what
// the front ends provide. The program's folders never include this.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/adapter.hpp"

// A front end puts a screen and keys behind the adapter and the keyboard.
struct frontend {
  virtual ~frontend() = default;
  // Called when the program waits for a key and the queue is empty: shows the
  // framebuffer, blocks until a key is queued. False ends the run.
  virtual bool waitkey() = 0;
  // Called when the program polls the keyboard: takes pending events without
  // blocking, shows the framebuffer.
  virtual void pollkeys() = 0;
  // Sounds a tone (0 Hz = silence) for the speaker.
  virtual void tone(uint16_t frequency) { (void)frequency; }
  // Lets the time of a delay pass (the tone keeps sounding meanwhile).
  virtual void pause(uint16_t milliseconds) { (void)milliseconds; }
};

// Thrown from a wait when the run ends (script used up, window closed);
// caught by hostmain, which then writes the screenshot.
struct runended {
  int status;
};

void setfrontend(frontend* f);
// The window front end (window.cpp, the one file that sees SDL); null with a
// one-line reason in error when video cannot be started.
frontend* openwindow(std::string& error);
void closewindow();
frontend* currentfrontend();

// Keyboard queue, host side.
void queuekey(uint16_t keyword);
void clearkeys();
bool keyswaiting();
// Key words the program has taken from the queue (bioskey 0, getch) since load.
int64_t keysread();

// Speaker, host side: the number of sound() calls with a non-zero frequency.
int64_t beepcount();

// Far heap, host side.
void setheaplimit(int64_t bytes);  // -1: no limit
int64_t heapused();
// At the end of a run: frees every block still held (the popups open when
// the run ended); heapatend then tells how many bytes they were.
void releaseheap();
int64_t heapatend();

// The printer port's host side is in platform/printerhost.hpp.

// Screenshots.
enum class monocolour { white, green, amber };
extern monocolour monochrome;
// RGB of what a stored pixel value shows as (Hercules: dark or the mono colour).
uint32_t displaycolour(uint8_t value, bool forscreenshot);
bool writescreenshot(const std::string& path);  // 8-bit indexed PNG

// A PNG file as the platform writes it (screenshots, printed pages): 8-bit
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
