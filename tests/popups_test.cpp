// The words of every popup and dialog, read off the screen of the headless
// program: the Edit menu, the series menu, the quit question, the print
// dialog and the help window's title and buttons, each opened by its key.
// Every text is compared with the same text drawn in-process at the place it
// belongs, over the ground it stands on, so a changed word or a moved one
// shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
// dialog's white (15); nothing is filled on Hercules (0).
std::vector<popup> popups() {
  const int B = BLUE, W = WHITE;
  // clang-format off
  return {
    {"Edit menu", "vga", adapterkind::vga, "e", {
      label("Edit",               400, 331, 1, 15, 1),
      label("Seria pomiarowa",    400, 360, 1, 15, 3),
      label("Obliczenia",         400, 390, 1, 15, 3),
      label("Czyszczenie ekranu", 400, 420, 1, 15, 3),
      label("Esc",                400, 450, 1, 15, 3)}},
    {"Edit menu", "herc", adapterkind::herc, "e", {
      label("Edit",               450, 239, 1, 15, 0),
      label("Seria pomiarowa",    450, 260, 1, 15, 0),
      label("Obliczenia",         450, 282, 1, 15, 0),
      label("Czyszczenie ekranu", 450, 303, 1, 15, 0),
      label("Esc",                450, 325, 1, 15, 0)}},
    {"series menu", "vga", adapterkind::vga, "e s", {
      label("Seria pomiarowa",    420, 311, 1, 15, 1),
      label("Liczba pomiarow",    420, 340, 1, 15, 3),
      label("Punkty pomiarowe",   420, 370, 1, 15, 3),
      label("Dane przykladowe",   420, 400, 1, 15, 3),
      label("Esc",                420, 430, 1, 15, 3)}},
    {"series menu", "herc", adapterkind::herc, "e s", {
      label("Seria pomiarowa",    470, 224, 1, 15, 0),
      label("Liczba pomiarow",    470, 246, 1, 15, 0),
      label("Punkty pomiarowe",   470, 268, 1, 15, 0),
      label("Dane przykladowe",   470, 289, 1, 15, 0),
      label("Esc",                470, 311, 1, 15, 0)}},
    {"quit question", "vga", adapterkind::vga, "Esc", {
      label("KONIEC PRACY?",      320, 222, 1, 15, 12),
      label("Tak",                266, 267, 1, 15, 7),
      label("Nie",                373, 267, 1, 15, 7)}},
    {"quit question", "herc", adapterkind::herc, "Esc", {
      label("KONIEC PRACY?",      360, 160, 1, 15, 0),
      label("Tak",                300, 192, 1, 15, 0),
      label("Nie",                420, 192, 1, 15, 0)}},
    {"print dialog", "vga", adapterkind::vga, "p", {
      label("Wybierz format wydruku:", 320, 207, W, B, W),
      label("1. A4",              320, 226, W, B, W),
      label("2. A5",              320, 239, W, B, W),
      label("Esc",                320, 267, B, W, 3)}},
    {"print dialog", "herc", adapterkind::herc, "p", {
      label("Wybierz format wydruku:", 360, 149, W, B, 0),
      label("1. A4",              360, 163, W, B, 0),
      label("2. A5",              360, 173, W, B, 0),
      label("Esc",                360, 192, B, W, 0)}},
    {"help window", "vga", adapterkind::vga, "H", {
      label("TRENDAL - HELP",     320, 91,  B, W, B),
      label("PgUp",               220, 379, B, W, 3),
      label("PgDn",               320, 379, B, W, 3),
      label("Esc",                420, 379, B, W, 3)}},
    {"help window", "herc", adapterkind::herc, "H", {
      label("TRENDAL - HELP",     360, 65,  B, W, 0),
      label("PgUp",               247, 274, B, W, 0),
      label("PgDn",               360, 274, B, W, 0),
      label("Esc",                472, 274, B, W, 0)}},
  };
  // clang-format on
}

TEST(Popups, TextsWhereTheyBelong) {
  for (const popup& p : popups()) {
    SCOPED_TRACE(std::string(p.name) + ", " + p.adapter + ", keys \"" + p.keys + "\"");
    const runresult s = runkeys(p.adapter, p.keys);
    EXPECT_NE(differences(s, runkeys(p.adapter, "")), 0) << "the keys open nothing";
    expecttexts(s, p.kind, 0, p.texts);
  }
}

}  // namespace
