// Screen widgets: the drawing primitives and the save-under popups, the title
// banner and the menu bar, the About box and the help viewer.
#pragma once
#include <cstdint>

void drawpanel(int16_t colorflag, int16_t left, int16_t right, int16_t top, int16_t bottom, int16_t basecolor,
               int16_t topcolor, int16_t fillcolor);
void drawlabel(int16_t colorflag, int16_t x, int16_t y, int16_t bkcolor, int16_t basecolor, int16_t topcolor,
               int16_t hjust, int16_t vjust, const char* text);

// The save-under popup's buffer, shared by the Edit menu and the help window.
extern void* savebuf;
// Allocates the buffer for the save rectangle of panel (left, top, right,
// bottom), saves the area into it and returns it; null when it cannot be had.
void* saveunder(int16_t left, int16_t top, int16_t right, int16_t bottom);
// Puts a saved area back at (left, top - 1) and frees its buffer.
void restoreunder(int16_t left, int16_t top, void* buffer);

// The menu popups' shared layout (Edit menu, series menu): frame L..R x T..B,
// title bar, three item boxes and an Esc button, texts centred on cx. st is
// the top from which the area under the popup is saved.
struct menurect {
  int16_t l, t, r, b, cx, st;
};
menurect placemenu(int16_t l, int16_t t, int16_t r, int16_t b, int16_t cx);
void drawmenu(const menurect& m, const char* const words[5]);  // title, three items, "Esc"

void drawbanner(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale, const char* title);
void drawmenubar(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale);

void aboutbox(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale);

// Help viewer.
extern char* helptext;
extern char* helplines[200];
extern int16_t helplast;
void helpwindow(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale, const char* filename,
                const char* title);
int16_t helpbrowse(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale,
                   const char* filename);
int16_t helppage(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale, int16_t start,
                 int16_t last);
