// Series files for --series, --edit and --fit, the batch fit of --fit, and
// the series kept by --save and --edit.
//
// A series file holds one point a line: t and y as decimal numbers separated
// by blanks, a tab, a comma or a semicolon; "#" starts a comment; empty lines
// are skipped; the first line that is neither empty nor a comment may be a
// header row of two names; 1 to 20 points, each value 0..10. A field may
// stand in double quotes. In a line whose t and y a semicolon separates, and
// inside quotes, a comma between two digits is a decimal comma. The file is
// UTF-8 (a byte order mark is skipped) or UTF-16 with a byte order mark
// (either byte order); a line has at most 4096 bytes (as UTF-8).
#pragma once
#include <string>
#include <vector>

// Fills npoints, tval and yval (all 20 entries cleared first) from the file
// ("-" is standard input, read as one series) and returns 0; or writes
// "trendal: FILE:LINE: what is wrong" to standard error, leaves the series
// store as it was and returns 2.
int loadseriesfile(const std::string& path);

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

// The series store as the text of a series file, a line "t y" a point, each
// value the shortest decimal that the loader reads back to the stored single.
std::string seriesfiletext();

// Writes the series store as a series file (seriesfiletext). A
// regular file is replaced whole only once the new one is written (with
// keepprevious the old one is kept as FILE~); a device or pipe is written as
// it stands. False, with the reason in why, when it cannot be written.
bool saveseriesfile(const std::string& path, bool keepprevious, std::string& why);
