// The soak driver of scripts/soak.sh: random key storms through the whole
// headless program, run after run, until a number of keys has been read.
//
//   trendal_soak --keys N --seed S --dir DIR [--series FILE]
//
// Each run is a child forked before the program ever ran, so it starts from
// the program's state at load, as a new process would. The storm draws from
// the whole key vocabulary (every printable key, every named key, function
// keys with their shifts, Alt and Ctrl letters, random key words), with a
// random edition (--lang, whose fit and quit keys the storm takes from its
// table), a random adapter, a random far-heap limit, and one of a printer
// file, a .png page, a .pdf page, a print command and a printer that is not
// ready. A run passes when its exit status is 0 and nothing on its standard
// error comes from a sanitizer. The keys read are counted where the program
// takes them from the BIOS queue (keysread), so a run the quit confirmation
// ends early counts only what it read.
//
// On a failure the run's command line (to replay with build-asan/trendal)
// and its standard error are written to DIR/failure.txt, its path printed,
// and the driver exits 1. At the end it prints "runs R keys K quits Q".
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "display/texts.hpp"
#include "host/cli/cli.hpp"
#include "host/keys/keys.hpp"
#include "host/printer/printer.hpp"
#include "pc/machine.hpp"

namespace {

// clang-format off
// Keys the menus, editors, dialogs and the help window know, weighted up so
// that storms go deep, the fit keys those of the run's edition (O, and F in
// English); everything else in the vocabulary has weight 1.
struct weighted { const char* token; int weight; };
const int fitweight = 5;
const weighted favoured[] = {
  {"e", 8}, {"s", 6}, {"l", 5}, {"p", 5}, {"d", 3}, {"c", 3}, {"n", 4},
  {"Esc", 8}, {"Tab", 5}, {"Shift-Tab", 2}, {"Enter", 5}, {"Backspace", 3},
  {"0", 2}, {"1", 4}, {"2", 4}, {"3", 2}, {"4", 2}, {"5", 2}, {"6", 2}, {"7", 2}, {"8", 2}, {"9", 2},
  {".", 3}, {"-", 2}, {"Up", 2}, {"Down", 2}, {"PgUp", 3}, {"PgDn", 3}, {"h", 2}, {"F1", 2},
};
const int randomwordweight = 12;  // out of the whole: a random BIOS key word
const int minkeys = 200, maxkeys = 4000;  // keys in one run's script
// clang-format on

std::vector<weighted> vocabulary(const texttable& t) {
  static std::vector<std::string> store[2];  // the texts the entries point at, an edition each
  std::vector<std::string>& kept = store[&t == &englishtexts];
  kept.clear();
  // Every key of the keyboard table a script names: the characters and the names.
  for (char c = '!'; c <= '~'; ++c) kept.emplace_back(1, c);
  for (const std::string& name : keyscriptnames()) kept.push_back(name);
  const size_t keys = kept.size();
  for (const char* k = t.fitkeys; *k != '\0'; ++k) kept.emplace_back(1, *k);
  std::vector<weighted> v;
  for (size_t i = 0; i < keys; ++i) v.push_back({kept[i].c_str(), 1});
  for (const weighted& w : favoured) v.push_back(w);
  for (size_t i = keys; i < kept.size(); ++i)
    if (std::islower(static_cast<unsigned char>(kept[i][0])) != 0) v.push_back({kept[i].c_str(), fitweight});
  v.push_back({nullptr, randomwordweight});
  return v;
}

// True for the key words that answer the quit confirmation of the edition
// with yes: the characters of its yes keys (t, T; y, Y too in English), and
// the extended keys whose scan code is the code of one of them.
bool quitkey(const texttable& t, uint16_t w) {
  const uint8_t c = w & 0xFF, scan = w >> 8;
  return answers(t.yeskeys, c) || (c == 0 && answers(t.yeskeys, scan));
}

// Half the storms leave out the keys that quit, so that they run to their
// last key and go deep; the others may end at the quit confirmation.
std::string storm(std::mt19937& rng, const texttable& t, int count, bool mayquit) {
  static const std::vector<weighted> vocabularies[2] = {vocabulary(polishtexts), vocabulary(englishtexts)};
  const std::vector<weighted>& v = vocabularies[&t == &englishtexts];
  int total = 0;
  for (const weighted& w : v) total += w.weight;
  std::string keys;
  for (int k = 0; k < count; ++k) {
    int pick = static_cast<int>(rng() % static_cast<uint32_t>(total));
    size_t i = 0;
    while (pick >= v[i].weight) pick -= v[i++].weight;
    uint16_t w;
    if (v[i].token != nullptr) {
      w = *keytoken(v[i].token);
    } else {
      w = static_cast<uint16_t>(rng() & 0xFFFF);
    }
    if (!mayquit && quitkey(t, w)) {
      --k;
      continue;
    }
    if (v[i].token != nullptr) {
      keys += v[i].token;
    } else {
      char token[8];
      std::snprintf(token, sizeof token, "0x%04X", static_cast<unsigned>(w));
      keys += token;
    }
    keys += ' ';
  }
  return keys;
}

// The options of one run, after "trendal --headless".
std::vector<std::string> runoptions(std::mt19937& rng, const std::string& dir, const std::string& series,
                                    const std::string& keys, const texttable& edition) {
  static const char* const adapters[] = {"vga", "ega", "herc"};
  std::vector<std::string> a{
      "--adapter", adapters[rng() % 3], "--keys", keys, "--lang", &edition == &englishtexts ? "en" : "pl"};
  if (rng() % 4 == 0) {
    // 0 .. about 2 MB, spread over the orders of magnitude
    const double bytes = std::pow(2.0, static_cast<double>(rng() % 2100) / 100.0) - 1.0;
    a.insert(a.end(), {"--heap", std::to_string(static_cast<long>(bytes))});
  }
  switch (rng() % 5) {
    case 0: a.insert(a.end(), {"--printer", dir + "/job.prn"}); break;
    case 1: a.insert(a.end(), {"--printer", dir + "/page.png"}); break;
    case 2: a.insert(a.end(), {"--printer", dir + (pagesupported("page.pdf") ? "/page.pdf" : "/page.png")}); break;
    case 3: a.insert(a.end(), {"--print-command", "wc -c"}); break;
    default: a.insert(a.end(), {"--printer", dir + "/missing/printer"}); break;
  }
  if (rng() % 4 == 0) a.insert(a.end(), {"--screenshot", dir + "/shot.png"});
  if (rng() % 4 == 0) a.insert(a.end(), {"--save", dir + "/kept.txt"});
  if (!series.empty() && rng() % 2 == 0) a.insert(a.end(), {"--series", series});
  static const char* const monos[] = {"white", "green", "amber"};
  if (rng() % 4 == 0) a.insert(a.end(), {"--mono", monos[rng() % 3]});
  return a;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sanitizer reports: AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer.
bool sanitizerspoke(const std::string& err) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "SUMMARY: "})
    if (err.find(mark) != std::string::npos) return true;
  return false;
}

