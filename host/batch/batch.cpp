// --fit: every series of the files fitted in turn, the results gathered on
// standard output in large writes.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/batch/batch.hpp"
#include "host/files/files.hpp"
#include "pc/convert.hpp"

namespace {

// ---------------------------------------------------------------- output

// Standard output of the batch, gathered in large writes. In the text form
// a heading names each series once a second one shows that there is more
// than one; until then the first series' results are held back.
struct batchoutput {
  fitformat format = fitformat::text;
  std::string buffer;
  std::string heldheading, held;
  int series = 0;
  bool headed = false;  // a series has been shown under its heading
  int error = 0;        // errno of a write that failed

  void put(const std::string& text) {
    buffer += text;
    if (buffer.size() >= BLOCKSIZE) flush();
  }

  void flush() {
    if (!buffer.empty() && error == 0 && std::fwrite(buffer.data(), 1, buffer.size(), stdout) != buffer.size())
      error = errno != 0 ? errno : EIO;
    buffer.clear();
  }

  void show(const std::string& heading, const std::string& text) {
    if (text.empty()) return;
    put(std::string(headed ? "\n" : "") + "==> " + heading + " <==\n" + text);
    headed = true;
  }

  void result(const std::string& heading, const std::string& text) {
    if (format != fitformat::text) {
      put(text);
      return;
    }
    if (++series == 1) {
      heldheading = heading;
      held = text;
      return;
    }
    if (series == 2) show(heldheading, held);
    show(heading, text);
  }

  // False (said on standard error) when standard output failed.
  bool finish() {
    if (format == fitformat::text && series == 1) put(held);
    flush();
    if (std::fflush(stdout) != 0 && error == 0) error = errno;
    if (std::ferror(stdout) && error == 0) error = EIO;
    if (error == 0) return true;
    std::fprintf(stderr, "trendal: standard output: %s\n", std::strerror(error));
    return false;
  }
};

}  // namespace

int fitseriesfiles(const std::vector<std::string>& paths, fitformat format) {
  batchoutput output;
  output.format = format;
  if (format == fitformat::csv) output.put(csvheader());
  bool refused = false;
  for (const std::string& path : paths) {
    const bool standardinput = path == "-";
    // The name a series goes by: its file, or standard input's series number.
    auto heading = [&](int k) {
      return standardinput ? "(standard input), series " + std::to_string(k) : escapedtext(path);
    };
    auto refuse = [&](int k, long line, const std::string& why) {
      refused = true;
      sayrefusal(path, line, why);
      output.result(heading(k), refusalresults(format, path, k, line, why));
    };
    textinput in;
    std::string why;
    if (!openinput(in, path, why)) {
      refuse(1, 0, why);
      continue;
    }
    int k = 0;
    for (bool more = true; more && output.error == 0;) {
      seriesread s;
      switch (readseries(in, standardinput, s)) {
        case readresult::points:
          putstore(s);
          k++;
          if (format == fitformat::text) {
            output.result(heading(k), fitresults(format, path, k));
          } else {
            appendresults(output.buffer, format, path, k);
            output.put("");
          }
          break;
        case readresult::refused: refuse(++k, s.line, s.refusal); break;
        case readresult::nothing: break;
        case readresult::end: more = false; break;
      }
      more = more && standardinput;
    }
    // Standard input that held no series at all is refused as an empty file is.
    if (k == 0) refuse(1, in.line == 0 ? 1 : in.line, "no points");
    closeinput(in);
    if (output.error != 0) break;
  }
  if (!output.finish()) return 1;
  return refused ? 2 : 0;
}
