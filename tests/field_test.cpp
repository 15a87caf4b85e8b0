// The one-line field editor, run in-process on the headless platform: the
// keys are queued, editfield is called, and the buffer, the ending key, the
// beeps and the framebuffer are checked. A script that runs out while the
// field is open ends the call, which leaves the field on the screen as it
// stands at that moment.
#include <gtest/gtest.h>

#include "tests/harness.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.hpp"
#include "host/keys/keys.hpp"
#include "host/picture/picture.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"
#include "pc/machine.hpp"
#include "series/series.hpp"

namespace {

// clang-format off
const int16_t fieldx = 203, fieldy = 117;   // odd place, so cell offsets show
// clang-format on

int16_t backdrop() { return static_cast<int16_t>(7 * colordisplay); }

// Stores the colour index straight into the pixel buffer, so no drawing state changes. The value
// is 7 where colordisplay is 1 and 0 where it is 0, so the profile has to be started first.
void fillbackdrop() { std::fill(screen.pixels.begin(), screen.pixels.end(), static_cast<uint8_t>(backdrop())); }

// What one editfield call left behind. After a script that ran out, key is still 0, while text and
// beeps show the state reached by then.
struct outcome {
  std::string text;
  int16_t key = 0;
  int64_t beeps = 0;
  bool ranout = false;  // the script ended while the field was open
};

// Plays one script against a fresh buffer. The caller must have started a profile, and initial may
// have at most nine characters, since it is copied into ten bytes with its terminator. It may be
// longer than maxlength: "10.0" with a maximum of 3 is a case of its own.
outcome typeinto(const char* initial, int16_t maxlength, const std::string& keys, int16_t vjust = TOP_TEXT) {
  std::vector<uint16_t> words;
  std::string bad;
  EXPECT_TRUE(parsekeys(keys, words, bad)) << bad;
  // Keys left from elsewhere would be read ahead of this script. The whole script is queued before
  // the call because editfield keeps control until an ending key or the end of the keys.
  clearkeys();
  for (uint16_t w : words) queuekey(w);
  char buffer[10];
  std::memset(buffer, 0, sizeof buffer);
  std::strcpy(buffer, initial);
  settextjustify(LEFT_TEXT, vjust);
  // The count keeps running across calls, so only the difference belongs to this one.
  const int64_t before = beepcount();
  outcome o;
  try {
    // If runended is thrown, this assignment never happens and o.key stays 0. The buffer lives
    // outside the try, so the edits made up to then can still be read.
    o.key = editfield(buffer, fieldx, fieldy, maxlength);
  } catch (const runended&) {
    o.ranout = true;
  }
  o.beeps = beepcount() - before;
  o.text = buffer;
  // An ending key taken too early would leave the rest of the script waiting, which fails here.
  // The clearing after it keeps such leftovers out of the next row.
  EXPECT_FALSE(keyswaiting()) << keys;
  clearkeys();
  return o;
}

// Each row is a script with the text, key and beeps it must give. In "maximum after replacing" the
// 1 replaces the 7, 2 and 3 are appended, and 4 and 5 meet a full field: "123" and two beeps. In
// "long text cut back stays full" Backspace turns "10.0" into "10.", which already has three
// characters, so the 5 is refused with one beep.
TEST(FieldEditor, EditsAtTheEndAndReturnsTheEndingKey) {
  struct row {
    const char* name;
    const char* initial;
    int16_t maxlength;
    const char* keys;
    const char* text;
    // Keys with a character give its code, such as 0x0D for Enter; the others have a zero low byte
    // and their scan code in the high byte, such as 0x4800 for Up.
    int16_t key;
    int64_t beeps;
  };
  // clang-format off
  const row rows[] = {
    // name                               initial maxlen keys                                       text     key     beeps
    {"Enter first keeps the text",        "2.5",  3, "Enter",                                      "2.5",   0x0D,   0},
    {"Tab ends",                          "2.5",  3, "Tab",                                        "2.5",   0x09,   0},
    {"Esc ends",                          "2.5",  3, "Esc",                                        "2.5",   0x1B,   0},
    {"Shift-Tab ends",                    "2.5",  3, "Shift-Tab",                                  "2.5",   0x0F00, 0},
    {"Up ends",                           "2.5",  3, "Up",                                         "2.5",   0x4800, 0},
    {"Down ends",                         "2.5",  3, "Down",                                       "2.5",   0x5000, 0},
    {"first key replaces",                "2.5",  3, "7 Enter",                                    "7",     0x0D,   0},
    {"replaces a full field",             "25",   2, "3 Tab",                                      "3",     0x09,   0},
    {"replaces a text beyond the maximum","10.0", 3, "6 Enter",                                    "6",     0x0D,   0},
    {"Backspace first ends replacing",    "2.5",  3, "Backspace 7 Enter",                          "2.7",   0x0D,   0},
    {"Ctrl-H is Backspace",               "2.5",  3, "Ctrl-H Enter",                               "2.",    0x0D,   0},
    {"Backspace on empty is silent",      "1",    3, "Backspace Backspace Backspace 4 Enter",      "4",     0x0D,   0},
    {"full field refuses and beeps",      "2.5",  3, "Backspace 8 9 Enter",                        "2.8",   0x0D,   1},
    {"maximum after replacing",           "7",    3, "1 2 3 4 5 Enter",                            "123",   0x0D,   2},
    {"count field holds two",             "0",    2, "2 5 1 Enter",                                "25",    0x0D,   1},
    {"long text cut back stays full",     "10.0", 3, "Backspace 5 Enter",                          "10.",   0x0D,   1},
    {"refused keys keep replacing",       "2.5",  3, "Left Right Home End Del F1 Ins 9 Enter",     "9",     0x0D,   7},
    {"control codes beep",                "2.5",  3, "Ctrl-A Ctrl-Z 0x0000 Enter",                 "2.5",   0x0D,   3},
    {"codes 128 to 255 beep",             "2.5",  3, "0x00E1 0x00FF 0x0080 Enter",                 "2.5",   0x0D,   3},
    {"Alt keys and PgUp beep",            "2.5",  3, "Alt-X PgUp PgDn Enter",                      "2.5",   0x0D,   3},
    {"127 is taken like a letter",        "2.5",  3, "Ctrl-Backspace Enter",                       "\x7f",  0x0D,   0},
    {"space and tilde are printable",     "",     3, "Space ~ Enter",                              " ~",    0x0D,   0},
    {"any printable text is taken",       "2.5",  3, "n a n Enter",                                "nan",   0x0D,   0},
  };
  // clang-format on
  startprofile(adapterkind::vga);
  for (const row& r : rows) {
    const outcome o = typeinto(r.initial, r.maxlength, r.keys);
    // Every script in this table closes with an ending key, so running out means that key was not
    // accepted.
    EXPECT_FALSE(o.ranout) << r.name;
    EXPECT_EQ(o.text, r.text) << r.name;
    EXPECT_EQ(o.key, r.key) << r.name;
    EXPECT_EQ(o.beeps, r.beeps) << r.name;
  }
}

// The field as the screen shows it: the text with its cursor in colour 12,
// character n in the cell at x + 8n, everything removed drawn over in the
// backdrop colour; blank after an ending key. Compared with the expected
// text drawn once on a clean backdrop.
TEST(FieldEditor, ScreenShowsTextAndCursorOnly) {
  struct row {
    const char* name;
    adapterkind adapter;
    const char* initial;
    const char* keys;
    int16_t vjust;
    const char* shown;  // "" for a blank field
  };
  // clang-format off
  const row rows[] = {
    // name                        adapter             initial keys                                   vjust          shown
    {"opened",                     adapterkind::vga,  "2.5",  "",                                     TOP_TEXT,      "2.5_"},
    {"one Backspace",              adapterkind::vga,  "2.5",  "Backspace",                            TOP_TEXT,      "2._"},
    {"Backspace then a digit",     adapterkind::vga,  "2.5",  "Backspace 7",                          TOP_TEXT,      "2.7_"},
    {"replaced",                   adapterkind::vga,  "2.5",  "9",                                    TOP_TEXT,      "9_"},
    {"emptied",                    adapterkind::vga,  "2.5",  "Backspace Backspace Backspace Backspace", TOP_TEXT,   "_"},
    {"refused key",                adapterkind::vga,  "2.5",  "Left",                                 TOP_TEXT,      "2.5_"},
    {"cut back from four",         adapterkind::vga,  "10.0", "Backspace Backspace",                  TOP_TEXT,      "10_"},
    {"caller's justification",     adapterkind::vga,  "14",   "Backspace 2",                          VCENTER_TEXT,  "12_"},
    {"blank after Enter",          adapterkind::vga,  "2.5",  "Backspace 7 Enter",                    TOP_TEXT,      ""},
    {"blank after Esc",            adapterkind::vga,  "2.5",  "Esc",                                  TOP_TEXT,      ""},
    {"blank after Up, replaced",   adapterkind::vga,  "2.5",  "4 Up",                                 TOP_TEXT,      ""},
    {"monochrome opened",          adapterkind::herc, "2.5",  "",                                     TOP_TEXT,      "2.5_"},
    {"monochrome edited",          adapterkind::herc, "2.5",  "Backspace Backspace 1",                TOP_TEXT,      "21_"},
    {"monochrome replaced",        adapterkind::herc, "10",   "3",                                    VCENTER_TEXT,  "3_"},
    {"monochrome blank after Tab", adapterkind::herc, "2.5",  "8 Tab",                                TOP_TEXT,      ""},
  };
  // clang-format on
  for (const row& r : rows) {
    // Must come before the fill, which depends on colordisplay and on the size of the pixel
    // buffer, and is repeated because the adapter changes between rows.
    startprofile(r.adapter);
    fillbackdrop();
    const outcome o = typeinto(r.initial, 3, r.keys, r.vjust);
    // Rows that show text have no ending key, so their call can only finish by running out; the
    // blank rows all end with one.
    EXPECT_EQ(o.ranout, std::string(r.shown) != "") << r.name;
    // A copy, because the reference is drawn into the same framebuffer next.
    const std::vector<uint8_t> edited = screen.pixels;

    fillbackdrop();
    const std::vector<uint8_t> clean = screen.pixels;
    // Style, justification and colour are all set again, so the reference does not depend on what
    // editfield left behind. The justification must be the row's own, or the text would sit at
    // another height.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
    settextjustify(LEFT_TEXT, r.vjust);
    setcolor(12);
    // The underscore stands for the cursor, one cell after the text: for "2.5_" it is character 3,
    // at 203 + 24 = 227. An empty string leaves the plain backdrop as the reference.
    outtextxy(fieldx, fieldy, r.shown);
    if (std::string(r.shown) != "") {
      // Without this, a field and a reference that both drew nothing would compare equal and the
      // row would pass.
      EXPECT_NE(screen.pixels, clean) << r.name << ": the reference draws nothing";
    }
    // The whole frame is compared, so a stray pixel far from the field fails the row too.
    EXPECT_EQ(edited, screen.pixels) << r.name;
  }
}

}  // namespace
