// The two editions' tables. The Polish words are the program's own, written
// without their diacritics as the 8 x 8 font and the help file have them.
// The English words fit the same boxes (tests/texts_test.cpp measures each
// against its box on every adapter) and keep the menu letters; where English
// takes another letter (F fits, Y answers yes) the Polish one answers too,
// so that one key script drives both editions.
#include "display/texts.hpp"

#include <cstring>

// clang-format off
const texttable polishtexts = {
  "TRENDAL",
  {"Pracownia Metod", "Numerycznych TRENDAL", "Instytut Pomiarow i Aproksymacji"},
  {"About", "Help", "Edit", "Print"},
  "DANE", "OBLICZENIA", {"Lp", "t", "y"}, "k =",
  {"Edit", "Seria pomiarowa", "Obliczenia", "Czyszczenie ekranu", "Esc"},
  {"Seria pomiarowa", "Liczba pomiarow", "Punkty pomiarowe", "Dane przykladowe", "Esc"},
  "KONIEC PRACY?", "Tak", "Nie",
  "Wybierz format wydruku:", {"1. A4", "2. A5"}, "Esc",
  {
    "Instytut Pomiarow i Aproksymacji",   // institute
    "Uczelnia Otwarta projektu TRENDAL",  // university
    "ul. Najmniejszych Kwadratow 2",      // street address
    "00-000 Wielomianowo",                // postal code and city
    "Wydzial Matematyki Stosowanej",      // department
    "PRACOWNIA METOD NUMERYCZNYCH",       // laboratory, in capitals
    "Opracowanie: zespol TRENDAL",        // author credit
    "tel. (00) 000-00-00",                // telephone
  },
  "Esc",
  "trendal.hlp", "TRENDAL - HELP", {"PgUp", "PgDn", "Esc"},
  // main menu             Edit menu              series menu            quit question
  "Ee", "Aa", "Hh", "Pp",  "Ss", "Oo",   "Cc",    "Ll", "Pp", "Dd",      "Tt",   "Nn",
};

const texttable englishtexts = {
  "TRENDAL",
  {"TRENDAL Laboratory", "of Numerical Methods", "Institute for Data Approximation"},
  {"About", "Help", "Edit", "Print"},
  "DATA", "RESULTS", {"No", "t", "y"}, "k =",
  {"Edit", "Series of points", "Fit and draw", "Clear the chart", "Esc"},
  {"Series of points", "Length of series", "Points (t, y)", "Demo data", "Esc"},
  "QUIT THE PROGRAM?", "Yes", "No",
  "Choose the print format:", {"1. A4", "2. A5"}, "Esc",
  {
    "Institute for Data Approximation",   // institute
    "TRENDAL Project Open University",    // university
    "2 Least Squares Street",             // street address
    "Polynomial Town 00-000",             // city and postal code
    "Faculty of Applied Mathematics",     // department
    "NUMERICAL METHODS LABORATORY",       // laboratory, in capitals
    "Written by the TRENDAL team",        // author credit
    "Phone (00) 000-00-00",               // telephone
  },
  "Esc",
  "trendal-en.hlp", "TRENDAL - HELP", {"PgUp", "PgDn", "Esc"},
  // main menu             Edit menu              series menu            quit question
  "Ee", "Aa", "Hh", "Pp",  "Ss", "FfOo", "Cc",    "Ll", "Pp", "Dd",      "YyTt", "Nn",
};
// clang-format on

const texttable* texts = &polishtexts;

// A key word (low byte 0) or the terminator is never one of the characters.
bool answers(const char* keys, int16_t c) {
  return c > 0 && c < 0x100 && std::strchr(keys, static_cast<char>(c)) != nullptr;
}
