#include "shell/main_loop.h"

#include "board/board.h"
#include "board/moves.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "shell/side_panel.h"

bool QuitRequested;
ScreenPoint PointerPos;

namespace {

constexpr uint8_t EscapeKey = 27;

// A tile's hit area reaches one pixel into the cells to its right and below:
// both bounds are included. Compared in int, where tx + 40 cannot overflow.
bool InHitArea(ScreenPoint tile, ScreenPoint p) {
  int tx = tile.x;
  int ty = tile.y;
  int x = p.x;
  int y = p.y;
  return tx <= x && ty <= y && x <= tx + CellSize && y <= ty + CellSize;
}

}  // namespace

void RunMainLoop() {
  // Whether a driver answered is not looked at.
  MouseReset();
  MouseShow();

  uint8_t key = 0;
  do {
    // At most one key a pass; Escape still lets the pass finish.
    if (KeyPressed()) {
      key = ReadKey();
      if (key == EscapeKey) QuitRequested = true;
    }

    MouseGetPos(PointerPos.x, PointerPos.y);
    if (InAboutButton(PointerPos)) TrackAboutButton();
    // The same PointerPos as the about button's test: no new reading.
    if (InQuitButton(PointerPos)) TrackQuitButton();

    if (MouseLeftDown()) {
      // One reading for all 88 tests. Every tile whose hit area holds it gets
      // its try, in ascending number, each against the Board that the tries
      // before it left.
      MouseGetPos(PointerPos.x, PointerPos.y);
      ScreenPoint press = PointerPos;
      for (int n = 1; n <= TileCount; ++n) {
        if (InHitArea(Board.TilePos[n], press)) TryMoveTile(n);
      }
    }
  } while (!QuitRequested);
}