// Removes what the last run wrote (pages, printer file, screenshot, output).
void wipe(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || name.rfind("failure", 0) == 0) continue;
    unlink((dir + "/" + name).c_str());
  }
  closedir(d);
}

struct outcome {
  int wstatus = 0;
  int64_t read = -1;
  bool left = false;
  std::string err;
};

outcome run(const std::vector<std::string>& options, const std::string& dir) {
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  const std::string outname = dir + "/out.txt", errname = dir + "/err.txt";
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int out = open(outname.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errname.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int none = open("/dev/null", O_RDONLY);
    dup2(none, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<std::string> words{"trendal", "--headless"};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int status = hostmain(static_cast<int>(words.size()), argv.data());
    const int64_t read = keysread();
    const bool left = keyswaiting();
    if (write(fds[1], &read, sizeof read) != sizeof read || write(fds[1], &left, sizeof left) != sizeof left)
      _exit(120);
    std::exit(status);  // through exit, so that the leak check runs
  }
  close(fds[1]);
  outcome o;
  if (read(fds[0], &o.read, sizeof o.read) != sizeof o.read) o.read = -1;
  if (read(fds[0], &o.left, sizeof o.left) != sizeof o.left) o.left = false;
  close(fds[0]);
  waitpid(pid, &o.wstatus, 0);
  o.err = slurp(errname);
  return o;
}

// A word quoted for a shell, so that the recorded command line replays.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

int main(int argc, char** argv) {
  long long want = 1000000;
  uint32_t seed = 1;
  std::string dir = "/tmp", series;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string o = argv[i];
    if (o == "--keys")
      want = std::atoll(argv[i + 1]);
    else if (o == "--seed")
      seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    else if (o == "--dir")
      dir = argv[i + 1];
    else if (o == "--series")
      series = argv[i + 1];
    else {
      std::fprintf(stderr, "trendal_soak: unknown option %s\n", o.c_str());
      return 2;
    }
  }
  std::mt19937 rng(seed);
  long long runs = 0, keys = 0, quits = 0;
  while (keys < want) {
    wipe(dir);
    const int count = minkeys + static_cast<int>(rng() % (maxkeys - minkeys + 1));
    const texttable& edition = rng() % 2 == 0 ? polishtexts : englishtexts;
    const std::string script = storm(rng, edition, count, rng() % 2 == 0);
    const std::vector<std::string> options = runoptions(rng, dir, series, script, edition);
    const outcome o = run(options, dir);
    ++runs;
    const bool died = !WIFEXITED(o.wstatus) || WEXITSTATUS(o.wstatus) != 0;
    const bool counted = o.read >= 0 && o.read <= count && (o.left || o.read == count);
    if (died || sanitizerspoke(o.err) || !counted) {
      const std::string record = dir + "/failure.txt";
      std::ofstream f(record);
      f << "seed " << seed << " run " << runs << ": ";
      if (WIFSIGNALED(o.wstatus))
        f << "killed by signal " << WTERMSIG(o.wstatus);
      else
        f << "exit status " << WEXITSTATUS(o.wstatus);
      f << ", " << o.read << " of " << count << " keys read\n";
      f << "trendal --headless";
      for (const std::string& w : options) f << ' ' << quoted(w);
      f << "\n--- standard error ---\n" << o.err;
      std::printf("FAILED: seed %u run %lld, see %s\n", seed, runs, record.c_str());
      return 1;
    }
    keys += o.read;
    if (o.left) ++quits;  // ended by the quit confirmation (or no memory for it)
  }
  wipe(dir);
  std::printf("runs %lld keys %lld quits %lld\n", runs, keys, quits);
  return 0;
}
