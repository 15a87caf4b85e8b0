// The BIOS keyboard queue and the console reads over it. When the program
// waits and nothing is queued, the front end is asked for more; when it has
// none the run ends.
#include <deque>

#include "pc/keyboard.hpp"
#include "pc/machine.hpp"
#include "pc/printer.hpp"

static std::deque<uint16_t> keys;
static int16_t pendingscan = -1;  // second half of an extended key for getch
static frontend* front = nullptr;
static int64_t taken = 0;  // words the program removed from the queue

void setfrontend(frontend* f) { front = f; }
frontend* currentfrontend() { return front; }

void queuekey(uint16_t keyword) { keys.push_back(keyword); }
void clearkeys() {
  keys.clear();
  pendingscan = -1;
}
bool keyswaiting() { return !keys.empty(); }
int64_t keysread() { return taken; }

static void waitforkey() {
  while (keys.empty())
    if (front == nullptr || !front->waitkey()) throw runended{0};
}

uint16_t bioskey(int16_t cmd) {
  if (cmd == 1) {
    if (keys.empty() && front != nullptr) front->pollkeys();
    return keys.empty() ? 0 : keys.front();
  }
  waitforkey();
  uint16_t k = keys.front();
  keys.pop_front();
  ++taken;
  return k;
}

int16_t getch() {
  if (pendingscan >= 0) {
    int16_t s = pendingscan;
    pendingscan = -1;
    return s;
  }
  uint16_t k = bioskey(0);
  if ((k & 0xFF) == 0) {
    pendingscan = static_cast<int16_t>(k >> 8);
    return 0;
  }
  return static_cast<int16_t>(k & 0xFF);
}

// A print job polls after every line: the line goes out to the printer first.
int16_t kbhit() {
  prnflush();
  if (pendingscan >= 0) return 1;
  if (keys.empty() && front != nullptr) front->pollkeys();
  return keys.empty() ? 0 : 1;
}
