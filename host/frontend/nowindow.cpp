// The window's stand-in in a build without it (-DTRENDAL_WINDOW=OFF, no
// SDL2): asked for a window, it says why there is none, and the command
// line tells the user to run --headless.
#include "host/frontend/frontend.hpp"

frontend* openwindow(std::string& error) {
  error = "built without window support";
  return nullptr;
}

void closewindow() {}
