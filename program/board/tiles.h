// One 40 by 40 cell on the screen: a tile's raised face, or black.
#pragma once

#include <cstdint>

void DrawTile(int n, int16_t x, int16_t y);
void ClearCell(int16_t x, int16_t y);
