// One series of an input, read whole before the series store is touched:
// for --series, --edit and the page (loadseriesfile), and for each series
// of the batch fit.
#include <cstdio>
#include <cstring>

#include "approx/approx.hpp"
#include "host/files/files.hpp"
#include "pc/convert.hpp"

namespace {

bool blankline(const std::string& text) {
  for (char c : text)
    if (!asciispace(c)) return false;
  return true;
}

// The rest of a refused series of standard input, up to the next blank
// line: its lines are counted, not read.
void passover(textinput& in) {
  std::string& text = in.text;
  bool toolong = false;
  if (in.cut) skiprest(in);
  while (readline(in, text, toolong)) {
    in.line++;
    if (toolong) {
      skiprest(in);
    } else if (blankline(text)) {
      break;
    }
  }
  in.passing = false;
}

}  // namespace

// One series: the whole input, or with blankends the lines up to the next
// blank line (blank lines before them are skipped). A refused series of
// standard input is refused at its line, the rest passed over by the next
// call; a read error ends the input.
readresult readseries(textinput& in, bool blankends, seriesread& s) {
  s.count = 0;
  s.line = 0;
  s.refusal.clear();
  for (int16_t k = 0; k < MAXPOINTS; k++) s.t[k] = s.y[k] = 0.0f;
  if (in.passing) passover(in);
  std::string& text = in.text;
  seriesshape shape;
  bool toolong = false, started = false;
  while (readline(in, text, toolong)) {
    in.line++;
    if (toolong) {
      // A run of NUL bytes is binary, not a long line.
      s.refusal = text.find('\0') != std::string::npos ? NULREFUSAL
                                                       : "line longer than " + std::to_string(MAXLINE) + " characters";
    } else if (blankline(text)) {
      if (blankends && started) break;
      continue;
    } else {
      s.refusal = readseriesline(s, text, shape);
    }
    started = true;
    if (!s.refusal.empty()) {
      s.line = in.line;
      in.passing = blankends;
      break;
    }
  }
  if (in.error != 0 && s.refusal.empty()) {
    s.line = in.line + 1;
    s.refusal = std::string("cannot read: ") + std::strerror(in.error);
    in.error = 0;  // said once; the input is at its end
    in.passing = false;
    started = true;
  }
  if (!s.refusal.empty()) return readresult::refused;
  if (blankends && !started) return readresult::end;
  if (s.count == 0) {
    if (blankends) return readresult::nothing;
    s.line = in.line == 0 ? 1 : in.line;
    s.refusal = "no points";
    return readresult::refused;
  }
  return readresult::points;
}

std::string shownname(const std::string& path) { return path == "-" ? "(standard input)" : escapedtext(path); }

void putstore(const seriesread& s) {
  npoints = s.count;
  for (int16_t k = 0; k < MAXPOINTS; k++) {
    tval[k] = s.t[k];
    yval[k] = s.y[k];
  }
}

void sayrefusal(const std::string& path, long line, const std::string& why) {
  const std::string where = line > 0 ? ":" + std::to_string(line) : "";
  std::fprintf(stderr, "trendal: %s%s: %s\n", shownname(path).c_str(), where.c_str(), why.c_str());
}

int loadseriesfile(const std::string& path) {
  textinput in;
  std::string why;
  if (!openinput(in, path, why)) {
    sayrefusal(path, 0, why);
    return 2;
  }
  seriesread s;
  const readresult got = readseries(in, false, s);
  closeinput(in);
  if (got != readresult::points) {
    sayrefusal(path, s.line, s.refusal);
    return 2;
  }
  putstore(s);
  return 0;
}
