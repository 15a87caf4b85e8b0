// The emulated 9-pin page printer behind the printer port (printpage.cpp).
#pragma once
#include <cstdint>
#include <string>

// Fed one byte at a time.
// pagebegin starts a job for a .png or .pdf path at power-on state; each file
// takes the first free name of NAME.png, NAME-2.png, NAME-3.png, ... (see
// pagefile) by an exclusive create, so no page replaces one of this run or
// an earlier one: a PNG file per sheet, a PDF file per job with a page per
// sheet.
// pageend ejects the last sheet and writes what is left.
void pagebegin(const std::string& path);
void pagebyte(uint8_t byte);
void pageend();
// The name of the k-th file (1, 2, ...) written for a page path.
std::string pagefile(const std::string& path, int k);
// True when path names a page (.png or .pdf, either case).
bool ispagepath(const std::string& path);
// Whether pages of the path can be made: a .pdf page loads cairo first
// (false, with the reason in why, when it cannot be loaded).
bool pagesready(const std::string& path, std::string& why);
// False for a .pdf page in a build without PDF pages (-DTRENDAL_PDF=OFF, no
// cairo, and the browser edition); true for every other path.
bool pagesupported(const std::string& path);

// clang-format off
// Geometry of the emulated page, in inches. Dots are centred on a grid whose
// origin lies at (PAGELEFT, PAGETOP) of the sheet: the first dot column of a
// line at the left margin, the top pin of the first print line. The origin
// sits on a pixel centre of the PNG, so every dot row (1/216 inch) is a pixel row.
constexpr double PAPERWIDTH  = 8.27;          // A4 portrait
constexpr double PAPERHEIGHT = 11.69;
constexpr int    PAGEDPI     = 216;           // PNG pixels per inch
constexpr double PAGELEFT    = 29.5 / 216.0;  // (8.27 - 8) / 2, on a pixel centre
constexpr double PAGETOP     = 54.5 / 216.0;  // 1/4 inch, on a pixel centre
constexpr double LINEWIDTH   = 8.0;           // the printer's line
constexpr double DOTSIZE     = 1.0 / 72.0;    // diameter of one dot
// clang-format on
