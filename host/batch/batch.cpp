// --fit: every series of the files fitted in turn, the results gathered on
// standard output in large writes, and written out whenever the input would
// keep them waiting.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/batch/batch.hpp"
#include "host/files/files.hpp"
#include "pc/convert.hpp"

namespace {

// ---------------------------------------------------------------- output

// Standard output of the batch, gathered in large writes: buffer holds
// used bytes (its size is only its room). In the text form a heading names
// each series once a second one shows that there is more than one; until
// then the first series' results are held back.
struct batchoutput {
  fitformat format = fitformat::text;
  std::string buffer;
  size_t used = 0;
  std::string heldheading, held;
  int series = 0;
  bool headed = false;  // a series has been shown under its heading
  int error = 0;        // errno of a write that failed

  // Room for n more bytes, where the next ones go.
  char* room(size_t n) {
    if (buffer.size() < used + n) buffer.resize(std::max(used + n, 2 * BLOCKSIZE));
    return buffer.data() + used;
  }

  // The bytes written up to end are output.
  void wrote(const char* end) {
    used = static_cast<size_t>(end - buffer.data());
    if (used >= BLOCKSIZE) flush();
  }

  void put(const std::string& text) {
    char* at = room(text.size());
    std::memcpy(at, text.data(), text.size());
    wrote(at + text.size());
  }

  // (writeall: host/system's, which host/files/files.hpp includes)
  void flush() {
    if (used > 0 && error == 0 && !writeall(1, buffer.data(), used)) error = errno;
    used = 0;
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
    if (error == 0) return true;
    std::fprintf(stderr, "trendal: standard output: %s\n", std::strerror(error));
    return false;
  }
};

// Called before a read of the input would wait: what is ready goes out.
void beforewait(void* output) { static_cast<batchoutput*>(output)->flush(); }

// One run of the batch: the files fitted in turn into one output.
struct batchrun {
  batchoutput output;
  bool refused = false;
  bool standardinput = false;  // standard input has been read (or holds the list)

  // What is ready goes out before a read of in would wait.
  void waitwith(textinput& in) {
    in.beforewait = beforewait;
    in.waiter = &output;
  }

  // Every series of the file.
  void fit(const std::string& path) {
    const fitformat format = output.format;
    const bool stream = path == "-";
    // The name a series goes by: its file, or standard input's series number.
    auto heading = [&](long k) { return stream ? "(standard input), series " + std::to_string(k) : escapedtext(path); };
    auto refuse = [&](long k, long line, const std::string& why) {
      refused = true;
      sayrefusal(path, line, why);
      output.result(heading(k), refusalresults(format, path, k, line, why));
    };
    if (stream && standardinput) {
      refuse(1, 0, "named again; standard input is read once");
      return;
    }
    standardinput = standardinput || stream;
    textinput in;
    waitwith(in);
    std::string why;
    if (!openinput(in, path, why)) {
      refuse(1, 0, why);
      return;
    }
    const std::string name = resultname(format, path);
    const size_t room = resultsroom(format, name);
    long k = 0;
    seriesread s;
    for (bool more = true; more && output.error == 0;) {
      switch (readseries(in, stream, s)) {
        case readresult::points:
          putstore(s);
          k++;
          if (format == fitformat::text) {
            output.result(heading(k), fitresults(format, path, static_cast<int>(k)));
          } else {
            output.wrote(writeresults(output.room(room), format, name, k));
          }
          break;
        case readresult::refused: refuse(++k, s.line, s.refusal); break;
        case readresult::nothing: break;
        case readresult::end: more = false; break;
      }
      more = more && stream;
    }
    // Standard input that held no series at all is refused as an empty file is.
    if (k == 0 && output.error == 0) refuse(1, in.line == 0 ? 1 : in.line, "no points");
    closeinput(in);
  }

  // Every file the list names, as they come.
  void fitlist(textinput& in, const std::string& list, bool nul) {
    waitwith(in);
    std::string name, why;
    while (output.error == 0 && readname(in, nul, name, why)) fit(name);
    if (!why.empty()) {
      refused = true;
      sayrefusal(list, 0, why);
    } else if (in.error != 0) {
      refused = true;
      sayrefusal(list, 0, std::string("cannot read: ") + std::strerror(in.error));
    }
  }
};

}  // namespace

int fitseriesfiles(const std::vector<std::string>& paths, fitformat format, const std::string& filesfrom, bool nul) {
  std::fflush(stdout);  // what was written before goes first
  // A list that cannot be opened is refused before anything is fitted.
  textinput list;
  list.raw = true;
  std::string why;
  if (!filesfrom.empty() && !openinput(list, filesfrom, why)) {
    sayrefusal(filesfrom, 0, why);
    return 2;
  }
  batchrun run;
  run.output.format = format;
  run.standardinput = filesfrom == "-";
  if (format == fitformat::csv) run.output.put(csvheader());
  for (const std::string& path : paths)
    if (run.output.error == 0) run.fit(path);
  if (!filesfrom.empty() && run.output.error == 0) run.fitlist(list, filesfrom, nul);
  closeinput(list);
  if (!run.output.finish()) return 1;
  return run.refused ? 2 : 0;
}
