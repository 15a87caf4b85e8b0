// The series menu through the whole program: the count editor, the cell
// editor on three rows of zeros (its moves, the values it takes and the
// texts it shows), the sample series and a count that keeps the values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "approx/approx.hpp"
#include "tests/harness.hpp"

namespace {

// ---------------------------------------------------------------------------
// The count editor.

TEST(SeriesMenu, CountEntry) {
  struct row {
    const char* name;
    const char* keys;  // after "e s"
    int16_t npoints;
    float t1;  // the first t value, 7, 8 or 9 when the cell editor took a key
  };
  // clang-format off
  const row rows[] = {
    {"25 offered again, then 5 and Tab",   "l 2 5 Enter 5 Tab 7 Esc",        5,  7},
    {"the rejected 25 is the field text",  "l 2 5 Enter Backspace Enter",    2,  0},
    {"Enter on 0 keeps the field open",    "l Enter Esc Tab",                0,  0},
    {"...until a count is typed",          "l Enter Esc 4 Enter",            4,  0},
    {"Esc takes the text",                 "l 7 Esc 8",                      7,  0},
    {"Down opens the cells",               "l 4 Down 9 Esc",                 4,  9},
    {"Shift-Tab stays in the menu",        "l 4 Shift-Tab 9 Esc",            4,  0},
    {"Up stays in the menu",               "l 4 Up 9 Esc",                   4,  0},
    {"Enter stays in the menu",            "l 4 Enter 9 Esc",                4,  0},
    {"negative counts are refused",        "l - 3 Enter 3 Enter",            3,  0},
    {"21 is refused, 20 taken",            "l 2 1 Enter 2 0 Enter",          20, 0},
    {"a letter converts to 0",             "l x Enter 6 Enter",              6,  0},
    {"the digits before a letter count",   "l 6 x Enter",                    6,  0},
    {"the old count is offered",           "l 1 2 Enter l Backspace Enter",  1,  0},
    {"P with no points does nothing",      "p 8 Esc",                        0,  0},
  };
  // clang-format on
  for (const row& r : rows) {
    const runresult s = runkeys("vga", std::string("e s ") + r.keys);
    ASSERT_EQ(s.status, 0) << r.name;
    EXPECT_EQ(s.npoints, r.npoints) << r.name;
    EXPECT_EQ(s.tval[0], r.t1) << r.name;
    EXPECT_FALSE(s.keysleft) << r.name;
    EXPECT_EQ(s.beeps, 0) << r.name;
  }
}

// A count field that is still open shows the rejected text again: the screen
// after Enter is the screen before it.
TEST(SeriesMenu, RejectedCountIsShownAgain) {
  for (const edition& e : editions())
    for (const char* a : {"vga", "herc"}) {
      const std::vector<std::string>& o = e.options;
      EXPECT_EQ(differences(runkeys(a, "e s l 2 5", o), runkeys(a, "e s l 2 5 Enter", o)), 0) << e.name << ", " << a;
      EXPECT_EQ(differences(runkeys(a, "e s l", o), runkeys(a, "e s l Enter", o)), 0) << e.name << ", " << a;
    }
}

// ---------------------------------------------------------------------------
// The cell editor, on three rows of zeros.

TEST(SeriesMenu, CellMovesWrapAround) {
  struct row {
    const char* name;
    const char* keys;  // after the cell editor opened on row 1, column t
    int r;             // the row (1..3) and column that took the 5
    bool y;
  };
  // clang-format off
  const row rows[] = {
    {"starts on row 1, t",             "",                    1, false},
    {"Tab to y",                       "Tab",                 1, true},
    {"Enter to y",                     "Enter",               1, true},
    {"Tab Tab to the next row",        "Tab Tab",             2, false},
    {"Shift-Tab from t to the last y", "Shift-Tab",           3, true},
    {"Shift-Tab from y to t",          "Tab Shift-Tab",       1, false},
    {"Tab from the last y to row 1",   "Shift-Tab Tab",       1, false},
    {"Up from row 1 to the last row",  "Up",                  3, false},
    {"Down from the last row to 1",    "Up Down",             1, false},
    {"Down keeps the column",          "Tab Down",            2, true},
    {"Up keeps the column",            "Tab Down Down Up",    2, true},
    {"Enter runs on like Tab",         "Enter Enter Enter",   2, true},
  };
  // clang-format on
  for (const row& w : rows) {
    const runresult s = runkeys("vga", std::string("e s l 3 Tab ") + w.keys + " 5 Esc");
    ASSERT_EQ(s.status, 0) << w.name;
    for (int k = 0; k < 20; k++) {
      EXPECT_EQ(s.tval[k], k + 1 == w.r && !w.y ? 5.0f : 0.0f) << w.name << ": t" << k + 1;
      EXPECT_EQ(s.yval[k], k + 1 == w.r && w.y ? 5.0f : 0.0f) << w.name << ": y" << k + 1;
    }
    EXPECT_FALSE(s.keysleft) << w.name;
  }
}

TEST(SeriesMenu, CellValues) {
  struct row {
    const char* name;
    const char* keys;  // after the cell editor opened on row 1, column t
    float t1, y1;
  };
  // clang-format off
  const row rows[] = {
    {"10 is taken",                       "1 0 Esc",                                   10,    0},
    {"10 is offered as two characters",   "1 0 Tab Shift-Tab Backspace Esc",            1,     0},
    {"below 10 with one decimal",         "3 Tab Shift-Tab Backspace 5 Esc",            3.5f,  0},
    {"11 is offered again as typed",      "1 1 Enter Backspace Enter 4 Esc",            1,     4},
    {"11 is not stored",                  "4 Tab Shift-Tab 1 1 Enter",                  4,     0},
    {"-2 is not stored",                  "4 Tab Shift-Tab - 2 Esc",                    4,     0},
    {"100 is not stored",                 "4 Tab Shift-Tab 1 e 2 Enter",                4,     0},
    {"-0 is in range",                    "- 0 Esc",                                    0,     0},
    {".05 is stored as typed",            ". 0 5 Esc",                                  0.05f, 0},
    {"...and left as shown, 0.1",         ". 0 5 Tab Shift-Tab Esc",                    0.1f,  0},
    {"letters convert to 0",              "4 Tab Shift-Tab a b c Esc",                  0,     0},
    {"the number before a letter",        "7 x Esc",                                    7,     0},
    {"an exponent is decimal",            "1 e 1 Tab 2 e 0 Esc",                        10,    2},
    {"nan is not a number",               "n a n Esc",                                  0,     0},
    {"inf is not a number",               "i n f Esc",                                  0,     0},
    {"hexadecimal stops at x",            "0 x 8 Esc",                                  0,     0},
    {"Esc stores the cell",               "Tab 9 . 5 Esc",                              0,     9.5f},
  };
  // clang-format on
  for (const row& r : rows) {
    const runresult s = runkeys("vga", std::string("e s l 3 Tab ") + r.keys);
    ASSERT_EQ(s.status, 0) << r.name;
    EXPECT_EQ(s.tval[0], r.t1) << r.name;
    EXPECT_EQ(s.yval[0], r.y1) << r.name;
    EXPECT_EQ(s.npoints, 3) << r.name;
    EXPECT_FALSE(s.keysleft) << r.name;
  }
}

// What the table and the reopened field show, compared between scripts.
TEST(SeriesMenu, CellTexts) {
  struct row {
    const char* name;
    const char* a;
    const char* b;  // both after the cell editor opened on row 1, column t
  };
  // clang-format off
  const row rows[] = {
    {"11 reopens with its text",       "1 1",           "1 1 Enter"},
    {"-2 reopens with its text",       "- 2",           "- 2 Enter"},
    {"10 is reopened as 10",           "1 0",           "1 0 Enter Shift-Tab"},
    {".05 is shown as 0.1",            ". 0 5 Enter",   "0 . 1 Enter"},
  };
  // clang-format on
  for (const edition& e : editions())
    for (const char* a : {"vga", "herc"})
      for (const row& r : rows)
        EXPECT_EQ(differences(runkeys(a, std::string("e s l 3 Tab ") + r.a, e.options),
                              runkeys(a, std::string("e s l 3 Tab ") + r.b, e.options)),
                  0)
            << e.name << ", " << a << ": " << r.name;
  // 10 is shown as 10.0, as the data table shows a series given with 10.
  const std::string path = writefile("ten.txt", "10 0\n0 0\n0 0\n");
  for (const char* a : {"vga", "herc"}) {
    const runresult typed = runkeys(a, "e s l 3 Tab 1 0 Esc Esc Esc");
    EXPECT_EQ(typed.tval[0], 10.0f);
    EXPECT_EQ(differences(typed, runprogram({"--adapter", a, "--series", path})), 0) << a;
    EXPECT_NE(differences(typed, runkeys(a, "e s l 3 Tab 1 Esc Esc Esc")), 0) << a;
  }
}

// A typed "-0" is 0: stored without its sign and shown as " 0.0".
TEST(SeriesMenu, MinusZeroIsStoredAsZero) {
  for (const edition& e : editions())
    for (const char* a : {"vga", "herc"}) {
      const runresult minus = runkeys(a, "e s l 3 Tab - 0 Esc", e.options);
      ASSERT_EQ(minus.status, 0) << a;
      EXPECT_FALSE(std::signbit(minus.tval[0])) << a;
      EXPECT_EQ(differences(minus, runkeys(a, "e s l 3 Tab 0 Esc", e.options)), 0) << e.name << ", " << a;
    }
}

// A value just below 10 from a series file shows as 10.0 and is offered as
// 10, the text that fits the field: editing it touches nothing outside its
// cell (the table's column line beside it stays), and it reads back as 10.
TEST(SeriesMenu, NearTenIsOfferedAsTen) {
  const std::string neartenfile = writefile("nearten.txt", "9.96 5\n"), tenfile = writefile("ten.txt", "10 5\n");
  for (const char* a : {"vga", "herc"})
    for (const char* keys : {"e s p", "e s p Esc", "e s p Tab Esc Esc"}) {
      const runresult neart = runprogram({"--adapter", a, "--series", neartenfile, "--keys", keys});
      const runresult ten = runprogram({"--adapter", a, "--series", tenfile, "--keys", keys});
      ASSERT_EQ(neart.status, 0) << neart.err;
      EXPECT_EQ(differences(neart, ten), 0) << a << ": " << keys;
      if (std::string(keys) != "e s p") {
        EXPECT_EQ(neart.tval[0], 10.0f) << a << ": " << keys;
      }
    }
}

// D replaces everything: count 11, the rest of the store cleared.
TEST(SeriesMenu, SampleReplacesTheWholeSeries) {
  for (const edition& e : editions()) {
    SCOPED_TRACE(e.name);
    const runresult s = runkeys("vga", "e s l 2 0 Tab 5 Tab 6 Up 7 Esc d", e.options);
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.npoints, 11);
    for (int k = 0; k < 20; k++) {
      EXPECT_EQ(s.tval[k], k < 11 ? samplet[k] : 0.0f) << k;
      EXPECT_EQ(s.yval[k], k < 11 ? sampley[k] : 0.0f) << k;
    }
    EXPECT_EQ(differences(s, runkeys("vga", "e s d", e.options)), 0);
  }
}

// Lowering the count blanks the rows beyond it; their values stay and come
// back when it is raised again.
TEST(SeriesMenu, CountKeepsTheStoredValues) {
  for (const edition& e : editions()) {
    const runresult s = runkeys("vga", "e s d l 3 Enter", e.options);
    EXPECT_EQ(s.npoints, 3);
    EXPECT_EQ(s.tval[10], 10.0f);
    EXPECT_EQ(differences(runkeys("vga", "e s d l 3 Enter l 1 1 Enter", e.options), runkeys("vga", "e s d", e.options)),
              0)
        << e.name;
  }
}

}  // namespace
