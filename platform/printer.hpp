// The printer port.
#pragma once
#include <cstdint>

// cmd 2: the status byte of printer port `port` (0x90 = ready: not busy,
// selected). Other commands are not used by the program and return 0x90.
int16_t biosprint(int16_t cmd, int16_t abyte, int16_t port);

// The standard printer device as a byte stream, untranslated and unbuffered.
// prnopen starts a job, prnputc sends one byte, prnclose ends the job.
// Write faults are swallowed: a job always runs to its end.
void prnopen();
void prnputc(uint8_t byte);
void prnclose();
