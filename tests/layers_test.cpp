// The layers point one way. The build already refuses an include of a
// folder above (each layer's include root links only its own folders) and a
// call into one (each layer is linked whole with the layers below alone);
// this reads the sources for what those two cannot see: an include by a
// relative path, the order among the widget folders (one layer to the
// build), a round of folders including each other, a host library's header
// below the host, and a call of the program's main routine from anywhere but
// the host.
#include <gtest/gtest.h>

#include <algorithm>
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
// Folder of the source tree: the folders its files may include. The host
// is a folder a layer too, bottom to top as listed.
const std::map<std::string, std::set<std::string>> allowed = {
  { "pc",            { "pc" } },
  { "display",       { "display", "pc" } },
  { "ui",            { "ui", "display", "pc" } },
  { "series",        { "series", "approx", "ui", "display", "pc" } },
  { "approx",        { "approx", "ui", "display", "pc" } },
  { "print",         { "print", "ui", "display", "pc" } },
  { "app",           { "app", "ui", "series", "approx", "print", "display", "pc" } },
  { "host/system",   { "host/system" } },
  { "host/keys",     { "host/keys", "pc" } },
  { "host/picture",  { "host/picture", "host/system", "pc" } },
  { "host/files",    { "host/files", "host/system", "approx", "pc" } },
  { "host/batch",    { "host/batch", "host/files", "approx", "pc" } },
  { "host/printer",  { "host/printer", "host/picture", "host/system", "pc" } },
  { "host/frontend", { "host/frontend", "host/printer", "host/batch", "host/files", "host/picture", "host/keys",
                       "host/system", "approx", "pc" } },
  { "host/cli",      { "host/cli", "host/frontend", "host/printer", "host/batch", "host/files", "host/picture",
                       "host/keys", "host/system", "app", "approx", "display", "pc" } },
};
// Headers of today's machine that only the host may see.
const std::vector<std::string> hostheaders = {
  "SDL", "cairo", "png.h", "zlib.h", "CLI/", "nlohmann/", "emscripten",
};
// clang-format on

struct sourcefile {
  std::string folder, name, text;
};

// The folder an include names: its first part, or its first two in the host.
std::string includedfolder(const std::string& path) {
  const size_t slash = path.find('/');
  if (slash == std::string::npos) return "";
  const size_t second = path.compare(0, slash, "host") == 0 ? path.find('/', slash + 1) : slash;
  return path.substr(0, second == std::string::npos ? slash : second);
}

bool inhost(const sourcefile& f) { return f.folder.rfind("host/", 0) == 0; }

std::vector<sourcefile> sources() {
  std::vector<sourcefile> files;
  for (const auto& [folder, uses] : allowed)
    for (const auto& entry : fs::directory_iterator(fs::path(TRENDAL_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".cpp" || ext == ".hpp")
        files.push_back({folder, entry.path().filename().string(), slurp(entry.path().string())});
    }
  return files;
}

using foldergraph = std::map<std::string, std::set<std::string>>;

// A round of folders each using the next, the last using the first, as
// "a -> b -> a"; empty when there is none. A folder using itself is no round.
std::string findcycle(const foldergraph& uses) {
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path;
  std::string found;
  auto visit = [&](auto& self, const std::string& f) -> void {
    state[f] = 1;
    path.push_back(f);
    if (const auto it = uses.find(f); it != uses.end())
      for (const std::string& g : it->second) {
        if (!found.empty() || g == f) continue;
        if (state[g] == 1) {
          const auto start = std::find(path.begin(), path.end(), g);
          for (auto p = start; p != path.end(); ++p) found += *p + " -> ";
          found += g;
        } else if (state[g] == 0) {
          self(self, g);
        }
      }
    path.pop_back();
    state[f] = 2;
  };
  for (const auto& [f, _] : uses)
    if (found.empty() && state[f] == 0) visit(visit, f);
  return found;
}

}  // namespace

TEST(Layers, FindCycleFindsEveryRound) {
  // clang-format off
  struct testcase { const char* name; foldergraph uses; bool round; };
  const testcase cases[] = {
    { "a chain",                 { {"a", {"b"}}, {"b", {"c"}} },                    false },
    { "a folder using itself",   { {"a", {"a", "b"}}, {"b", {"b"}} },               false },
    { "a diamond",               { {"a", {"b", "c"}}, {"b", {"d"}}, {"c", {"d"}} }, false },
    { "two using each other",    { {"a", {"b"}}, {"b", {"a"}} },                    true  },
    { "a round of three",        { {"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}} },      true  },
    { "a round below the start", { {"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}} },      true  },
  };
  // clang-format on
  for (const testcase& c : cases) EXPECT_EQ(!findcycle(c.uses).empty(), c.round) << c.name << ": " << findcycle(c.uses);
  EXPECT_EQ(findcycle({{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}), "b -> c -> b");
}

// Neither the rule nor the sources let two folders include each other,
// directly or through others.
TEST(Layers, NoTwoFoldersIncludeEachOther) {
  EXPECT_EQ(findcycle(allowed), "") << "the allowed folders";
  const std::regex quoted(R"re(#\s*include\s*"([^"]*)")re");
  foldergraph included;
  for (const sourcefile& f : sources())
    for (std::sregex_iterator m(f.text.begin(), f.text.end(), quoted), end; m != end; ++m)
      included[f.folder].insert(includedfolder((*m)[1]));
  EXPECT_EQ(findcycle(included), "") << "the includes of the sources";
}

TEST(Layers, IncludesPointDownOnly) {
  const std::regex quoted(R"re(#\s*include\s*"([^"]*)")re"), angled(R"re(#\s*include\s*<([^>]*)>)re");
  const std::vector<sourcefile> files = sources();
  ASSERT_GT(files.size(), 60u);
  // Every folder of the host is one of the table.
  for (const auto& entry : fs::directory_iterator(fs::path(TRENDAL_SOURCE_DIR) / "host")) {
    const std::string folder = "host/" + entry.path().filename().string();
    EXPECT_TRUE(entry.is_directory() && allowed.count(folder)) << folder << " is no folder of the table";
  }
  for (const sourcefile& f : files) {
    SCOPED_TRACE(f.folder + "/" + f.name);
    for (std::sregex_iterator m(f.text.begin(), f.text.end(), quoted), end; m != end; ++m) {
      const std::string path = (*m)[1];
      ASSERT_NE(includedfolder(path), "") << "\"" << path << "\": includes name their folder";
      EXPECT_EQ(path.find(".."), std::string::npos) << "\"" << path << "\"";
      EXPECT_TRUE(allowed.at(f.folder).count(includedfolder(path))) << "\"" << path << "\" is above " << f.folder;
    }
    if (inhost(f)) continue;
    for (std::sregex_iterator m(f.text.begin(), f.text.end(), angled), end; m != end; ++m)
      for (const std::string& h : hostheaders)
        EXPECT_NE(std::string((*m)[1]).rfind(h, 0), 0u) << "<" << (*m)[1] << "> belongs to the host";
  }
}

TEST(Layers, OnlyTheHostStartsTheProgram) {
  const std::regex call(R"(\btrendalmain\s*\(\s*\))");
  for (const sourcefile& f : sources()) {
    if (f.folder == "host/cli" || f.folder == "app") continue;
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
