// The application shell: start-up, the main loop, the quit confirmation, the
// Edit menu and the fitting run.
#pragma once
#include <cstdint>

int16_t mainloop();
int16_t confirmquit(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale);
// The program's main routine; the host calls it once the PC is set up.
int trendalmain();

void editmenu();
void draweditmenu();
