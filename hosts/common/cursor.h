// The mouse cursor every host draws over the frame: an arrow, its hotspot
// the tip at the top left.
#pragma once

#include <cstdint>

namespace hosts::common {

inline constexpr int kCursorWidth = 11;
inline constexpr int kCursorHeight = 19;

// The cursor's pixel at (column, row) of its shape: 0 transparent, 1 outline,
// 2 body.
int CursorPixel(int column, int row);

// The palette index a pixel of the shape (1 or 2) is drawn in.
uint8_t CursorColor(int pixel);

}  // namespace hosts::common
