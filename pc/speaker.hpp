// The PC speaker.
#pragma once
#include <cstdint>

void sound(uint16_t frequency);  // starts a square tone of that many hertz
void delay(uint16_t milliseconds);
void nosound();
