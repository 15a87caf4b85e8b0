// The batch fitter, --fit: every series of the files fitted with degrees 1
// to 5, the results written as the results table shows them, as JSON Lines
// or as CSV. The libraries of the window and of PDF pages are never loaded
// by a batch run.
#pragma once
#include <string>
#include <vector>

// How --fit writes its results: the result texts, JSON Lines or CSV.
enum class fitformat { text, json, csv };

// --fit: fits degrees 1..5 to each series of the files, in the order given.
// A named file is one series, blank lines and all; "-" is standard input,
// whose series are separated by blank lines (one or more; comments alone
// are no series). A refused file or series is said on standard error as
// loadseriesfile says it, given its line of JSON or CSV with the error, and
// the others are fitted. With more than one series the text form heads each
// with "==> NAME <==". Returns 0; 2 when a file or series was refused; 1 when
// the results could not be written.
int fitseriesfiles(const std::vector<std::string>& paths, fitformat format = fitformat::text);

// The results of the series now in the store (npoints >= 1), fitted as the
// fitting run fits it (it rebuilds powers, tableau and coef), formatted as
// --fit writes them; file and series name it in JSON and CSV ("-" and a
// series number for standard input):
// - text: for each degree the heading, each coefficient line, "Q=" and the
//   Q text, one a line, as the results table shows them;
// - json: one line {"file": F, "series": K, "points": [[t, y], ...],
//   "fits": [{"degree": 1, "coefficients": [a0, a1], "q": Q, "exchanges": k,
//   "complete": true, "text": [the lines above]}, ... degree 5]};
// - csv: a row per degree under csvheader(): file, series, degree, c0..c5
//   (empty past the degree), q, exchanges, complete, error (empty).
// The stored singles and the double Q are written as the shortest decimals
// that read back to the same values; a value too large for its precision is
// null in JSON and inf or -inf in CSV. complete is false when the exchange
// method stopped before it had exchanged every unknown.
std::string fitresults(fitformat format, const std::string& file = "-", int series = 1);
std::string csvheader();

// ---------------------------------------------------------------- within this folder

// fitresults appended to out, so that the batch writes straight into its
// output; and the JSON or CSV line of a refused series ("" for text).
void appendresults(std::string& out, fitformat format, const std::string& file, int series);
std::string refusalresults(fitformat format, const std::string& file, int series, long line, const std::string& why);
