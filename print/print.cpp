// The print format choice and the screen hardcopy: a small dialog picks A4
// (the screen turned 90 degrees, 8 columns per print line, single density) or
// A5 (upright, bands of 12 rows in three interleaved double-density passes),
// then the screen above the menu bar strip goes to the printer port as Epson
// ESC/P 9-pin bit-image graphics. Colours 0 and 7 stay blank, every other
// colour prints a dot.
#include "print/print.hpp"

#include <algorithm>
#include <cstring>

#include "display/display.hpp"
#include "display/keys.hpp"
#include "display/texts.hpp"
#include "pc/graphics.hpp"
#include "pc/keyboard.hpp"
#include "pc/printer.hpp"
#include "ui/ui.hpp"

int8_t printformat = 0;
int16_t printmaxx = 0, printmaxy = 0;
int16_t printabort = 0;

// clang-format off
// Band row j of an A5 band is printed as dot rows 2j and 2j + 1; dot row d
// belongs to pass (d mod 3) + 1, pin 0x80 >> (d div 3).
const uint8_t passbits[3][12] = {
  // j:  0     1     2     3     4     5     6     7     8     9    10    11
  { 0x80, 0x40, 0x00, 0x20, 0x10, 0x00, 0x08, 0x04, 0x00, 0x02, 0x01, 0x00 },  // pass 1
  { 0x80, 0x00, 0x40, 0x20, 0x00, 0x10, 0x08, 0x00, 0x04, 0x02, 0x00, 0x01 },  // pass 2
  { 0x00, 0x80, 0x40, 0x00, 0x20, 0x10, 0x00, 0x08, 0x04, 0x00, 0x02, 0x01 },  // pass 3
};
// A4: the highest of a print line's eight screen columns fires the top pin.
const uint8_t rotbits[8] = { 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01 };

// Control bytes of the printer's command language, named apart from the key
// words of display/keys.hpp.
const uint8_t CTRL_NUL   = 0x00;
const uint8_t CTRL_LF    = 0x0A;
const uint8_t CTRL_CR    = 0x0D;
const uint8_t CTRL_ESC   = 0x1B;          // opens every command
const uint8_t CTRL_SUB   = 0x1A;          // never sent as a data byte ...
const uint8_t SUBSTITUTE = 0x18;          // ... but as this one, losing the dot of bit 0x02
const uint8_t SINGLEDENSITY = 0, DOUBLEDENSITY = 1;  // ESC * modes: 60 and 120 dots per inch
const uint8_t ABUTTING   = 24;            // 24/216 inch: eight pins, lines abut
const uint8_t DOTROW     = 1;             // 1/216 inch between the A5 passes
const uint8_t BANDREST   = 21;            // closing feed of a band: 1 + 1 + 1 + 21 = 24
const uint8_t CLOSING    = 32;            // left set when a job ends
const int16_t LINEFILL   = 32;            // NUL bytes after every bit-image line
const int16_t BANDROWS   = 12;
const int16_t PASSBYTES  = 1000;          // widest screen the A5 buffers hold
const float   MENUSTRIP  = 42.0f;         // design rows of the menu bar, never printed
// clang-format on

static void send(uint8_t byte) { prnputc(byte); }

// Data bytes of a bit image: 0x1A goes out as 0x18 (see CTRL_SUB above).
static void senddata(uint8_t byte) { prnputc(byte == CTRL_SUB ? SUBSTITUTE : byte); }

static void sendimagehead(uint8_t mode, uint16_t n) {
  send(CTRL_ESC);
  send('*');
  send(mode);
  send(lowbyte(n));
  send(highbyte(n));
}

static bool printable(uint16_t colour) { return colour != BLACK && colour != LIGHTGRAY; }

uint8_t lowbyte(uint16_t n) { return static_cast<uint8_t>(n & 0xFF); }
uint8_t highbyte(uint16_t n) { return static_cast<uint8_t>(n >> 8); }

void setlinespacing(uint8_t n) {
  send(CTRL_ESC);
  send('3');
  send(n);
}

void checkabort() {
  if (kbhit() != 0 && getch() == KEY_ESC) printabort = 1;
}

void printlineend() {
  for (int16_t i = 0; i < LINEFILL; ++i) send(CTRL_NUL);
  send(CTRL_CR);
  send(CTRL_LF);
  checkabort();
}

int printrotated() {
  const uint16_t n = static_cast<uint16_t>(printmaxy + 1);
  setlinespacing(ABUTTING);
  int16_t col = printmaxx;
  while (col >= 0) {
    const int16_t span = std::min<int16_t>(col, 7);
    sendimagehead(SINGLEDENSITY, n);
    for (int16_t y = 0; y <= printmaxy; ++y) {
      uint8_t byte = 0;
      for (int16_t j = 0; j <= span; ++j)
        if (printable(getpixel(static_cast<int16_t>(col - j), y))) byte |= rotbits[j];
      senddata(byte);
    }
    printlineend();
    col = static_cast<int16_t>(col - span - 1);
    if (printabort != 0) return -1;
  }
  return 0;
}

