// The board as the tests see it: its cells in literal screen pixels, where
// each tile stands at the start, and the check that the Board is whole.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>

#include "board/board.h"

namespace board_helpers {

// The left edges of the columns and the tops of the rows; the ninth column
// holds only the extra cell, in the bottom row.
inline constexpr int16_t kColumnX[] = {10, 50, 90, 130, 170, 210, 250, 290, 330};
inline constexpr int16_t kRowY[] = {10, 50, 90, 130, 170, 210, 250, 290, 330, 370, 410};

// Whether (x, y) lies in a cell: the 8 x 11 grid or the extra cell.
inline bool OnBoard(int x, int y) {
  bool in_grid = x >= 10 && x <= 329 && y >= 10 && y <= 449;
  bool in_extra = x >= 330 && x <= 369 && y >= 410 && y <= 449;
  return in_grid || in_extra;
}

// Whether p is the top-left corner of a cell.
inline bool IsCell(ScreenPoint p) {
  bool in_grid = p.x >= 10 && p.x <= 290 && p.y >= 10 && p.y <= 410 && (p.x - 10) % 40 == 0 &&
                 (p.y - 10) % 40 == 0;
  bool extra = p.x == 330 && p.y == 410;
  return in_grid || extra;
}

// Where tile n stands at the start, by its place in the start arrangement.
inline ScreenPoint StartCellOf(int n) {
  for (int row = 0; row < BoardRows; ++row) {
    for (int column = 0; column < BoardColumns; ++column) {
      if (StartArrangement[row][column] == n) return ScreenPoint{kColumnX[column], kRowY[row]};
    }
  }
  return ScreenPoint{-1, -1};
}

// The hole and the 88 tiles take the 89 cells, one each.
inline void ExpectBoardIsWhole() {
  std::set<std::pair<int, int>> cells;
  cells.insert({Board.Hole.x, Board.Hole.y});
  for (int n = 1; n <= TileCount; ++n) cells.insert({Board.TilePos[n].x, Board.TilePos[n].y});
  ASSERT_EQ(cells.size(), 89u);
  for (auto [x, y] : cells) {
    EXPECT_TRUE(IsCell(ScreenPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}))
        << x << "," << y;
  }
}

}  // namespace board_helpers
