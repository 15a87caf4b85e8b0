// Measurement series: the field editor, the data and results panel, the
// series menu and the point editor.
#pragma once
#include <cstdint>

// One-line field editor; returns the key that ended editing.
int16_t editfield(char* text, int16_t x, int16_t y, int16_t maxlength);

// Right-hand tables.
extern const int16_t resultrow[6];
int16_t colx(float c);
int16_t rowy(int16_t k);
void drawpanels();
void showseries();

void seriesmenu();
void drawseriesmenu();
int16_t editcount();
void editpoints();
void loadsample();
