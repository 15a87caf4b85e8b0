// The project's own scripts, as a user types them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/harness.hpp"

namespace fs = std::filesystem;

namespace {

void writescript(const fs::path& path, const std::string& text) {
  writepath(path, text);
  fs::permissions(path, fs::perms::owner_all);
}

}  // namespace

// The run command reads and writes relative to the folder it was typed in.
// Set-up and build are stood in for by stubs on PATH (everything installed,
// the build done), so the script starts the program already built.
TEST(RunScript, KeepsTheCallersFolder) {
  const fs::path source = TRENDAL_SOURCE_DIR;
  if (!fs::exists(source / "build" / "trendal")) GTEST_SKIP() << "no build/trendal in the source tree";
  const fs::path dir = scratchdir();
  fs::create_directory(dir / "stubs");
  writescript(dir / "stubs" / "cmake", "#!/bin/sh\nexit 0\n");
  writescript(dir / "stubs" / "dpkg-query", "#!/bin/sh\necho 'install ok installed'\n");
  writepath(dir / "my.txt", "1 2\n3 4\n");
  const std::string command = "cd '" + dir.string() + "' && PATH='" + (dir / "stubs").string() + "':\"$PATH\" bash '" +
                              (source / "scripts" / "run.sh").string() +
                              "' --headless --series my.txt --screenshot s.png >out.txt 2>&1";
  const int status = std::system(command.c_str());
  const std::string said = slurp(dir / "out.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
  EXPECT_TRUE(fs::exists(dir / "s.png")) << said;
}
