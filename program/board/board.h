// Where the 88 tiles and the hole stand, and the fixed start.
#pragma once

#include <cstdint>

#include "platform/graph.h"

inline constexpr int16_t CellSize = 40;
inline constexpr int TileCount = 88;

struct BoardRecord {
  ScreenPoint Hole;
  ScreenPoint TilePos[TileCount + 1];  // indexed by tile number 1 to 88; entry 0 unused
};

extern BoardRecord Board;

// The tile in each cell at the start, row by row; 0 marks the hole, -1 no cell.
inline constexpr int BoardRows = 11;
inline constexpr int BoardColumns = 9;
extern const int8_t StartArrangement[BoardRows][BoardColumns];

void LayOutBoard();
