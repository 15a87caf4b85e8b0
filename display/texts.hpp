// The texts of an edition: every word the screens show, the help file and
// its title, and the characters that answer each menu and dialog. The
// widgets take their words from texts, which the host points at one
// edition's table before the program starts, as it chooses the adapter; the
// Polish table is the program's own and the one in force unless the host
// chooses another.
//
// What every edition shows alike stays beside its drawing: the results
// table's headings, coefficients and Q (the batch fit prints the very same
// texts), the chart's numbers and the field editor's cursor.
#pragma once
#include <cstdint>

struct texttable {
  // The title banner and the menu bar.
  const char* title;       // the banner's title, Triplex
  const char* banner[3];   // two Triplex credit lines, then one in the 8 x 8 font
  const char* menubar[4];  // the buttons About, Help, Edit, Print
  // The bands of the data and results tables.
  const char* datahead;     // over the data table
  const char* resultshead;  // over the results table
  const char* columns[3];   // the columns of point numbers, t and y
  const char* counthead;    // before the point count
  // The menu popups: title, three items, the Esc button.
  const char* editmenu[5];
  const char* seriesmenu[5];
  // The quit question and its two buttons.
  const char* quitquestion;
  const char* yes;
  const char* no;
  // The print dialog: the question, its two choices and the Esc button.
  const char* printquestion;
  const char* printchoices[2];
  const char* printesc;
  // The About box: eight credit lines and the Esc button.
  const char* credits[8];
  const char* aboutesc;
  // The help window: its file, title and buttons.
  const char* helpfile;
  const char* helptitle;
  const char* helpbuttons[3];  // PgUp, PgDn, Esc

  // Keys: the characters that answer, each a key of a US keyboard.
  const char* editkeys;    // main menu: the Edit menu
  const char* aboutkeys;   //            the About box
  const char* helpkeys;    //            the help window (F1 and Alt-H besides)
  const char* printkeys;   //            the print dialog
  const char* serieskeys;  // Edit menu: the series menu
  const char* fitkeys;     //            the fitting run
  const char* clearkeys;   //            clearing the chart
  const char* countkeys;   // series menu: the count editor
  const char* pointkeys;   //              the cell editor
  const char* samplekeys;  //              the sample series
  const char* yeskeys;     // quit question: yes, the program ends
  const char* nokeys;      //                no, the work goes on
};

extern const texttable polishtexts;
extern const texttable englishtexts;
// The edition in force: polishtexts unless the host chose another.
extern const texttable* texts;

// True when the key value c (a character, or a key word from readkey, or a
// scan code from getch) is one of the characters of keys.
bool answers(const char* keys, int16_t c);
