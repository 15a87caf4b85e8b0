// The PC keyboard: a queue of BIOS key words (scan code x 256 + character),
// fed by the front end.
#pragma once
#include <cstdint>

// cmd 0: wait for a key and remove it, returning its key word.
// cmd 1: the waiting key word without removing it, or 0 when none waits.
uint16_t bioskey(int16_t cmd);
// Waits for a key; returns its character, or 0 for a key without one and then,
// on the next call, its scan code.
int16_t getch();
// Non-zero when a key (or the scan code half of an extended key) is waiting.
int16_t kbhit();
