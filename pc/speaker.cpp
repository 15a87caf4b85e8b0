// The PC speaker: tones go to the front end, which sounds them where it can;
// every beep is counted so that scripted runs can see it.
#include "pc/speaker.hpp"
#include "pc/machine.hpp"

static int64_t beeps = 0;

int64_t beepcount() { return beeps; }

void sound(uint16_t frequency) {
  if (frequency != 0) ++beeps;
  if (frontend* f = currentfrontend()) f->tone(frequency);
}

void delay(uint16_t milliseconds) {
  if (frontend* f = currentfrontend()) f->pause(milliseconds);
}

void nosound() {
  if (frontend* f = currentfrontend()) f->tone(0);
}
