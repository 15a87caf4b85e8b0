// The graphics adapter: the PC graphics library's drawing calls over a plain framebuffer.
//
// The program draws only through these calls. The framebuffer holds one colour
// number per pixel; on the Hercules adapter every colour other than 0 is stored
// as 1 and getpixel returns 0 or 1. Every call clips at the screen edge, so
// nothing is ever written outside the buffer.
#pragma once
#include <cstdint>

// clang-format off
enum graphicsdriver : int16_t { DETECT = 0, EGA = 3, VGA = 9, HERCMONO = 7 };
enum colours : int16_t {
  BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, RED = 4, MAGENTA = 5, BROWN = 6, LIGHTGRAY = 7,
  DARKGRAY = 8, LIGHTBLUE = 9, LIGHTGREEN = 10, LIGHTCYAN = 11, LIGHTRED = 12,
  LIGHTMAGENTA = 13, YELLOW = 14, WHITE = 15
};
enum linestyles : int16_t { SOLID_LINE = 0 };
enum linewidths : int16_t { NORM_WIDTH = 1, THICK_WIDTH = 3 };
enum fillstyles : int16_t { EMPTY_FILL = 0, SOLID_FILL = 1 };
enum fonts : int16_t { DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SMALL_FONT = 2 };
enum directions : int16_t { HORIZ_DIR = 0 };
enum hjustify : int16_t { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2 };
enum vjustify : int16_t { BOTTOM_TEXT = 0, VCENTER_TEXT = 1, TOP_TEXT = 2 };
enum putops : int16_t { COPY_PUT = 0 };
// clang-format on

// Linked-in driver and font images, handed to the register calls.
struct bgiimage {
  const char* name;
};
extern const bgiimage egavgadriver, hercdriver, triplexfont, smallfont;

int16_t registerfarbgidriver(const bgiimage* driver);  // always succeeds
int16_t registerfarbgifont(const bgiimage* font);      // always succeeds

// Detects the adapter the host chose (DETECT), sets its highest mode, clears
// the screen to colour 0 and resets the drawing state. *driver receives the
// detected driver (VGA, EGA or HERCMONO), *mode its mode number.
void initgraph(int16_t* driver, int16_t* mode, const char* path);
void closegraph();
int16_t getmaxx();  // width - 1
int16_t getmaxy();  // height - 1

void setcolor(int16_t colour);
void setbkcolor(int16_t colour);  // colour 0 is shown as this colour in the window
void setlinestyle(int16_t style, uint16_t pattern, int16_t thickness);
void setfillstyle(int16_t pattern, int16_t colour);

// Polygon of n points (x0, y0, x1, y1, ...): inside filled with the fill
// colour, then the outline in the current colour and line width.
void fillpoly(int16_t n, const int16_t* points);
// Ellipse outline in the current colour, inside in the fill colour.
void fillellipse(int16_t x, int16_t y, int16_t xradius, int16_t yradius);
// Lines in the current colour and width; a thick (3) line is three pixels
// across, centred on the ideal line.
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom);
void putpixel(int16_t x, int16_t y, int16_t colour);
uint16_t getpixel(int16_t x, int16_t y);  // 0 outside the screen

// Text: font, direction and size 1..10 (size 4 is a stroked font's design
// size); setusercharsize scales a stroked font by mx/dx across and my/dy
// down, relative to size 4, until the next settextstyle.
void settextstyle(int16_t font, int16_t direction, int16_t size);
void setusercharsize(int16_t mx, int16_t dx, int16_t my, int16_t dy);
void settextjustify(int16_t horizontal, int16_t vertical);
// Draws text in the current colour at (x, y) as justified: horizontally the
// text's width is placed left of, around or right of x; vertically its height
// below, around or above y (top, centre, bottom). The 8 x 8 font draws
// character n of a string in the cell at x + 8n.
void outtextxy(int16_t x, int16_t y, const char* text);
int16_t textwidth(const char* text);
int16_t textheight(const char* text);

// Image save and restore. imagesize is the byte count of a saved rectangle
// (0xFFFF when it would not fit in 16 bits); getimage stores the rectangle,
// putimage puts it back with its top left corner at (left, top).
uint16_t imagesize(int16_t left, int16_t top, int16_t right, int16_t bottom);
void getimage(int16_t left, int16_t top, int16_t right, int16_t bottom, void* buffer);
void putimage(int16_t left, int16_t top, const void* buffer, int16_t op);
