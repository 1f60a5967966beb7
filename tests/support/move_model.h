// The move rule, stated on its own, for tests that check the game against
// it: which tiles one press of the left button moves, and in which order.
// It shares only the board's data types with the game, none of its code.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"

namespace move_model {

// A press tries a tile when the tile's cell, widened by one pixel to the
// right and below, holds the point.
inline bool Tries(ScreenPoint tile, int x, int y) {
  int right = x - tile.x;
  int down = y - tile.y;
  return right >= 0 && down >= 0 && right <= CellSize && down <= CellSize;
}

inline bool TriesAnyTile(const BoardRecord& board, int x, int y) {
  for (int n = 1; n <= TileCount; ++n) {
    if (Tries(board.TilePos[n], x, y)) return true;
  }
  return false;
}

// A press at (x, y) tries its tiles in ascending number. A tried tile slides
// into the hole when the two are one cell apart in x or in y, not both; each
// try sees the board the tries before it left. Applies the moves to board and
// gives the tiles that moved, in order.
inline std::vector<int> Press(BoardRecord& board, int x, int y) {
  std::vector<int> moved;
  for (int n = 1; n <= TileCount; ++n) {
    ScreenPoint& tile = board.TilePos[n];
    if (!Tries(tile, x, y)) continue;
    int apart_x = std::abs(board.Hole.x - tile.x);
    int apart_y = std::abs(board.Hole.y - tile.y);
    if (apart_x + apart_y == CellSize && (apart_x == 0 || apart_y == 0)) {
      std::swap(tile, board.Hole);
      moved.push_back(n);
    }
  }
  return moved;
}

// The board as every game starts it, read from the start arrangement's table.
inline BoardRecord StartBoard() {
  BoardRecord board = {};
  for (int row = 0; row < BoardRows; ++row) {
    for (int column = 0; column < BoardColumns; ++column) {
      ScreenPoint cell = {static_cast<int16_t>(10 + CellSize * column),
                          static_cast<int16_t>(10 + CellSize * row)};
      int entry = StartArrangement[row][column];
      if (entry == 0) board.Hole = cell;
      if (entry > 0) board.TilePos[entry] = cell;
    }
  }
  return board;
}

inline bool SameBoard(const BoardRecord& a, const BoardRecord& b) {
  auto same = [](ScreenPoint p, ScreenPoint q) { return p.x == q.x && p.y == q.y; };
  for (int n = 1; n <= TileCount; ++n) {
    if (!same(a.TilePos[n], b.TilePos[n])) return false;
  }
  return same(a.Hole, b.Hole);
}

// Follows a game that runs on its own, from the board as it stands at each of
// its polls and the point of the main loop's last tile test (the press point
// it holds while the tries of that press run). Every change of the board
// must be the rule's next move for that point: the first move of a press
// opens the list of moves the rule gives it, and the later moves must follow
// that list to its end before another press moves anything.
class MoveFollower {
 public:
  explicit MoveFollower(const BoardRecord& start) : board_(start) {}

  // Empty while the game keeps to the rule; else the first departure.
  const std::string& Fault() const { return fault_; }
  int Moves() const { return moves_; }

  void Watch(const BoardRecord& now, int press_x, int press_y) {
    if (!fault_.empty() || SameBoard(now, board_)) return;
    // Polls come often enough that each change is one move.
    int moved = 0;
    for (int n = 1; n <= TileCount && moved == 0; ++n) {
      ScreenPoint p = now.TilePos[n];
      ScreenPoint q = board_.TilePos[n];
      if (p.x != q.x || p.y != q.y) moved = n;
    }
    if (pending_.empty() || pending_.front() != moved) {
      if (!pending_.empty()) {
        return Fail("tile " + std::to_string(pending_.front()) + " should have moved next for " +
                    Point(press_x_, press_y_) + ", not tile " + std::to_string(moved));
      }
      press_x_ = press_x;
      press_y_ = press_y;
      BoardRecord copy = board_;
      pending_ = Press(copy, press_x, press_y);
      if (pending_.empty() || pending_.front() != moved) {
        return Fail("tile " + std::to_string(moved) + " moved for a press at " +
                    Point(press_x, press_y) + ", where the rule moves " + List(pending_));
      }
    }
    pending_.erase(pending_.begin());
    std::swap(board_.TilePos[moved], board_.Hole);
    ++moves_;
    if (!SameBoard(now, board_)) {
      Fail("tile " + std::to_string(moved) + " did not go where the hole was");
    }
  }

  // At the end of the game: no move of the last press is missing.
  void Finish() {
    if (fault_.empty() && !pending_.empty()) {
      Fail("the press at " + Point(press_x_, press_y_) + " still owes " + List(pending_));
    }
  }

 private:
  static std::string Point(int x, int y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  }
  static std::string List(const std::vector<int>& tiles) {
    if (tiles.empty()) return "nothing";
    std::string text = "tiles";
    for (int n : tiles) text += " " + std::to_string(n);
    return text;
  }
  void Fail(const std::string& what) {
    fault_ = "after " + std::to_string(moves_) + " moves: " + what;
  }

  BoardRecord board_;
  std::vector<int> pending_;
  int press_x_ = 0, press_y_ = 0;
  int moves_ = 0;
  std::string fault_;
};

}  // namespace move_model
