// The coefficient listing and the RMS error Q of each fit: the result texts,
// and their drawing into the degree's block of the results table.
//
// The texts are made apart from the drawing so that the batch fit prints the
// very texts the results table shows. Q is evaluated in double from the single
// coefficients, each product and sum formed in extended precision and rounded
// to double, as the results table's last digits depend on it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// "%.*f" of a finite v, with "+" before a value that is not negative when
// plus: the very characters of printf, which rounds the exact binary value
// as to_chars does; to_chars, where the standard library has it, is some
// four times as fast, which a batch of a million fits feels.
static std::string fixedtext(double v, int decimals, bool plus) {
  char buffer[400];  // "%f" of the largest double runs to 316 characters
  char* start = buffer + 1;
#ifdef __cpp_lib_to_chars
  char* end = std::to_chars(start, buffer + sizeof buffer, v, std::chars_format::fixed, decimals).ptr;
#else
  char* end = start + std::snprintf(start, sizeof buffer - 1, "%.*f", decimals, v);
#endif
  if (plus && *start != '-') *--start = '+';
  return std::string(start, end);
}

// units / 10^decimals in fixed form with that many decimals (units >= 0),
// written to end at end; where it starts.
static char* fixeddigits(char* end, int64_t units, int decimals) {
  char* p = end;
  for (int k = 0; k < decimals; k++, units /= 10) *--p = static_cast<char>('0' + units % 10);
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + units % 10);
    units /= 10;
  } while (units > 0);
  return p;
}

// "%+.4f" of a single below 10^6 in magnitude (the only ones whose fixed
// form a term shows), written to end at end; where it starts. A single's
// significand has 24 bits and 10000 < 2^14, so v * 10000 is exact in
// double, and its nearest integer, ties to even (the default rounding,
// which printf follows), holds the very digits printf writes; made so, a
// term costs a tenth of printf's time.
static char* termdigits(char* end, double v) {
  char* p = fixeddigits(end, static_cast<int64_t>(std::nearbyint(std::fabs(v) * 10000.0)), 4);
  *--p = std::signbit(v) ? '-' : '+';
  return p;
}

// "%.6f" of a Q from 0 to 10^9, written to end at end; where it starts, or
// null where the digits are not certain without exact arithmetic (to_chars
// then writes them). q 10^6 in double is within a 2^-53 part of the exact
// product, so its nearest integer is the exact product's, which printf's
// digits are, unless the fraction lies within that of a half.
static char* quickq(char* end, double q) {
  if (!(q >= 0.0 && q < 1e9)) return nullptr;
  const double scaled = q * 1e6;
  auto units = static_cast<int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(units);
  if (std::fabs(fraction - 0.5) <= scaled * 0x1p-51) return nullptr;
  if (fraction > 0.5) units++;
  return fixeddigits(end, units, 6);
}

// `text` cut to `width` characters while that drops only decimals (the text
// up to its decimal point fits), else the exponent form of v; in place.
static void fittext(std::string& text, double v, size_t width, bool sign) {
  if (text.size() <= width) return;
  const size_t point = text.find('.');
  if (point != std::string::npos && point <= width) {
    text.resize(width);
  } else {
    text = exponenttext(v, width, sign);
  }
}

// "%+6.4lf" cut to 7 characters while the cut drops only decimals: 1234.5
// shows "+1234.5", 123456.7 "+123456"; a value with more integer digits than
// fit takes the exponent form ("-5.86e6") instead of losing them. An
// infinite coefficient (a single overflowed by a nearly singular system) is
// padded so that the term still takes its 9 characters. The 9 characters
// are written at out.
static void writeterm(char* out, float a, int16_t j) {
  const double v = static_cast<double>(a);
  std::string text;
  if (std::fabs(v) < 1e6) {
    // The fixed form keeps its decimal point in the first 7 characters.
    char digits[24];
    std::memcpy(out, termdigits(digits + sizeof digits, v), 7);
  } else if (!std::isfinite(v)) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%+6.4lf", v);
    text = buffer;
    if (text.size() < 7) text.insert(0, 7 - text.size(), ' ');
    std::memcpy(out, text.data(), 7);
  } else {
    text = fixedtext(v, 4, true);  // never under 7 characters here
    fittext(text, v, 7, true);
    std::memcpy(out, text.data(), 7);
  }
  std::memcpy(out + 7, termsuffix[j], 2);
}

std::string termtext(float a, int16_t j) {
  char text[9];
  writeterm(text, a, j);
  return std::string(text, 9);
}

// Line `line` holds the terms 2 line and 2 line + 1, the second only while
// it is within the degree.
void appendcoefficientline(std::string& out, const float* c, int16_t n, int16_t line) {
  const int16_t i = static_cast<int16_t>(2 * line);
  char text[18];
  writeterm(text, c[i], i);
  if (i + 1 <= n) writeterm(text + 9, c[i + 1], static_cast<int16_t>(i + 1));
  out.append(text, i + 1 <= n ? 18 : 9);
}

std::string coefficientline(const float* c, int16_t n, int16_t line) {
  std::string text;
  appendcoefficientline(text, c, n, line);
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
  std::string text;
  char digits[24];
  char* end = digits + sizeof digits;
  if (const char* start = quickq(end, q)) {
    text.assign(start, static_cast<size_t>(end - start));
  } else if (std::isfinite(q)) {
    text = fixedtext(q, 6, false);
  } else {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%-9lf", q);
    text = buffer;
  }
  if (text.size() < QWIDTH) text.append(QWIDTH - text.size(), ' ');
  fittext(text, q, QWIDTH, false);
  return text;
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
