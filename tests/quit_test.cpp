// The quit confirmation through the headless program: its panel where the
// geometry puts it, No putting the screen back exactly, the answers read as
// characters, and a buffer that cannot be had ending the program.
#include <gtest/gtest.h>

#include <string>

#include "display/texts.hpp"
#include "tests/harness.hpp"

namespace {

// The quit panel (L, T)-(R, B): fill 12 inside, white outline one pixel right
// and up, the base colour on the left column and the bottom row.
TEST(QuitConfirmation, PanelWhereTheGeometryPutsIt) {
  struct row {
    const char* adapter;
    int l, t, r, b;
    int takl, takr, butt, butb;
  };
  const row rows[] = {
      {"vga", 213, 192, 426, 288, 242, 290, 256, 278},
      {"herc", 240, 139, 480, 208, 273, 327, 184, 200},
  };
  for (const auto& g : rows) {
    SCOPED_TRACE(g.adapter);
    runresult s = runkeys(g.adapter, "Esc");
    ASSERT_EQ(s.status, 0) << s.err;
    bool colour = std::string(g.adapter) != "herc";
    int lit = colour ? 15 : 1;
    EXPECT_EQ(s.at(g.l + 1, g.t - 1), lit);          // shifted outline, top
    EXPECT_EQ(s.at(g.r + 1, g.t + 20), lit);         // shifted outline, right
    EXPECT_EQ(s.at(g.l, g.t + 20), colour ? 1 : 0);  // shadow edge
    EXPECT_EQ(s.at(g.l + 20, g.b), colour ? 1 : 0);
    EXPECT_EQ(s.at(g.l + 5, g.t + 5), colour ? 12 : 0);  // the fill (none in monochrome)
    // the "Tak" button's shifted outline, its fill inside
    EXPECT_EQ(s.at(g.takl + 1, g.butt - 1 + 0), lit);
    EXPECT_EQ(s.at(g.takr + 1, g.butt + 5), lit);
    EXPECT_EQ(s.at(g.takl + 2, g.butt + 1), colour ? 7 : 0);
    EXPECT_EQ(s.at(g.takl, g.butb), colour ? 1 : 0);
  }
}

TEST(QuitConfirmation, NoRestoresTheScreenExactly) {
  for (const edition& e : editions())
    for (const char* a : {"vga", "ega", "herc"}) {
      runresult before = runkeys(a, "", e.options);
      runresult after = runkeys(a, "Esc n", e.options);
      EXPECT_EQ(differences(before, after), 0) << e.name << ", " << a;
      EXPECT_FALSE(after.keysleft);
      runresult quit = runkeys(a, "Esc t", e.options);
      EXPECT_EQ(quit.status, 0);
    }
}

// The dialog reads characters: an extended key is 0 and then its scan code,
// which answers when it happens to be the code of T, t, N or n, or in
// English of Y or y too (Shift-F6 is 0x59, "Y").
TEST(QuitConfirmation, AnswersByCharacter) {
  enum answer { yes, no, ignored };
  struct row {
    const char* key;
    answer polish, english;
  };
  // clang-format off
  const row rows[] = {
    {"T",          yes,     yes},      {"t",        yes,     yes},
    {"N",          no,      no},       {"n",        no,      no},
    {"Shift-F1",   yes,     yes},      {"Ctrl-Right", yes,   yes},
    {"Alt-F7",     no,      no},       {"F1",       ignored, ignored},
    {"Esc",        ignored, ignored},  {"Enter",    ignored, ignored},
    {"x",          ignored, ignored},
    {"Y",          ignored, yes},      {"y",        ignored, yes},
    {"Shift-F6",   ignored, yes},      {"Tab",      ignored, ignored},
  };
  // clang-format on
  for (const edition& e : editions()) {
    runresult base = runkeys("vga", "", e.options);
    runresult open = runkeys("vga", "Esc", e.options);
    ASSERT_NE(differences(base, open), 0);
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(e.name) + ": " + r.key);
      const answer expect = e.table == &englishtexts ? r.english : r.polish;
      // After the key: a yes ends the run, so a further Esc is never read; a
      // no returns to the main loop, where Esc opens the dialog again.
      runresult once = runkeys("vga", std::string("Esc ") + r.key, e.options);
      runresult twice = runkeys("vga", std::string("Esc ") + r.key + " Esc", e.options);
      switch (expect) {
        case yes:
          EXPECT_EQ(differences(once, base), 0);
          EXPECT_TRUE(twice.keysleft);
          break;
        case no:
          EXPECT_EQ(differences(once, base), 0);
          EXPECT_EQ(differences(twice, open), 0);
          EXPECT_FALSE(twice.keysleft);
          break;
        case ignored:
          EXPECT_EQ(differences(once, open), 0);
          EXPECT_FALSE(twice.keysleft);
          break;
      }
    }
  }
}

TEST(QuitConfirmation, NoMemoryForItsBufferEndsTheProgram) {
  runresult r = runkeys("vga", "Esc e", {"--heap", "1000"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.keysleft);  // "e" was never read: the run ended at Esc
  EXPECT_EQ(differences(r, runkeys("vga", "")), 0);
}

}  // namespace
