// fontgen: turns the host's font files into a C++ source file, so that the
// program carries its three fonts in its own image.
//
//   fontgen PSF.gz TRIPLEX.jhf SMALL.jhf OUT.cpp
//
// The 8 x 8 font comes from a PSF1 console font: the glyph of every code page
// 437 code is looked up through the font's Unicode table (a code without a
// glyph stays blank). The two stroked fonts come from Hershey .jhf files,
// which hold the printable ASCII characters in order from the space on.
//
// OUT.cpp defines, with external linkage (pc/text.cpp declares them):
//   fontbitmap[256][8]      rows of each 8 x 8 glyph, top row first, bit 7 left
//   strokebounds[2][95][2]  left and right bound of characters 32..126
//   strokestart[2][96]      where each character's points start in strokepoints;
//                           entry 95 ends the last character
//   strokepoints[]          x, y pairs in Hershey units; x = -128 lifts the pen
// Index 0 of the stroked tables is Triplex, index 1 Small.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int PENUP = -128;
constexpr int FIRSTCHAR = 32;
constexpr int NCHARS = 95;  // 32..126

// Code page 437 as Unicode code points, 16 to a row. Code 0 is blank.
// clang-format off
const uint16_t cp437[256] = {
  0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
  0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
  0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
  0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
  0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
  0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
  0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
  0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
  0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
  0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
  0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
  0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Second choices where console fonts often carry a look-alike instead.
struct alternate { uint8_t code; uint16_t unicode; };
const alternate alternates[] = {
  {0x10, 0x25B6},  // black right-pointing triangle for the pointer
  {0x11, 0x25C0},  // and its left-pointing twin
};
// clang-format on

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "fontgen: " << what << "\n";
  std::exit(1);
}

std::vector<uint8_t> readgzip(const char* path) {
  gzFile f = gzopen(path, "rb");
  if (!f) fail(std::string(path) + ": cannot open");
  std::vector<uint8_t> data;
  uint8_t buf[4096];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  bool bad = n < 0;
  gzclose(f);
  if (bad) fail(std::string(path) + ": read error");
  return data;
}

// PSF1: magic 36 04, mode, bytes per glyph; 256 or 512 glyphs; with mode bit 1
// a Unicode table follows, per glyph 16-bit code points ending in FFFF, where
// FFFE starts combining sequences that we skip.
void readpsf(const char* path, uint8_t bitmap[256][8]) {
  std::vector<uint8_t> d = readgzip(path);
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) fail(std::string(path) + ": not a PSF1 font");
  int mode = d[2], height = d[3];
  if (height != 8) fail(std::string(path) + ": glyphs are not 8 rows high");
  size_t nglyphs = (mode & 1) ? 512 : 256;
  if (!(mode & 2)) fail(std::string(path) + ": no Unicode table");
  size_t table = 4 + nglyphs * 8;
  if (d.size() < table) fail(std::string(path) + ": truncated");

  std::map<uint16_t, size_t> glyphof;
  size_t p = table;
  for (size_t g = 0; g < nglyphs; ++g) {
    bool sequence = false;
    for (;;) {
      if (p + 2 > d.size()) fail(std::string(path) + ": Unicode table truncated");
      uint16_t u = static_cast<uint16_t>(d[p] | d[p + 1] << 8);
      p += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE)
        sequence = true;
      else if (!sequence)
        glyphof.emplace(u, g);  // first glyph claiming a code wins
    }
  }
  for (int c = 0; c < 256; ++c) {
    auto it = c == 0 ? glyphof.end() : glyphof.find(cp437[c]);
    for (const alternate& a : alternates)
      if (a.code == c && it == glyphof.end()) it = glyphof.find(a.unicode);
    for (int r = 0; r < 8; ++r) bitmap[c][r] = it == glyphof.end() ? 0 : d[4 + it->second * 8 + r];
  }
}

struct strokefont {
  int bounds[NCHARS][2];
  std::vector<std::vector<int>> points;  // per character: x, y, x, y, ...
};

