// Measurement series: the field editor, the data and results panel, the
// series menu and the point editor.
#pragma once
#include <cstdint>

// One-line field editor; returns the key that ended editing.
int16_t editfield(char* text, int16_t x, int16_t y, int16_t maxlength);

// The data and results panel, placed by the grid of display/display.hpp.
void drawpanels();
void showseries();

void seriesmenu();
void drawseriesmenu();
int16_t editcount();
void editpoints();
void loadsample();
