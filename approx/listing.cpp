// The coefficient listing and the RMS error Q of each fit: the result texts,
// and their drawing into the degree's block of the results table.
//
// The texts are made apart from the drawing so that the batch fit prints the
// very texts the results table shows. Q is evaluated in double from the single
// coefficients, each product and sum formed in extended precision and rounded
// to double, as the results table's last digits depend on it.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "approx/approx.hpp"
#include "display/display.hpp"
#include "pc/graphics.hpp"
#include "ui/ui.hpp"

// clang-format off
static const char    termsuffix[6][3] = {"  ", "t ", "t2", "t3", "t4", "t5"};
static const float   textleft   = 222;   // left end of the results table's texts
static const int16_t qoffset    = 18;    // Q value after the "Q=" label
static const size_t  QWIDTH     = 9;     // characters of the Q text, and of its blank
static const int16_t lineblocks = 13;    // blank of a coefficient line
// clang-format on

// `width` characters of a magnitude too large for its fixed form: the sign
// (when `sign`), a mantissa rounded to as many digits as fit, `e` and the
// exponent without sign or leading zeros (-5855228 in 7 is "-5.86e6").
// Fewer digits can move the rounding up a decade ("+1.0e10" from 9999600000),
// so each count of digits is formatted afresh until the text fits.
static std::string exponenttext(double v, size_t width, bool sign) {
  for (int digits = static_cast<int>(width); digits >= 1; digits--) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, std::fabs(v));
    std::string text(buffer);
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    text = text.substr(0, e) + "e" + std::to_string(exponent);
    if (sign) text.insert(0, 1, v < 0 ? '-' : '+');
    if (text.size() <= width) return text + std::string(width - text.size(), ' ');
  }
  return std::string(width, '*');  // not reached for a float or a double
}

// `text` cut to `width` characters while that drops only decimals (the text
// up to its decimal point fits), else the exponent form of v.
static std::string fittext(const std::string& text, double v, size_t width, bool sign) {
  if (text.size() <= width) return text;
  const size_t point = text.find('.');
  if (point != std::string::npos && point <= width) return text.substr(0, width);
  return exponenttext(v, width, sign);
}

// "%+6.4lf" cut to 7 characters while the cut drops only decimals: 1234.5
// shows "+1234.5", 123456.7 "+123456"; a value with more integer digits than
// fit takes the exponent form ("-5.86e6") instead of losing them. An
// infinite coefficient (a single overflowed by a nearly singular system) is
// padded so that the term still takes its 9 characters.
std::string termtext(float a, int16_t j) {
  char buffer[64];
  const double v = static_cast<double>(a);
  std::snprintf(buffer, sizeof buffer, "%+6.4lf", v);
  std::string text(buffer);
  if (!std::isfinite(v)) {
    if (text.size() < 7) text.insert(0, 7 - text.size(), ' ');
    return text.substr(0, 7) + termsuffix[j];
  }
  return fittext(text, v, 7, true) + termsuffix[j];
}

// Line `line` holds the terms 2 line and 2 line + 1, the second only while
// it is within the degree.
std::string coefficientline(const float* c, int16_t n, int16_t line) {
  const int16_t i = static_cast<int16_t>(2 * line);
  std::string text = termtext(c[i], i);
  if (i + 1 <= n) text += termtext(c[i + 1], static_cast<int16_t>(i + 1));
  return text;
}

int16_t coefficientlines(int16_t n) { return static_cast<int16_t>(n / 2 + 1); }

double horner(const float* c, int16_t n, double t) {
  double v = static_cast<double>(c[n]);
  for (int16_t i = static_cast<int16_t>(n - 1); i >= 0; i--)
    v = static_cast<double>(static_cast<extended>(c[i]) + static_cast<extended>(v) * static_cast<extended>(t));
  return v;
}

// Needs npoints >= 1. A single t is exact as a double, so the evaluation
// sees the very abscissa the store holds.
double rmserror(const float* c, int16_t n) {
  double sum = 0.0;
  for (int16_t k = 0; k < npoints; k++) {
    const double v = horner(c, n, static_cast<double>(tval[k]));
    const double d = static_cast<double>(static_cast<extended>(v) - static_cast<extended>(yval[k]));
    sum = static_cast<double>(static_cast<extended>(sum) + static_cast<extended>(d) * static_cast<extended>(d));
  }
  const double m = static_cast<double>(static_cast<extended>(sum) / static_cast<extended>(npoints));
  return static_cast<double>(std::sqrt(static_cast<extended>(m)));
}

// "%-9lf", at most 9 characters: a longer text is cut while only decimals
// go, else Q takes the exponent form (Q is never negative).
std::string qtext(double q) {
  char buffer[400];  // "%lf" of the largest double runs to 316 characters
  std::snprintf(buffer, sizeof buffer, "%-9lf", q);
  return fittext(buffer, q, QWIDTH, false);
}

std::string headingtext(int16_t n) {
  std::string text = "n=      y(t)=";
  text[2] = static_cast<char>('0' + n);
  return text;
}

// tableright - 222 xscale + 18 in extended precision, truncated once.
static int16_t qx() {
  return trunc16(static_cast<extended>(tableright) - static_cast<extended>(xscale) * static_cast<extended>(textleft) +
                 static_cast<extended>(qoffset));
}

void showcoefficients(int16_t n) {
  settextstyle(SMALL_FONT, HORIZ_DIR, 4);
  const int16_t x = colx(textleft);
  for (int16_t j = 0; j < coefficientlines(n); j++) {
    const std::string text = coefficientline(coef, n, j);
    const int16_t y = static_cast<int16_t>(rowy(static_cast<int16_t>(resultrow[n - 1] + j - 2)) - 4);
    drawlabel(colordisplay, x, y, 0, LIGHTGRAY, LIGHTGREEN, LEFT_TEXT, TOP_TEXT, text.c_str());
  }
  const std::string q = qtext(rmserror(coef, n));
  settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
  const int16_t y = static_cast<int16_t>(rowy(static_cast<int16_t>(resultrow[n] - 5)) - 2);
  drawlabel(colordisplay, qx(), y, 0, LIGHTGRAY, LIGHTBLUE, LEFT_TEXT, TOP_TEXT, q.c_str());
}

// Relies on the default 8 x 8 font at size 1 being in force. A coefficient
// line is blanked at rowy - 2 although it is drawn at rowy - 4.
void clearresults() {
  const int16_t panel = static_cast<int16_t>(7 * colordisplay);
  const int16_t x = colx(textleft);
  for (int16_t d = 1; d <= 5; d++) {
    const int16_t y = static_cast<int16_t>(rowy(static_cast<int16_t>(resultrow[d] - 5)) - 2);
    drawlabel(colordisplay, qx(), y, 0, panel, panel, LEFT_TEXT, TOP_TEXT, fullblocks(static_cast<int16_t>(QWIDTH)));
    for (int16_t j = 0; j <= resultrow[d] - resultrow[d - 1] - 4; j++) {
      const int16_t yj = static_cast<int16_t>(rowy(static_cast<int16_t>(resultrow[d - 1] + j - 2)) - 2);
      drawlabel(colordisplay, x, yj, 0, panel, panel, LEFT_TEXT, TOP_TEXT, fullblocks(lineblocks));
    }
  }
}
