/*
 * Draws the fixed start and records each tile's top-left pixel in Board, which TryMoveTile later
 * compares and swaps with the hole.
 */
#include "board/board.h"

#include "board/tiles.h"

BoardRecord Board;

// clang-format off
const int8_t StartArrangement[BoardRows][BoardColumns] = {
    { 2, 10,  5, 76, 54, 26, 13, 19, -1},
    {21, 14, 33, 44, 55, 72,  3, 11, -1},
    { 1,  4, 15,  6, 81, 22, 16, 12, -1},
    { 8, 30, 27, 59, 61, 70, 49, 62, -1},
    { 9, 29, 56, 80, 63, 31, 58, 73, -1},
    {87, 51, 69, 57, 86, 24, 39,  7, -1},
    {20, 37, 84, 38, 50, 17, 66, 77, -1},
    {85, 23, 40, 18, 43, 32, 48, 52, -1},
    {65, 47, 53, 68, 83, 25, 64, 28, -1},
    {71, 35, 67, 34, 75, 36, 82, 41, -1},
    {79, 60, 42, 78, 45, 74, 46,  0, 88},
};
// clang-format on

void LayOutBoard() {
  // Reading order, so that tile 2 is drawn first and tile 88 last.
  for (int row = 0; row < BoardRows; ++row) {
    for (int column = 0; column < BoardColumns; ++column) {
      int n = StartArrangement[row][column];
      // Skips the hole (0) and the missing cells (-1), which would otherwise be drawn as tiles and
      // index TilePos wrongly.
      if (n <= 0) continue;
      ScreenPoint cell = {static_cast<int16_t>(10 + CellSize * column),
                          static_cast<int16_t>(10 + CellSize * row)};
      DrawTile(n, cell.x, cell.y);
      Board.TilePos[n] = cell;
    }
  }
  // Must agree with the 0 in StartArrangement: column 7 gives 10 + 40 * 7 = 290, row 10 gives 10 +
  // 40 * 10 = 410.
  Board.Hole = ScreenPoint{290, 410};
}