// A jhf glyph: 5-digit number, 3-digit vertex count, then count pairs of
// characters offset by 'R' (the first pair the left and right bounds, " R"
// lifting the pen). Long glyphs continue on the following lines.
void readjhf(const char* path, strokefont& font) {
  std::ifstream in(path);
  if (!in) fail(std::string(path) + ": cannot open");
  std::string line;
  int c = 0;
  while (c < NCHARS && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (line.size() < 10) fail(std::string(path) + ": short glyph line");
    int count = std::stoi(line.substr(5, 3));
    std::string body = line.substr(8);
    std::string more;
    while (body.size() < static_cast<size_t>(2 * count) && std::getline(in, more)) {
      if (!more.empty() && more.back() == '\r') more.pop_back();
      body += more;
    }
    if (count < 1 || body.size() < static_cast<size_t>(2 * count))
      fail(std::string(path) + ": glyph " + std::to_string(FIRSTCHAR + c) + " truncated");
    int left = body[0] - 'R', right = body[1] - 'R';
    std::vector<int>& pts = font.points[c];
    int minx = 127, maxx = -127;
    for (int v = 1; v < count; ++v) {
      if (body[2 * v] == ' ' && body[2 * v + 1] == 'R') {
        pts.push_back(PENUP);
        pts.push_back(PENUP);
        continue;
      }
      int x = body[2 * v] - 'R', y = body[2 * v + 1] - 'R';
      pts.push_back(x);
      pts.push_back(y);
      minx = std::min(minx, x);
      maxx = std::max(maxx, x);
    }
    // A glyph with no width of its own (the Triplex J) gets its strokes'
    // extent with the usual two units each side.
    if (right <= left && minx <= maxx) {
      left = minx - 2;
      right = maxx + 2;
    }
    font.bounds[c][0] = left;
    font.bounds[c][1] = right;
    ++c;
  }
  if (c < NCHARS) fail(std::string(path) + ": fewer than 95 glyphs");
}

void writeout(const char* path, const char* const sources[3], const uint8_t bitmap[256][8], const strokefont fonts[2]) {
  std::ostringstream o;
  o << "// Generated by fontgen from " << sources[0] << ", " << sources[1] << " and " << sources[2]
    << ". Do not edit.\n#include <cstdint>\n\n";
  o << "extern const uint8_t fontbitmap[256][8] = {\n";
  for (int c = 0; c < 256; ++c) {
    o << "  {";
    for (int r = 0; r < 8; ++r) o << (r ? ", " : "") << static_cast<int>(bitmap[c][r]);
    o << "},\n";
  }
  o << "};\n\nextern const int8_t strokebounds[2][95][2] = {\n";
  for (int f = 0; f < 2; ++f) {
    o << "  {";
    for (int c = 0; c < NCHARS; ++c)
      o << (c % 12 ? " " : "\n    ") << "{" << fonts[f].bounds[c][0] << ", " << fonts[f].bounds[c][1] << "},";
    o << "\n  },\n";
  }
  o << "};\n\nextern const int16_t strokestart[2][96] = {\n";
  std::ostringstream pts;
  int at = 0;
  for (int f = 0; f < 2; ++f) {
    o << "  {";
    for (int c = 0; c <= NCHARS; ++c) {
      o << (c % 16 ? " " : "\n    ") << at << ",";
      if (c == NCHARS) break;
      pts << "  ";
      for (int v : fonts[f].points[c]) pts << v << ",";
      pts << "\n";
      at += static_cast<int>(fonts[f].points[c].size() / 2);
    }
    o << "\n  },\n";
  }
  if (at > 32767) fail("too many stroke points");
  o << "};\n\nextern const int8_t strokepoints[] = {\n" << pts.str() << "};\n";

  std::ofstream out(path);
  out << o.str();
  if (!out) fail(std::string(path) + ": cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) fail("usage: fontgen PSF.gz TRIPLEX.jhf SMALL.jhf OUT.cpp");
  static uint8_t bitmap[256][8];
  static strokefont fonts[2];
  for (strokefont& f : fonts) f.points.resize(NCHARS);
  readpsf(argv[1], bitmap);
  readjhf(argv[2], fonts[0]);
  readjhf(argv[3], fonts[1]);
  const char* sources[3] = {argv[1], argv[2], argv[3]};
  writeout(argv[4], sources, bitmap, fonts);
  return 0;
}
