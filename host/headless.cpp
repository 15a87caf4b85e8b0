// The headless front end: no window, keys only from the script typed ahead.
// When the program waits for a key and the script is used up, the run ends.
#include "host/headless.hpp"

bool headlessfrontend::waitkey() { return false; }
void headlessfrontend::pollkeys() {}
