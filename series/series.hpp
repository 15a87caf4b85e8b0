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
int16_t countbandy();  // vertical centre of the "k =" band, where the count stands
// Four full blocks of the 8 x 8 font: a 32 x 8 cell, wide enough for a
// "%4.1f" value, painted in the backdrop colour to blank it.
extern const char blankcell[5];
void drawpanels();
void showseries();

void seriesmenu();
void drawseriesmenu();
int16_t editcount();
void editpoints();
void loadsample();