int printbands() {
  uint8_t passbuf[3][PASSBYTES];
  // The buffers hold 1000 columns; a wider screen would be cut at its right.
  const int16_t lastx = std::min<int16_t>(printmaxx, PASSBYTES - 1);
  const uint16_t n = static_cast<uint16_t>(lastx + 1);
  setlinespacing(DOTROW);
  int16_t row = 0;
  while (row <= printmaxy) {
    const int16_t last = row + (BANDROWS - 1) <= printmaxy ? BANDROWS - 1 : static_cast<int16_t>(printmaxy - row);
    std::memset(passbuf, 0, sizeof passbuf);
    bool any = false;
    for (int16_t x = 0; x <= lastx; ++x)
      for (int16_t j = 0; j <= last; ++j)
        if (printable(getpixel(x, static_cast<int16_t>(row + j)))) {
          for (int p = 0; p < 3; ++p) passbuf[p][x] |= passbits[p][j];
          any = true;
        }
    if (any) {
      for (int p = 0; p < 3; ++p) {
        sendimagehead(DOUBLEDENSITY, n);
        for (int16_t x = 0; x <= lastx; ++x) senddata(passbuf[p][x]);
        printlineend();
      }
      setlinespacing(BANDREST);
    } else {
      setlinespacing(ABUTTING);
    }
    printlineend();
    setlinespacing(DOTROW);
    if (printabort != 0) return -1;
    row = static_cast<int16_t>(row + last + 1);
  }
  return 0;
}

int printimage(double yscale) {
  printmaxx = getmaxx();
  printmaxy = scaledpos(getmaxy(), yscale, -MENUSTRIP);
  prnopen();
  // The job is ended however the routine is left: a run that ends during it
  // (the window closed at a keyboard poll) still hands over what was sent.
  struct jobend {
    ~jobend() { prnclose(); }
  } end;
  printabort = 0;
  const int result = printformat <= 0 ? printrotated() : printbands();
  setlinespacing(CLOSING);
  prnclose();  // the last bytes out, then the printer's end; jobend finds it done
  return result;
}

void printscreen(int16_t format, double yscale) {
  // Only "not busy and selected" with no other status bit means go.
  if (biosprint(2, 0, 0) != 0x90) return;
  printformat = static_cast<int8_t>(format);
  printimage(yscale);
}

void printdialog(int16_t colorflag, int16_t width, int16_t height, double xscale, double yscale) {
  const int16_t left = static_cast<int16_t>(width / 3), right = static_cast<int16_t>((2 * width) / 3);
  const int16_t top = static_cast<int16_t>((2 * height) / 5), bottom = static_cast<int16_t>((3 * height) / 5);
  const int16_t cx = static_cast<int16_t>(width / 2);
  void* buffer = saveunder(left, top, right, bottom);
  if (buffer == nullptr) return;

  drawpanel(colorflag, left, right, top, bottom, colorflag, GREEN, WHITE);
  drawpanel(colorflag, scaledpos(cx, xscale, -24.0f), scaledpos(cx, xscale, 24.0f), scaledpos(bottom, yscale, -32.0f),
            scaledpos(bottom, yscale, -10.0f), colorflag, LIGHTRED, CYAN);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  drawlabel(colorflag, cx, scaledpos(bottom, yscale, -21.0f), BLACK, BLUE, WHITE, CENTER_TEXT, VCENTER_TEXT,
            texts->printesc);
  drawlabel(colorflag, cx, scaledpos(top, yscale, 15.0f), BLACK, WHITE, BLUE, CENTER_TEXT, VCENTER_TEXT,
            texts->printquestion);
  drawlabel(colorflag, cx, scaledpos(top, yscale, 34.0f), BLACK, WHITE, BLUE, CENTER_TEXT, VCENTER_TEXT,
            texts->printchoices[0]);
  drawlabel(colorflag, cx, scaledpos(top, yscale, 47.0f), BLACK, WHITE, BLUE, CENTER_TEXT, VCENTER_TEXT,
            texts->printchoices[1]);

  // An extended key's 0 and scan code are tested like any character.
  for (;;) {
    const int16_t c = getch();
    if (c == KEY_ESC || c == '1' || c == '2') {
      restoreunder(left, top, buffer);
      if (c != KEY_ESC) printscreen(c == '1' ? 0 : 1, yscale);
      return;
    }
  }
}
