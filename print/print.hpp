// Printing: the format choice and the ESC/P screen hardcopy.
#pragma once
#include <cstdint>

extern int8_t printformat;
extern int16_t printmaxx, printmaxy;
// Set to 1 by checkabort on Esc and cleared by printimage before each job.
extern int16_t printabort;
extern const uint8_t passbits[3][12];
extern const uint8_t rotbits[8];

void printdialog(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale);
void printscreen(int16_t format, double yscale);
// Returns 0, or -1 if Esc stopped the job; printmaxx and printmaxy are set here for both print
// routines.
int printimage(double yscale);
int printrotated();
int printbands();
void printlineend();
void setlinespacing(uint8_t n);
void checkabort();
uint8_t lowbyte(uint16_t n);
uint8_t highbyte(uint16_t n);
