// Start-up, the screen layout, the main loop and the quit confirmation, driven
// through the headless program; the layout and the mapping in-process.
#include <gtest/gtest.h>

#include <fstream>

#include "display/display.hpp"
#include "pc/machine.hpp"
#include "host/printer/printer.hpp"
#include "pc/adapter.hpp"
#include "tests/harness.hpp"

namespace {

TEST(Layout, FieldsOfEachAdapter) {
  struct row {
    const char* name;
    adapterkind adapter;
    int16_t colour;
    double xs, ys;
    int16_t w, h, cr, cb, cl, ct, mx, my, tr, th;
  };
  // clang-format off
  const row rows[] = {
    // name   adapter             col  xscale  yscale  w    h    cr   cb   cl  ct   mx  my  tr   th
    {"vga",  adapterkind::vga,  1,   1.0,    1.0,    640, 480, 350, 400, 50, 100, 25, 25, 615, 250},
    {"ega",  adapterkind::ega,  1,   1.0,    1.0,    640, 350, 350, 400, 50, 100, 25, 25, 615, 250},
    {"herc", adapterkind::herc, 0,   1.125,  0.725,  720, 348, 393, 289, 56, 72,  28, 18, 692, 181},
  };
  // clang-format on
  for (const auto& r : rows) {
    startprofile(r.adapter);
    SCOPED_TRACE(r.name);
    EXPECT_EQ(colordisplay, r.colour);
    EXPECT_EQ(xscale, r.xs);
    EXPECT_EQ(yscale, r.ys);
    EXPECT_EQ(width, r.w);
    EXPECT_EQ(height, r.h);
    EXPECT_EQ(chartright, r.cr);
    EXPECT_EQ(chartbottom, r.cb);  // 289 on Hercules: the extended product truncates
    EXPECT_EQ(chartleft, r.cl);
    EXPECT_EQ(charttop, r.ct);
    EXPECT_EQ(marginx, r.mx);
    EXPECT_EQ(marginy, r.my);
    EXPECT_EQ(tableright, r.tr);
    EXPECT_EQ(tableheight, r.th);
  }
}

TEST(Layout, MappointTruncatesTowardZero) {
  struct row {
    adapterkind adapter;
    double t, y;
    int16_t px, py;
  };
  // clang-format off
  const row rows[] = {
    {adapterkind::vga,  0,    0,                            50,  400},
    {adapterkind::vga,  10,   10,                           350, 100},
    {adapterkind::vga,  1,    1,                            80,  370},
    {adapterkind::vga,  2.5,  static_cast<double>(7.3f),    125, 180},  // 400 - 219.0000057
    {adapterkind::herc, 0,    0,                            56,  289},
    {adapterkind::herc, 10,   10,                           393, 71},
    {adapterkind::herc, 5,    5,                            224, 180},
    {adapterkind::herc, 1,    1,                            89,  267},
  };
  // clang-format on
  for (const auto& r : rows) {
    startprofile(r.adapter);
    int16_t px = -1, py = -1;
    mappoint(chartleft, chartbottom, xscale, yscale, px, py, r.t, r.y);
    EXPECT_EQ(px, r.px) << "t=" << r.t << " y=" << r.y;
    EXPECT_EQ(py, r.py) << "t=" << r.t << " y=" << r.y;
  }
}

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
    EXPECT_EQ(s.at(g.l + 1, g.t - 1), lit);      // shifted outline, top
    EXPECT_EQ(s.at(g.r + 1, g.t + 20), lit);     // shifted outline, right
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
  for (const char* a : {"vga", "ega", "herc"}) {
    runresult before = runkeys(a, "");
    runresult after = runkeys(a, "Esc n");
    EXPECT_EQ(differences(before, after), 0) << a;
    EXPECT_FALSE(after.keysleft);
    runresult quit = runkeys(a, "Esc t");
    EXPECT_EQ(quit.status, 0);
  }
}

// The dialog reads characters: an extended key is 0 and then its scan code,
// which answers when it happens to be the code of T, t, N or n.
TEST(QuitConfirmation, AnswersByCharacter) {
  enum answer { yes, no, ignored };
  struct row {
    const char* key;
    answer expect;
  };
  const row rows[] = {
      {"T", yes},          {"t", yes},         {"N", no},  {"n", no},
      {"Shift-F1", yes},   {"Ctrl-Right", yes}, {"Alt-F7", no},
      {"F1", ignored},     {"Esc", ignored},    {"Enter", ignored}, {"x", ignored},
  };
  runresult base = runkeys("vga", "");
  runresult open = runkeys("vga", "Esc");
  ASSERT_NE(differences(base, open), 0);
  for (const auto& r : rows) {
    // After the key: a yes ends the run, so a further Esc is never read; a no
    // returns to the main loop, where Esc opens the dialog again.
    runresult once = runkeys("vga", std::string("Esc ") + r.key);
    runresult twice = runkeys("vga", std::string("Esc ") + r.key + " Esc");
    switch (r.expect) {
      case yes:
        EXPECT_EQ(differences(once, base), 0) << r.key;
        EXPECT_TRUE(twice.keysleft) << r.key;
        break;
      case no:
        EXPECT_EQ(differences(once, base), 0) << r.key;
        EXPECT_EQ(differences(twice, open), 0) << r.key;
        EXPECT_FALSE(twice.keysleft) << r.key;
        break;
      case ignored:
        EXPECT_EQ(differences(once, open), 0) << r.key;
        EXPECT_FALSE(twice.keysleft) << r.key;
        break;
    }
  }
}

TEST(QuitConfirmation, NoMemoryForItsBufferEndsTheProgram) {
  runresult r = runkeys("vga", "Esc e", {"--heap", "1000"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.keysleft);  // "e" was never read: the run ended at Esc
  EXPECT_EQ(differences(r, runkeys("vga", "")), 0);
}

TEST(CommandLine, BadLinesAreRefusedWithStatus2) {
  struct row {
    std::vector<std::string> args;
    const char* says;
  };
  std::vector<row> rows = {
      {{"--bogus"}, "bogus"},
      {{"--keys", "e Foo"}, "Foo"},
      {{"--keys", "F11"}, "F11"},
      {{"--adapter", "cga"}, "cga"},
      {{"--heap", "-5"}, "heap"},
      {{"--screenshot", "x.bmp"}, "x.bmp"},
  };
  // A build without PDF pages refuses a .pdf page before anything starts.
  const std::string pdf = scratch("page.pdf");
  if (!pagesupported(pdf))
    rows.push_back({{"--printer", pdf}, "this build has no PDF pages (built without cairo): use a .png page"});
  for (const auto& r : rows) {
    runresult s = runprogram(r.args);
    EXPECT_EQ(s.status, 2) << r.says;
    EXPECT_NE(s.err.find(r.says), std::string::npos) << s.err;
    EXPECT_EQ(s.width, 0) << "nothing started for " << r.says;
  }
  EXPECT_FALSE(std::ifstream(pdf).good()) << "no page file made";
  EXPECT_EQ(runprogram({"--version"}).status, 0);
  EXPECT_NE(runprogram({"--version"}).out.find("trendal"), std::string::npos);
  // The second line names the extended arithmetic this build computes in.
  EXPECT_NE(runprogram({"--version"}).out.find(std::string("\nextended precision: ") + extendedname + "\n"),
            std::string::npos);
  EXPECT_EQ(runprogram({"--help"}).status, 0);
}

}  // namespace
