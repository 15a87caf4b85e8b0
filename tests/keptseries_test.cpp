// The series kept by --save and --edit, however the run ends: killed in the
// middle of the write, ended by a signal, beside a second run on the same
// file, after another program wrote the file, through links. The refusals
// at the start are in commandline_test.cpp, the window's signals in
// window_test.cpp.
//
// On Windows (under wine) a kill is TerminateProcess; no signal reaches a
// program from outside there (the console's Ctrl-C, which wine makes of a
// SIGINT, is checked by scripts/windows.sh), and wine makes no symbolic
// links: those rows are left out, saying so.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness.hpp"

namespace fs = std::filesystem;

namespace {

const std::string sample = TRENDAL_SOURCE_DIR "/tests/data/sample.txt";
// The sample series as --save writes it.
const std::string samplekept = "0 2\n1 1\n2 1\n3 2\n4 4\n5 4\n6 3\n7 5\n8 8\n9 9\n10 8\n";
// A run that loads the sample, fits it and prints an A5 page to a command
// that holds it (holdingcommand, let go by the file dir/release): it waits
// there until a signal ends it.
std::vector<std::string> waiting(const std::string& dir) {
  fs::remove(dir + "/release");
  fs::remove(dir + "/release.held");
  return {"--headless", "--keys", "e s d Esc o Esc p 2", "--print-command", holdingcommand(dir + "/release")};
}

#ifdef _WIN32
const char* const NOSIGNALS =
    "no signal reaches a Windows program from outside (scripts/windows.sh sends wine's Ctrl-C)";
const char* const NOLINKS = "wine makes no symbolic links (CreateSymbolicLinkW does nothing there)";
// No signal ends the waiting run: its print command lets it go, and the run
// goes on to its end.
const int ENDED = 0;
int endwaiting(pid_t run, pid_t command, const std::string& dir) {
  writepath(dir + "/release", "");
  const int status = finish(run, 30);
  killprocess(command);
  return status;
}
#else
// SIGTERM ends the waiting run, its print command killed after it.
const int ENDED = 128 + SIGTERM;
int endwaiting(pid_t run, pid_t command, const std::string&) {
  kill(run, SIGTERM);
  const int status = finish(run, 30);
  kill(command, SIGKILL);
  return status;
}
#endif

// The program with these arguments, started in dir.
pid_t start(const std::vector<std::string>& arguments, const std::string& dir, const std::string& tag,
            const std::vector<std::string>& env = {}) {
  std::vector<std::string> words = programwords(TRENDAL_BINARY);
  words.insert(words.end(), arguments.begin(), arguments.end());
  return spawn(words, dir, env, tag);
}

// The print command of a run that waits in it; -1 when none started in time.
// (Windows gives a process id again as soon as its process has ended, so a
// run may bear the id of an earlier one whose command still waits: there
// the command's own release.held says it is this run's.)
pid_t printcommand(pid_t run, [[maybe_unused]] const std::string& dir) {
  for (int i = 0; i < 600; ++i) {
    const std::vector<pid_t> kids = childrenof(run);
#ifdef _WIN32
    if (!kids.empty() && fs::exists(dir + "/release.held")) return kids.front();
#else
    if (!kids.empty()) return kids.front();
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

std::set<std::string> entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

std::string orabsent(const std::string& path) { return fs::exists(path) ? slurp(path) : "(none)"; }

}  // namespace

// --edit runs killed (SIGKILL) at random moments, most of them in the middle
// of the write, which TRENDAL_SAVE_PAUSE stretches to three pauses of 5 ms.
// After each the file is the old series or the new one, whole; FILE~ the one
// before it or the old; beside the two at most the lock file, which the next
// run takes over; and a last run that is not killed leaves the two alone.
TEST(KeptSeries, KilledEditsLeaveTheFileWhole) {
  const std::string dir = scratchfolder("killed"), logs = scratchfolder("logs");
  const std::string file = dir + "/series.txt", previous = file + "~", spare = dir + "/.series.txt.trendal";
  const std::vector<std::string> pause = {"TRENDAL_SAVE_PAUSE=5"};
  writepath(file, samplekept);
  // Each run types a new t into the first point: the new series is the old
  // one with its first line's t replaced.
  auto edit = [&](int t) {
    return std::vector<std::string>{"--headless", "--edit", "series.txt", "--keys",
                                    "e s p " + std::to_string(t) + " Esc"};
  };
  auto edited = [](const std::string& old, int t) { return std::to_string(t) + old.substr(old.find(' ')); };
  // Runs not killed, timed: the kills fall within the length of the middle one.
  std::vector<long> lengths;
  for (int t : {9, 8, 9}) {
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(waitchild(start(edit(t), dir, logs + "/run", pause)), 0) << slurp(logs + "/run.err");
    lengths.push_back(static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count()));
  }
  ASSERT_EQ(slurp(file), edited(samplekept, 9));
  std::sort(lengths.begin(), lengths.end());
  const std::chrono::microseconds length(lengths[1]);

  // Fewer under an emulator, where a run takes ten times as long. The kills
  // fall within the length of a run; a run that ends before its kill (the
  // machine has got faster, or the timed runs were slow) shortens the range,
  // a kill widens it a little, so that some kills keep landing at the end.
  const int KILLS = emulated() ? 150 : 400, MOSTRUNS = 3 * KILLS;
  std::mt19937 random(27);
  long range = length.count() * 11 / 10;
  // What the kills found: the write not begun, the new text beside the old
  // file, FILE~ made, the new file in place; and runs that ended first.
  int killed = 0, notbegun = 0, written = 0, keptbefore = 0, replaced = 0, ended = 0, spares = 0, nobackup = 0;
  int run = 0;
  for (; run < MOSTRUNS && killed < KILLS; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string old = slurp(file), oldbackup = orabsent(previous);
    const int t = run % 9 + 1;
    const pid_t pid = start(edit(t), dir, logs + "/run", pause);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<long>(0, range)(random)));
    killprocess(pid);
    const int status = waitchild(pid);
    ASSERT_TRUE(fs::exists(file)) << "the file is missing";
    const std::string now = slurp(file), backup = orabsent(previous);
    ASSERT_TRUE(now == old || now == edited(old, t)) << "the file is neither series whole:\n" << now;
    ASSERT_TRUE(backup == oldbackup || backup == old || backup == "(none)") << "FILE~ is\n" << backup;
    const std::set<std::string> left = entries(dir);
    for (const std::string& name : left)
      ASSERT_TRUE(name == "series.txt" || name == "series.txt~" || name == ".series.txt.trendal") << name << " left";
    if (status == KILLED) {
      ++killed;
      range = range * 101 / 100;
      const bool spareleft = left.count(".series.txt.trendal") != 0;
      if (now != old)
        ++replaced;
      else if (backup == old && backup != oldbackup)
        ++keptbefore;
      else if (spareleft && !slurp(spare).empty())
        ++written;
      else
        ++notbegun;
      spares += spareleft ? 1 : 0;
      nobackup += backup == "(none)" ? 1 : 0;
    } else {
      ASSERT_EQ(status, 0) << slurp(logs + "/run.err");
      ASSERT_EQ(now, edited(old, t));
      ++ended;
      range = std::max(1000L, range * 95 / 100);
    }
  }
  ASSERT_EQ(waitchild(start(edit(5), dir, logs + "/run", pause)), 0) << slurp(logs + "/run.err");
  EXPECT_EQ(entries(dir), (std::set<std::string>{"series.txt", "series.txt~"}));
  std::cout << run << " runs of " << length.count() / 1000.0 << " ms, " << killed << " killed: " << notbegun
            << " before the new text was written, " << written << " with it written beside the file, " << keptbefore
            << " with FILE~ made, " << replaced << " with the new file in place; " << ended
            << " ended before the kill. Every file whole; a lock file left by " << spares << ", FILE~ missing after "
            << nobackup << ".\n";
  RecordProperty("kills", killed);
  EXPECT_EQ(killed, KILLS) << "too few runs were killed to show anything";
  EXPECT_GT(written + keptbefore, 0) << "no kill landed inside the write";
}

