// The layers point one way. The build already refuses an include of a
// folder above (each layer's include root links only its own folders) and a
// call into one (each layer is linked whole with the layers below alone);
// this reads the sources for what those two cannot see: an include by a
// relative path, a host library's header below the host, and a call of
// the program's main routine from anywhere but the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/harness.hpp"

namespace fs = std::filesystem;

namespace {

// clang-format off
// Folder of the source tree: the folders its files may include.
const std::map<std::string, std::set<std::string>> allowed = {
  { "pc",      { "pc" } },
  { "display", { "display", "pc" } },
  { "ui",      { "ui", "series", "approx", "print", "display", "pc" } },
  { "series",  { "ui", "series", "approx", "print", "display", "pc" } },
  { "approx",  { "ui", "series", "approx", "print", "display", "pc" } },
  { "print",   { "ui", "series", "approx", "print", "display", "pc" } },
  { "app",     { "app", "ui", "series", "approx", "print", "display", "pc" } },
  { "host",    { "host", "app", "ui", "series", "approx", "print", "display", "pc" } },
};
// Headers of today's machine that only the host may see.
const std::vector<std::string> hostheaders = {
  "SDL", "cairo", "png.h", "zlib.h", "CLI/", "nlohmann/", "emscripten",
};
// clang-format on

struct sourcefile {
  std::string folder, name, text;
};

std::vector<sourcefile> sources() {
  std::vector<sourcefile> files;
  for (const auto& [folder, uses] : allowed)
    for (const auto& entry : fs::directory_iterator(fs::path(TRENDAL_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".cpp" || ext == ".hpp") files.push_back({folder, entry.path().filename().string(), slurp(entry.path())});
    }
  return files;
}

}  // namespace

TEST(Layers, IncludesPointDownOnly) {
  const std::regex quoted(R"re(#\s*include\s*"([^"]*)")re"), angled(R"re(#\s*include\s*<([^>]*)>)re");
  const std::vector<sourcefile> files = sources();
  ASSERT_GT(files.size(), 40u);
  for (const sourcefile& f : files) {
    SCOPED_TRACE(f.folder + "/" + f.name);
    for (std::sregex_iterator m(f.text.begin(), f.text.end(), quoted), end; m != end; ++m) {
      const std::string path = (*m)[1];
      const size_t slash = path.find('/');
      ASSERT_NE(slash, std::string::npos) << "\"" << path << "\": includes name their folder";
      EXPECT_EQ(path.find(".."), std::string::npos) << "\"" << path << "\"";
      EXPECT_TRUE(allowed.at(f.folder).count(path.substr(0, slash))) << "\"" << path << "\" is above " << f.folder;
    }
    if (f.folder == "host") continue;
    for (std::sregex_iterator m(f.text.begin(), f.text.end(), angled), end; m != end; ++m)
      for (const std::string& h : hostheaders)
        EXPECT_NE(std::string((*m)[1]).rfind(h, 0), 0u) << "<" << (*m)[1] << "> belongs to the host";
  }
}

TEST(Layers, OnlyTheHostStartsTheProgram) {
  const std::regex call(R"(\btrendalmain\s*\(\s*\))");
  for (const sourcefile& f : sources()) {
    if (f.folder == "host" || f.folder == "app") continue;
    EXPECT_FALSE(std::regex_search(f.text, call)) << f.folder << "/" << f.name << " calls trendalmain";
  }
  // In the shell it is defined and declared, never called.
  for (const sourcefile& f : sources())
    if (f.folder == "app")
      for (std::sregex_iterator m(f.text.begin(), f.text.end(), call), end; m != end; ++m) {
        const size_t line = f.text.rfind('\n', static_cast<size_t>(m->position())) + 1;
        EXPECT_EQ(f.text.compare(line, 16, "int trendalmain("), 0) << "app/" << f.name << " calls trendalmain";
      }
}
