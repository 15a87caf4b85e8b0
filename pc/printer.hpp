// The printer port: the BIOS status call and the standard printer device.
#pragma once
#include <cstdint>

// cmd 2: the status byte of printer port `port` (0x90 = ready: not busy,
// selected). Other commands are not used by the program and return 0x90.
int16_t biosprint(int16_t cmd, int16_t abyte, int16_t port);

// The standard printer device as a byte stream, untranslated. prnopen starts
// a job, prnputc sends one byte (gathered until the next keyboard poll, so
// that a line goes out in one piece), prnclose sends the rest and ends the
// job; a run ended while it waits for the printer is thrown from it.
// Write faults are swallowed: a job always runs to its end.
void prnopen();
void prnputc(uint8_t byte);
void prnclose();
// Sends the bytes of the running job gathered so far; the keyboard poll
// calls it, as the job polls at the end of every line. May end the run
// (runended) while the device holds the program.
void prnflush();
