// The coefficient listing and the RMS error Q of each fit: the result texts,
// and their drawing into the degree's block of the results table.
//
// The texts are made apart from the drawing so that the batch fit prints the
// very texts the results table shows. Q is evaluated in double from the single
// coefficients, each product and sum formed in extended precision and rounded
// to double, as the results table's last digits depend on it.
#include <cmath>
#include <cstdio>

#include "app/app.hpp"
#include "approx/approx.hpp"
#include "platform/graphics.hpp"
#include "series/series.hpp"
#include "ui/ui.hpp"

// clang-format off
static const char termsuffix[6][3] = {"  ", "t ", "t2", "t3", "t4", "t5"};
static const char blocks8[]  = "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB";
static const char blocks13[] = "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB";
static const float textleft  = 222;   // left end of the results table's texts
static const int16_t qoffset = 18;    // Q value after the "Q=" label
// clang-format on

// "%+6.4lf" cut to 7 characters: large magnitudes lose decimals, then digits.
// A finite value always gives at least 7 characters; an infinite coefficient
// (a single overflowed by a nearly singular system) is padded so that the term
// still takes its 9 characters.
std::string termtext(float a, int16_t j) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%+6.4lf", static_cast<double>(a));
  std::string text(buffer);
  if (text.size() < 7) text.insert(0, 7 - text.size(), ' ');
  return text.substr(0, 7) + termsuffix[j];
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

// Horner from the single coefficients; needs npoints >= 1.
double rmserror(const float* c, int16_t n) {
  double sum = 0.0;
  for (int16_t k = 0; k < npoints; k++) {
    const extended t = static_cast<extended>(tval[k]);
    double v = static_cast<double>(c[n]);
    for (int16_t i = static_cast<int16_t>(n - 1); i >= 0; i--)
      v = static_cast<double>(static_cast<extended>(c[i]) + static_cast<extended>(v) * t);
    const double d = static_cast<double>(static_cast<extended>(v) -
                                         static_cast<extended>(yval[k]));
    sum = static_cast<double>(static_cast<extended>(sum) +
                              static_cast<extended>(d) * static_cast<extended>(d));
  }
  const double m = static_cast<double>(static_cast<extended>(sum) /
                                       static_cast<extended>(npoints));
  return static_cast<double>(std::sqrt(static_cast<extended>(m)));
}

std::string qtext(double q) {
  char buffer[400];  // "%lf" of the largest double runs to 316 characters
  std::snprintf(buffer, sizeof buffer, "%-9lf", q);
  return buffer;
}

std::string headingtext(int16_t n) {
  std::string text = "n=      y(t)=";
  text[2] = static_cast<char>('0' + n);
  return text;
}

// tableright - 222 xscale + 18 in extended precision, truncated once.
static int16_t qx() {
  return trunc16(static_cast<extended>(tableright) -
                 static_cast<extended>(xscale) * static_cast<extended>(textleft) +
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
    drawlabel(colordisplay, qx(), y, 0, panel, panel, LEFT_TEXT, TOP_TEXT, blocks8);
    for (int16_t j = 0; j <= resultrow[d] - resultrow[d - 1] - 4; j++) {
      const int16_t yj =
          static_cast<int16_t>(rowy(static_cast<int16_t>(resultrow[d - 1] + j - 2)) - 2);
      drawlabel(colordisplay, x, yj, 0, panel, panel, LEFT_TEXT, TOP_TEXT, blocks13);
    }
  }
}
