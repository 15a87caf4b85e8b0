// The exchange-method solver: Jordan elimination by exchange steps on the
// labelled tableau that buildnormal leaves.
//
// Row i stands for (variable of rowlabel[i]) = tableau[i][0]
// - sum over j of tableau[i][j] x (variable of collabel[j]). Labels 1..N are
// the unknowns a0..an, labels N+1..2N the residuals of the equations. Each
// exchange moves one residual into a column and one unknown into a row; the
// elimination ends when no residual row has a usable right-hand side, or the
// chosen row has no usable coefficient. Numerical trouble is never reported:
// an unknown left in a column reads 0, giving a lower-degree fit.
#include <cmath>

#include "approx/approx.hpp"

// The double nearest 1e-5, held exactly in extended precision. The threshold
// is absolute and is compared with magnitudes rounded to double.
const extended PIVOT_EPS = static_cast<extended>(1e-5);

// Exchange steps of the last solve, for the batch fit's report.
int16_t nexchanges = 0;
// Polynomials solved since the start, so that a front end can tell when new results were drawn.
uint32_t nsolved = 0;

static bool usable(extended x) { return std::fabs(static_cast<double>(x)) > PIVOT_EPS; }

void solvepolynomial(int16_t n, float* coefficients) {
  nunknowns = static_cast<int16_t>(n + 1);
  exchangesolve();
  extractsolution(coefficients);
  nsolved++;
}

void exchangesolve() {
  const int16_t N = nunknowns;
  for (int16_t j = 1; j <= N; j++) collabel[j] = j;
  for (int16_t i = 1; i <= N; i++) rowlabel[i] = static_cast<int16_t>(N + i);
  nexchanges = 0;
  for (;;) {
    findpivotrow();
    if (pivotrow == 0) return;
    findpivotcolumn();
    if (pivotcol == 0) return;
    exchangestep();
    nexchanges++;
  }
}

// The row is chosen by its right-hand side, not by a coefficient; the first
// residual row that qualifies wins.
void findpivotrow() {
  pivotrow = 0;
  for (int16_t i = 1; i <= nunknowns; i++)
    if (rowlabel[i] > nunknowns && usable(tableau[i][0])) {
      pivotrow = i;
      return;
    }
}

// The first column of the pivot row that still holds an unknown and has a
// usable entry; column 0 is the constant column and never a candidate.
void findpivotcolumn() {
  pivotcol = 0;
  for (int16_t j = 1; j <= nunknowns; j++)
    if (collabel[j] <= nunknowns && usable(tableau[pivotrow][j])) {
      pivotcol = j;
      return;
    }
}

// One exchange at (pivotrow, pivotcol). The working copies are doubles; the
// tableau updates are formed in extended precision. The pivot row keeps its
// sign and the pivot column takes the change of sign.
void exchangestep() {
  const int16_t N = nunknowns, r = pivotrow, s = pivotcol;
  double c[7] = {};
  double w[7] = {};
  const double p = static_cast<double>(static_cast<extended>(1) / tableau[r][s]);
  for (int16_t i = 1; i <= N; i++) c[i] = static_cast<double>(tableau[i][s]);
  for (int16_t j = 0; j <= N; j++) w[j] = static_cast<double>(tableau[r][j] * static_cast<extended>(p));
  for (int16_t i = 1; i <= N; i++) {
    if (i == r) continue;
    for (int16_t j = 0; j <= N; j++) {
      if (j == s) continue;
      tableau[i][j] = tableau[i][j] - static_cast<extended>(c[i]) * static_cast<extended>(w[j]);
    }
  }
  for (int16_t i = 1; i <= N; i++)
    if (i != r) tableau[i][s] = -static_cast<extended>(c[i]) * static_cast<extended>(p);
  for (int16_t j = 0; j <= N; j++)
    if (j != s) tableau[r][j] = static_cast<extended>(w[j]);
  tableau[r][s] = static_cast<extended>(p);
  const int16_t label = collabel[s];
  collabel[s] = rowlabel[r];
  rowlabel[r] = label;
}

// An unknown exchanged into a row takes that row's right-hand side; one still
// in a column reads 0. Entries from N upward are left alone.
void extractsolution(float* coefficients) {
  const int16_t N = nunknowns;
  for (int16_t j = 0; j < N; j++) coefficients[j] = 0.0f;
  for (int16_t i = 1; i <= N; i++)
    if (rowlabel[i] <= N) coefficients[rowlabel[i] - 1] = static_cast<float>(tableau[i][0]);
}
