// Stroked fonts in the Hershey .jhf text form: each glyph a list of pen moves
// on a small integer grid, read from a file once and kept in fixed tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Glyph i of a file is character 32 + i; a font must give at least the
// printable characters 32 to 126, and glyphs past 127 are not kept.
inline constexpr int kStrokedFirstChar = 32;
inline constexpr int kStrokedGlyphCount = 96;
inline constexpr int kStrokedRequiredGlyphs = 95;
// Room for the largest faces (about 4,700 vertices for the printable set).
inline constexpr int kMaxStrokedVertices = 8192;
// Larger files are not fonts we know how to use.
inline constexpr size_t kMaxFontFileBytes = 65536;

// A point in font units, y downwards; a vertex with x == kPenUp lifts the pen.
inline constexpr int8_t kPenUp = INT8_MIN;
struct StrokeVertex {
  int8_t x = 0, y = 0;
};

// Left and right are the glyph's bounds: its advance is right - left.
struct StrokedGlyph {
  int8_t left = 0, right = 0;
  uint16_t first = 0, count = 0;  // its vertices in StrokedFont::vertices
};

struct StrokedFont {
  StrokedGlyph glyphs[kStrokedGlyphCount];
  StrokeVertex vertices[kMaxStrokedVertices];
  int glyph_count = 0;
  int vertex_count = 0;
  // The highest and lowest ink of the printable glyphs: the font's cell.
  int8_t top = 0, bottom = 0;
};

// Parses the text of a .jhf file into font. False when it is malformed or
// lacks a printable glyph; font then holds nothing usable.
bool ParseStrokedFont(const char* text, size_t length, StrokedFont& font);

// Reads and parses the file; false when it is missing, unreadable, too large
// or malformed.
bool LoadStrokedFont(const char* file_name, StrokedFont& font);

}  // namespace platform
