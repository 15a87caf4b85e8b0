// The series store and the numeric working storage of the fits, the power
// table and the normal equations.
//
// Precisions are part of the result: the series, the powers and the
// coefficients are single, the tableau and its sums extended (x87, 64-bit
// significand). The products and sums below are written with extended
// casts because x86-64 would otherwise evaluate them in SSE (and the
// software type accepts no implicit narrowing).
#include "approx/approx.hpp"

int16_t npoints = 0;
float tval[20] = {};
float yval[20] = {};

// clang-format off
const float samplet[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const float sampley[11] = {2, 1, 1, 2, 4, 4, 3, 5, 8, 9, 8};
// clang-format on

float powers[20][6] = {};
float coef[6] = {};
extended tableau[7][7] = {};
int16_t rowlabel[7] = {};
int16_t collabel[7] = {};
int16_t nunknowns = 0;
int16_t pivotrow = 0, pivotcol = 0;

// t^j by j successive single multiplications, each product rounded to single:
// not the correctly rounded power (the cube of 1.7 comes out as 4.9130001).
void buildpowers() {
  for (int16_t k = 0; k < 20; k++)
    for (int16_t j = 0; j < 6; j++) powers[k][j] = 0.0f;
  for (int16_t k = 0; k < npoints; k++) {
    powers[k][0] = 1.0f;
    for (int16_t j = 1; j < 6; j++)
      powers[k][j] = static_cast<float>(static_cast<extended>(powers[k][j - 1]) * static_cast<extended>(tval[k]));
  }
}

// Row i + 1 is the equation of index i: the sums of t^i t^j in columns
// 1..N and of t^i y in column 0. A product of two singles is exact in
// extended precision; each addition rounds to extended.
void buildnormal(int16_t n) {
  const int16_t N = static_cast<int16_t>(n + 1);
  for (int16_t i = 0; i < 7; i++)
    for (int16_t j = 0; j < 7; j++) tableau[i][j] = extended(0);
  for (int16_t i = 0; i < N; i++) {
    for (int16_t j = 0; j < N; j++) {
      extended s = extended(0);
      for (int16_t k = 0; k < npoints; k++)
        s = s + static_cast<extended>(powers[k][i]) * static_cast<extended>(powers[k][j]);
      tableau[i + 1][j + 1] = s;
      tableau[j + 1][i + 1] = s;
    }
    extended s = extended(0);
    for (int16_t k = 0; k < npoints; k++) s = s + static_cast<extended>(powers[k][i]) * static_cast<extended>(yval[k]);
    tableau[i + 1][0] = s;
  }
}
