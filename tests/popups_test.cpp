// The words of every popup and dialog in each edition, read off the screen
// of the headless program: the Edit menu, the series menu, the quit
// question, the print dialog and the help window's title and buttons, each
// opened by its key.
// Every text is compared with the same text drawn in-process at the place it
// belongs, over the ground it stands on, so a changed word or a moved one
// shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/texts.hpp"
#include "pc/adapter.hpp"
#include "pc/graphics.hpp"
#include "tests/harness.hpp"

namespace {

// A label centred both ways at (x, y): the base copy, and in colour the top
// copy one pixel right and up, over the ground of its panel or button.
textitem label(const char* text, int x, int y, int16_t base, int16_t top, int ground) {
  return {text, x, y, CENTER_TEXT, VCENTER_TEXT, base, top, textmode::label, ground};
}

struct popup {
  const char* name;
  const char* adapter;
  adapterkind kind;
  const char* keys;  // that open it from the start screen
  std::vector<textitem> texts;
};

// Grounds: the title bars' blue (1), the menu items' and buttons' cyan (3),
// the quit panel's light red (12) and its buttons' grey (7), the print
// dialog's white (15); nothing is filled on Hercules (0). The words are the
// edition's, in the places both editions share.
std::vector<popup> popups(const texttable& t) {
  const int B = BLUE, W = WHITE;
  // clang-format off
  return {
    {"Edit menu", "vga", adapterkind::vga, "e", {
      label(t.editmenu[0],        400, 331, 1, 15, 1),
      label(t.editmenu[1],        400, 360, 1, 15, 3),
      label(t.editmenu[2],        400, 390, 1, 15, 3),
      label(t.editmenu[3],        400, 420, 1, 15, 3),
      label(t.editmenu[4],        400, 450, 1, 15, 3)}},
    {"Edit menu", "herc", adapterkind::herc, "e", {
      label(t.editmenu[0],        450, 239, 1, 15, 0),
      label(t.editmenu[1],        450, 260, 1, 15, 0),
      label(t.editmenu[2],        450, 282, 1, 15, 0),
      label(t.editmenu[3],        450, 303, 1, 15, 0),
      label(t.editmenu[4],        450, 325, 1, 15, 0)}},
    {"series menu", "vga", adapterkind::vga, "e s", {
      label(t.seriesmenu[0],      420, 311, 1, 15, 1),
      label(t.seriesmenu[1],      420, 340, 1, 15, 3),
      label(t.seriesmenu[2],      420, 370, 1, 15, 3),
      label(t.seriesmenu[3],      420, 400, 1, 15, 3),
      label(t.seriesmenu[4],      420, 430, 1, 15, 3)}},
    {"series menu", "herc", adapterkind::herc, "e s", {
      label(t.seriesmenu[0],      470, 224, 1, 15, 0),
      label(t.seriesmenu[1],      470, 246, 1, 15, 0),
      label(t.seriesmenu[2],      470, 268, 1, 15, 0),
      label(t.seriesmenu[3],      470, 289, 1, 15, 0),
      label(t.seriesmenu[4],      470, 311, 1, 15, 0)}},
    {"quit question", "vga", adapterkind::vga, "Esc", {
      label(t.quitquestion,       320, 222, 1, 15, 12),
      label(t.yes,                266, 267, 1, 15, 7),
      label(t.no,                 373, 267, 1, 15, 7)}},
    {"quit question", "herc", adapterkind::herc, "Esc", {
      label(t.quitquestion,       360, 160, 1, 15, 0),
      label(t.yes,                300, 192, 1, 15, 0),
      label(t.no,                 420, 192, 1, 15, 0)}},
    {"print dialog", "vga", adapterkind::vga, "p", {
      label(t.printquestion,      320, 207, W, B, W),
      label(t.printchoices[0],    320, 226, W, B, W),
      label(t.printchoices[1],    320, 239, W, B, W),
      label(t.printesc,           320, 267, B, W, 3)}},
    {"print dialog", "herc", adapterkind::herc, "p", {
      label(t.printquestion,      360, 149, W, B, 0),
      label(t.printchoices[0],    360, 163, W, B, 0),
      label(t.printchoices[1],    360, 173, W, B, 0),
      label(t.printesc,           360, 192, B, W, 0)}},
    {"help window", "vga", adapterkind::vga, "H", {
      label(t.helptitle,          320, 91,  B, W, B),
      label(t.helpbuttons[0],     220, 379, B, W, 3),
      label(t.helpbuttons[1],     320, 379, B, W, 3),
      label(t.helpbuttons[2],     420, 379, B, W, 3)}},
    {"help window", "herc", adapterkind::herc, "H", {
      label(t.helptitle,          360, 65,  B, W, 0),
      label(t.helpbuttons[0],     247, 274, B, W, 0),
      label(t.helpbuttons[1],     360, 274, B, W, 0),
      label(t.helpbuttons[2],     472, 274, B, W, 0)}},
  };
  // clang-format on
}

TEST(Popups, TextsWhereTheyBelong) {
  for (const edition& e : editions())
    for (const popup& p : popups(*e.table)) {
      SCOPED_TRACE(std::string(e.name) + ", " + p.name + ", " + p.adapter + ", keys \"" + p.keys + "\"");
      const runresult s = runkeys(p.adapter, p.keys, e.options);
      EXPECT_NE(differences(s, runkeys(p.adapter, "", e.options)), 0) << "the keys open nothing";
      expecttexts(s, p.kind, 0, p.texts);
    }
}

}  // namespace
