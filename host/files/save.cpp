// The series written back (--save, --edit) without a gap. The file is
// claimed when the run starts: its folder checked, its lock file beside it
// made and locked (a leftover of a killed run removed and made anew, which
// shows that the folder takes a new file). When the run ends the new text
// goes into that lock file and is flushed to the disk, the file there gets
// its second name FILE~, and the lock file takes FILE's name in one step:
// at every moment FILE is the old series or the new one, whole. A device or
// a pipe is written as it stands.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "approx/approx.hpp"
#include "host/files/files.hpp"
#include "host/system/system.hpp"
#include "pc/convert.hpp"

namespace {

// The test hook: a pause before each step of the write (TRENDAL_SAVE_PAUSE
// milliseconds, read once), so that a kill can land between any two.
void pausestep() {
  static const long pause = [] {
    const char* text = std::getenv("TRENDAL_SAVE_PAUSE");
    return text != nullptr ? std::strtol(text, nullptr, 10) : 0L;
  }();
  if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
}

// .NAME.trendal beside the file.
std::string sparename(const std::string& target) {
  const std::string name = nameof(target);
  return target.substr(0, target.size() - name.size()) + "." + name + ".trendal";
}

}  // namespace

std::string seriesfiletext() {
  std::string text;
  for (int16_t k = 0; k < npoints; k++) text += storedtext(tval[k]) + " " + storedtext(yval[k]) + "\n";
  return text;
}

bool claimseriesfile(const std::string& path, seriesclaim& claim, std::string& why) {
  claim = seriesclaim{};
  claim.path = path;
  const std::string cannot = "cannot keep the series in " + escapedtext(path) + ": ";
  if (!followlinks(path, claim.target)) {
    why = cannot + std::strerror(errno);
    return false;
  }
  const std::string folder = folderof(claim.target);
  const filestate there = statefile(folder);
  if (there.kind == filekind::none && there.error == ENOENT) {
    why = cannot + "the folder " + escapedtext(folder) + " does not exist";
    return false;
  }
  if (there.kind == filekind::none && there.error != ENOTDIR) {
    why = cannot + "the folder " + escapedtext(folder) + ": " + std::strerror(there.error);
    return false;
  }
  if (there.kind != filekind::folder) {
    why = cannot + escapedtext(folder) + " is not a folder";
    return false;
  }
  claim.start = statefile(claim.target);
  if (claim.start.kind == filekind::folder) {
    why = cannot + "it is a folder";
    return false;
  }
  if (claim.start.kind == filekind::other) return true;
  if (claim.start.kind == filekind::none && claim.start.error != ENOENT) {
    why = cannot + std::strerror(claim.start.error);
    return false;
  }
  const std::string spare = sparename(claim.target);
  for (int round = 0; round < 3; ++round) {
    bool made = false;
    const int fd = lockfile(spare, made);
    if (fd < 0 && errno == EWOULDBLOCK) {
      why = "another run edits " + escapedtext(path) + " (it holds the lock file " + escapedtext(spare) +
            "); let that run end first";
      return false;
    }
    if (fd < 0) {
      why = cannot + "the folder " + escapedtext(folder) + " takes no new file (" + std::strerror(errno) + ")";
      return false;
    }
    if (made) {
      claim.fd = fd;
      claim.spare = spare;
      claim.sparemode = statefile(spare).mode;
      return true;
    }
    // A leftover of a killed run, its lock let go with it.
    const bool removed = removefile(spare);
    const int error = errno;
    closefile(fd);
    if (!removed) {
      why = cannot + "the folder " + escapedtext(folder) + " lets no file be removed (" + std::strerror(error) + ")";
      return false;
    }
  }
  why = cannot + "its lock file " + escapedtext(spare) + " comes back each time it is removed";
  return false;
}

bool saveseriesfile(seriesclaim& claim, bool keepprevious, std::string& why) {
  const std::string text = seriesfiletext();
  if (claim.fd < 0) {
    if (writeover(claim.target, text)) return true;
    why = std::strerror(errno);
    return false;
  }
  pausestep();
  filestate now = statefile(claim.target);
  if (!rewritefile(claim.fd, text, now.kind == filekind::regular ? now.mode : claim.sparemode)) {
    why = std::strerror(errno);
    return false;
  }
  pausestep();
  now = statefile(claim.target);
  claim.changed = now.kind != filekind::none && !unchanged(claim.start, now);
  if ((keepprevious || claim.changed) && now.kind == filekind::regular &&
      !linkorcopy(claim.target, claim.target + "~")) {
    why = escapedtext(claim.target + "~") + ": " + std::strerror(errno);
    return false;
  }
  pausestep();
  if (!replacefile(claim.spare, claim.target)) {
    why = std::strerror(errno);
    return false;
  }
  claim.spare.clear();
  return true;
}

void releaseseriesfile(seriesclaim& claim) {
  if (claim.fd < 0) return;
  if (!claim.spare.empty()) removefile(claim.spare);
  closefile(claim.fd);
  claim.fd = -1;
}
