// The batch fitter, --fit: every series of the files fitted with degrees 1
// to 5, the results written as the results table shows them, as JSON Lines
// or as CSV. The libraries of the window and of PDF pages are never loaded
// by a batch run.
#pragma once
#include <string>
#include <vector>

// How --fit writes its results: the result texts, JSON Lines or CSV.
enum class fitformat { text, json, csv };

// --fit: fits degrees 1..5 to each series of the files, in the order given,
// then of the files that the list filesfrom names ("-" standard input), one
// a line or, with nul, NUL-separated. A named file is one series, blank
// lines and all; "-" is standard input, whose series are separated by blank
// lines (one or more; comments alone are no series). A refused file or
// series is said on standard error as loadseriesfile says it, given its line
// of JSON or CSV with the error, and the others are fitted; a refused series
// of standard input is refused alone, and its lines up to the next blank
// line passed over. With more than one series the text form heads each with
// "==> NAME <==". Each series' results are written before the input is
// waited for (JSON and CSV; the text form writes the first series when a
// second or the end shows whether it needs its heading). Returns 0; 2 when a
// file, a series or the list was refused; 1 when the results could not be
// written.
int fitseriesfiles(const std::vector<std::string>& paths, fitformat format = fitformat::text,
                   const std::string& filesfrom = "", bool nul = false);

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

// The file's name as the format writes it (a JSON string, a CSV field; as
// it stands for text), made once a file. The results of the series in the
// store (fitresults) written under it at p, which has room for
// resultsroom(format, name) bytes; the end of what was written. And the
// JSON or CSV line of a refused series ("" for text).
std::string resultname(fitformat format, const std::string& file);
size_t resultsroom(fitformat format, const std::string& name);
char* writeresults(char* p, fitformat format, const std::string& name, long series);
std::string refusalresults(fitformat format, const std::string& file, long series, long line, const std::string& why);
