#include "board/moves.h"

#include "board/board.h"
#include "board/tiles.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "platform/graph.h"

int16_t MoveCount;

namespace {

// The CounterField on the side panel, both corners included, and where its
// text starts.
constexpr int16_t CounterFieldLeft = 498;
constexpr int16_t CounterFieldTop = 37;
constexpr int16_t CounterFieldRight = 600;
constexpr int16_t CounterFieldBottom = 48;
constexpr int16_t CounterTextX = 500;
constexpr int16_t CounterTextY = 40;

constexpr uint16_t ClickHz = 3000;
constexpr uint16_t ClickMs = 10;

// Whether the hole lies in one of the four cells next to the tile: left,
// above, right or below, in that order.
bool HoleNextTo(ScreenPoint tile, ScreenPoint hole) {
  int tx = tile.x;
  int ty = tile.y;
  int hx = hole.x;
  int hy = hole.y;
  if (hx == tx - CellSize && hy == ty) return true;
  if (hx == tx && hy == ty - CellSize) return true;
  if (hx == tx + CellSize && hy == ty) return true;
  if (hx == tx && hy == ty + CellSize) return true;
  return false;
}

}  // namespace

void TryMoveTile(int n) {
  // The move comes with the release, wherever the pointer is then.
  while (MouseLeftDown()) {
  }

  ScreenPoint tile = Board.TilePos[n];
  ScreenPoint hole = Board.Hole;
  if (!HoleNextTo(tile, hole)) return;

  Board.TilePos[n] = hole;
  Board.Hole = tile;

  MouseHide();
  ClearCell(Board.Hole.x, Board.Hole.y);
  DrawTile(n, Board.TilePos[n].x, Board.TilePos[n].y);
  CountMove();
  MouseShow();
}

void CountMove() {
  // Through the unsigned type, so that 32767 + 1 wraps to -32768.
  MoveCount = static_cast<int16_t>(static_cast<uint16_t>(MoveCount) + 1u);

  char text[8] = {};
  IntToText(MoveCount, text, sizeof text);

  SetFillStyle(SolidFill, Black);
  Bar(CounterFieldLeft, CounterFieldTop, CounterFieldRight, CounterFieldBottom);
  SetTextStyle(DefaultFont, Horizontal, 1);
  SetColor(White);
  OutTextXY(CounterTextX, CounterTextY, text);

  Sound(ClickHz);
  Delay(ClickMs);
  NoSound();
}
