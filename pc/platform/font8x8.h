// The graphics library's own 8 by 8 bitmap font (font 0), printable ASCII.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int kBitmapGlyphSize = 8;
inline constexpr int kBitmapFirstChar = 32;
inline constexpr int kBitmapLastChar = 126;
inline constexpr int kBitmapGlyphCount = kBitmapLastChar - kBitmapFirstChar + 1;

// Row `row` (0 the top) of character c, bit 7 the leftmost pixel; 0 for rows
// and characters outside the font, which therefore draw as blanks.
uint8_t BitmapGlyphRow(unsigned char c, int row);

}  // namespace platform