// SIGHUP, SIGTERM and SIGINT end a headless run that waits in a print
// command: the series is written first, then the run exits with 128 + the
// signal's number. A second signal (and a third) while the series is
// written (TRENDAL_SAVE_PAUSE holds it between its steps) does not cut the
// write.
TEST(KeptSeries, SignalsEndAHeadlessRunAfterTheWrite) {
#ifdef _WIN32
  GTEST_SKIP() << NOSIGNALS;
#else
  const std::string dir = scratchfolder("signals");
  struct row {
    const char* name;
    int first;
    std::vector<int> during;  // sent once the new text is written beside the file
  };
  const row rows[] = {
      {"SIGHUP", SIGHUP, {}},
      {"SIGTERM", SIGTERM, {}},
      {"SIGINT", SIGINT, {}},
      {"SIGTERM, then SIGINT and SIGHUP during the write", SIGTERM, {SIGINT, SIGHUP}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove(dir + "/kept.txt");
    std::vector<std::string> arguments = waiting(dir);
    arguments.insert(arguments.end(), {"--save", "kept.txt"});
    const std::vector<std::string> env =
        r.during.empty() ? std::vector<std::string>{} : std::vector<std::string>{"TRENDAL_SAVE_PAUSE=300"};
    const pid_t pid = start(arguments, dir, "run", env);
    const pid_t command = printcommand(pid, dir);
    ASSERT_GT(command, 0) << "the print command did not start; " << slurp(dir + "/run.err");
    kill(pid, r.first);
    if (!r.during.empty()) {
      const std::string spare = dir + "/.kept.txt.trendal";
      for (int i = 0; i < 600 && slurp(spare).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ASSERT_EQ(slurp(spare), samplekept) << "the write was not seen under way";
      for (const int signal : r.during) kill(pid, signal);
    }
    EXPECT_EQ(finish(pid, 30), 128 + r.first) << slurp(dir + "/run.err");
    kill(command, SIGKILL);
    EXPECT_EQ(slurp(dir + "/kept.txt"), samplekept);
    EXPECT_EQ(slurp(dir + "/run.err"), "");
    EXPECT_FALSE(fs::exists(dir + "/.kept.txt.trendal")) << "the lock file is left";
  }
#endif
}

// One editor a file: while a run edits FILE, a second run on it is refused
// at the start, whatever leads it there (--edit, --save, a symbolic link),
// naming the file and the lock file, and FILE is as it was. Once the first
// run has ended, killed even, the next one edits the file.
TEST(KeptSeries, OneRunEditsAFileAtATime) {
  const std::string dir = scratchfolder("locked");
  const std::string file = dir + "/series.txt", link = dir + "/link.txt";
  writepath(file, "1 1\n2 2\n");
#ifndef _WIN32
  fs::create_symlink("series.txt", link);
#endif
  std::vector<std::string> arguments = waiting(dir);
  arguments.insert(arguments.end(), {"--edit", "series.txt"});
  const pid_t first = start(arguments, dir, "first");
  const pid_t command = printcommand(first, dir);
  ASSERT_GT(command, 0) << "the print command did not start; " << slurp(dir + "/first.err");
  const std::string lock = dir + "/.series.txt.trendal";
  const std::string canonicallock = fs::canonical(dir).string() + "/.series.txt.trendal";
  struct row {
    std::string arguments, names, lock;
  };
  const row rows[] = {
      {"--edit " + file, file, lock},
      {"--save " + file, file, lock},
      {"--edit " + link, link, canonicallock},
      {"--save " + link, link, canonicallock},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.arguments);
#ifdef _WIN32
    if (r.names == link) {
      skiprow(r.arguments, NOLINKS);
      continue;
    }
#endif
    const outcome second = runtrendal("--headless --keys 'e s d' " + r.arguments);
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.err, "trendal: another run edits " + r.names + " (it holds the lock file " + r.lock +
                              "); let that run end first\n");
    EXPECT_EQ(slurp(file), "1 1\n2 2\n");
  }
  killprocess(first);
  EXPECT_EQ(finish(first, 30), KILLED);
  killprocess(command);
  const outcome next = runtrendal("--headless --keys 'e s p 7 Esc' --edit " + file);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(slurp(file), "7 1\n2 2\n");
  EXPECT_EQ(slurp(file + "~"), "1 1\n2 2\n");
  EXPECT_FALSE(fs::exists(lock)) << "the killed run's lock file is left";
}

