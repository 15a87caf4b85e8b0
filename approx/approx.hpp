// Approximation: the series store and the normal equations, the exchange
// solver, the coefficient listing and the chart.
#pragma once
#include <cstdint>
#include <string>

#include "pc/extended.hpp"

// Series store and numeric storage.
extern int16_t npoints;
extern float tval[20];
extern float yval[20];
extern const float samplet[11];
extern const float sampley[11];
extern float powers[20][6];
extern float coef[6];
extern extended tableau[7][7];
extern int16_t rowlabel[7];
extern int16_t collabel[7];
extern int16_t nunknowns;
extern int16_t pivotrow, pivotcol;
extern const extended PIVOT_EPS;

void buildpowers();
void buildnormal(int16_t n);

// Exchange solver; nexchanges counts the steps of the last exchangesolve,
// nsolved the polynomials solvepolynomial has solved since the start.
extern int16_t nexchanges;
extern uint32_t nsolved;
void solvepolynomial(int16_t n, float* coefficients);
void exchangesolve();
void findpivotrow();
void findpivotcolumn();
void exchangestep();
void extractsolution(float* coefficients);

// The polynomial c[0] + c[1] t + ... + c[n] t^n by Horner's rule from the
// single coefficients, each step formed in extended precision and rounded to
// double: the curve's samples and the residuals of Q.
double horner(const float* c, int16_t n, double t);

// Result texts, made apart from drawing so --fit prints the very same texts.
std::string termtext(float a, int16_t j);  // 9 characters
std::string coefficientline(const float* c, int16_t n, int16_t line);
int16_t coefficientlines(int16_t n);         // n div 2 + 1
double rmserror(const float* c, int16_t n);  // Q
std::string qtext(double q);                 // "%-9lf", at most 9 characters
std::string headingtext(int16_t n);          // "n=1     y(t)="
// A coefficient line appended to out, as the batch fit writes many.
void appendcoefficientline(std::string& out, const float* c, int16_t n, int16_t line);

void showcoefficients(int16_t n);
void clearresults();

// Chart.
void drawgrid();
void plotpoints();
void plotcurve(int16_t n);
