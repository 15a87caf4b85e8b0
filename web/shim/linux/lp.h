// The browser has no printer port device: the one request the printer port
// makes of a Linux lp device, so that printer.cpp builds unchanged (it is
// never granted there, as no path is a character device).
#pragma once
#define LPGETSTATUS 0x060b