// Another program writes FILE while a run edits it (in place, or by a new
// file renamed over it, of the same size): the run's series is written all
// the same, the other program's version is kept as FILE~, and a line on
// standard error says so; with --save, which keeps no FILE~ otherwise, as
// with --edit.
TEST(KeptSeries, AChangeByAnotherProgramIsKeptAsFileTilde) {
  const std::string dir = scratchfolder("changed");
  const std::string file = dir + "/series.txt";
  struct row {
    const char* option;
    bool renamed;
    std::string other;  // what the other program writes
  };
  const row rows[] = {
      {"--edit", false, "5 5\n6 6\n7 7\n"},
      {"--save", false, "5 5\n6 6\n7 7\n"},
      {"--save", true, "1 1\n2 3\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.option) + (r.renamed ? ", renamed over" : ", in place"));
    fs::remove(file);
    fs::remove(file + "~");
    writepath(file, "1 1\n2 2\n");
    std::vector<std::string> arguments = waiting(dir);
    arguments.insert(arguments.end(), {r.option, "series.txt"});
    const pid_t pid = start(arguments, dir, "run");
    const pid_t command = printcommand(pid, dir);
    ASSERT_GT(command, 0) << "the print command did not start; " << slurp(dir + "/run.err");
    if (r.renamed) {
      writepath(dir + "/other.tmp", r.other);
      fs::rename(dir + "/other.tmp", file);
    } else {
      writepath(file, r.other);
    }
    EXPECT_EQ(endwaiting(pid, command, dir), ENDED);
    EXPECT_EQ(slurp(file), samplekept);
    EXPECT_EQ(slurp(file + "~"), r.other);
    EXPECT_EQ(slurp(dir + "/run.err"),
              "trendal: series.txt was changed by another program during the run; the series is written all the same, "
              "that version kept as series.txt~\n");
  }
}

// A symbolic link is followed: the series goes to the file it leads to,
// made when it is not there (a dangling link, relative or through a chain
// of links, into another folder), with FILE~ beside that file, and the link
// stays as it was. A second hard link of the file keeps the old series: the
// file written is a new one.
TEST(KeptSeries, LinksLeadToTheFileWritten) {
  const std::string dir = scratchfolder("links");
  struct row {
    const char* name;
    const char* option;
    std::vector<std::pair<std::string, std::string>> links;  // name, where it leads
    std::string target, before;                              // the file written; what it held ("" none)
  };
  const row rows[] = {
      {"dangling", "--save", {{"kept.txt", "target.txt"}}, "target.txt", ""},
      {"dangling, into a folder", "--edit", {{"kept.txt", "sub/target.txt"}}, "sub/target.txt", ""},
      {"dangling, absolute", "--save", {{"kept.txt", dir + "/sub/target.txt"}}, "sub/target.txt", ""},
      {"a chain", "--edit", {{"kept.txt", "next.txt"}, {"next.txt", "sub/target.txt"}}, "sub/target.txt", ""},
      {"to a file", "--edit", {{"kept.txt", "sub/target.txt"}}, "sub/target.txt", "3 3\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
#ifdef _WIN32
    skiprow(r.name, NOLINKS);
    continue;
#endif
    fs::remove_all(dir);
    fs::create_directories(dir + "/sub");
    for (const auto& [name, to] : r.links) fs::create_symlink(to, dir + "/" + name);
    if (!r.before.empty()) writepath(dir + "/" + r.target, r.before);
    const runresult run = runprogram({"--keys", "e s d", r.option, dir + "/kept.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(slurp(dir + "/" + r.target), samplekept);
    EXPECT_EQ(orabsent(dir + "/" + r.target + "~"),
              std::string(r.option) == "--edit" && !r.before.empty() ? r.before : "(none)");
    for (const auto& [name, to] : r.links) {
      EXPECT_TRUE(fs::is_symlink(dir + "/" + name)) << name;
      EXPECT_EQ(fs::read_symlink(dir + "/" + name).string(), to);
    }
    EXPECT_FALSE(fs::exists(dir + "/.kept.txt.trendal") ||
                 fs::exists(fs::path(dir + "/" + r.target).parent_path() / (".target.txt.trendal")));
  }
  fs::remove_all(dir);
  fs::create_directories(dir);
  writepath(dir + "/kept.txt", "3 3\n");
  fs::create_hard_link(dir + "/kept.txt", dir + "/other.txt");
  const runresult run = runprogram({"--keys", "e s d", "--edit", dir + "/kept.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(slurp(dir + "/kept.txt"), samplekept);
  EXPECT_EQ(slurp(dir + "/other.txt"), "3 3\n") << "the other hard link keeps the old file";
  EXPECT_EQ(slurp(dir + "/kept.txt~"), "3 3\n");
}
