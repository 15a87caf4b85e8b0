// Series files for --series and --fit: one point a line, t and y as decimal
// numbers separated by blanks, a tab, a comma or a semicolon; "#" starts a
// comment; empty lines are skipped; 1 to 20 points, each value 0..10.
#pragma once
#include <string>

// Fills npoints, tval and yval (all 20 entries cleared first) from the file
// ("-" is standard input) and returns 0; or writes "FILE:LINE: what is wrong"
// to standard error, leaves the series store as it was and returns 2.
int loadseriesfile(const std::string& path);

// --fit: loads the file, fits degrees 1..5 and prints each degree's result
// texts as the results table shows them: the heading, each coefficient line,
// "Q=" and the Q text, one a line. With json, one JSON document instead:
//   {"points": [[t, y], ...], "fits": [{"degree": 1, "coefficients": [a0, a1],
//    "q": Q, "exchanges": k, "text": [the lines above]}, ... degree 5]}
// with the stored single values and the double Q, each the shortest decimal
// that reads back to the same value. Returns the exit status; a refused file
// prints nothing on standard output.
int fitseriesfile(const std::string& path, bool json = false);
