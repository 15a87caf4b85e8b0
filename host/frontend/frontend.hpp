// The front ends that put a screen and keys behind the PC: the window
// (window.cpp, the one file that sees SDL), the page of the browser edition
// (web.cpp, which stands where the window does), the headless front end of
// key scripts, and the window's stand-in in a build without it
// (nowindow.cpp).
#pragma once
#include <string>

#include "host/system/system.hpp"
#include "pc/machine.hpp"

// The window; null with a one-line reason in error when video cannot be
// started.
frontend* openwindow(std::string& error);
void closewindow();
// The whole multiple of a w x h picture the window opens at: the largest
// that fits in 90% of the desktop's usable width and height, at least 1.
int openingmultiple(int w, int h, int usablewidth, int usableheight);

// The page (browser edition only): its key script read before the run
// starts (false, the page told which token, when one is unknown), and the
// page told that the run is over.
bool pagescript();
void pagedone(int status);

// No window: keys only from the script typed ahead. When the program waits
// for a key and the script is used up, the run ends; so it does at a poll
// (a print job's line, a print command's wait) after an ending signal.
struct headlessfrontend : frontend {
  bool waitkey() override { return false; }
  void pollkeys() override {
    if (endsignal() != 0) throw runended{0};
  }
};
