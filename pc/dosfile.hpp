// DOS files, as the help viewer reads its file.
#pragma once
#include <cstdint>

// Length in bytes of the named file, or -1 when it cannot be opened.
int32_t dosfilelength(const char* name);
// A text stream: every CR byte dropped, Ctrl-Z ends the stream.
struct dostext;
dostext* dosopentext(const char* name);  // null when it cannot be opened
int16_t dosgetc(dostext* stream);        // next byte 0..255, or -1 at the end
void dosclose(dostext* stream);
