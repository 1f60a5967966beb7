#include "board/tiles.h"

#include <cstdio>

#include "platform/graph.h"

void DrawTile(int n, int16_t x, int16_t y) {
  // White, then light grey from one pixel in, then light blue: a face with a
  // one-pixel bevel, lit from the top left.
  SetFillStyle(SolidFill, White);
  Bar(x, y, x + 39, y + 39);
  SetFillStyle(SolidFill, LightGrey);
  Bar(x + 1, y + 1, x + 39, y + 39);
  SetFillStyle(SolidFill, LightBlue);
  Bar(x + 1, y + 1, x + 38, y + 38);

  char label[4];
  std::snprintf(label, sizeof label, "%d.", n);
  SetTextStyle(TriplexFont, Horizontal, 3);
  SetColor(Blue);
  OutTextXY(n < 10 ? x + 12 : x + 4, y + 5, label);
}

void ClearCell(int16_t x, int16_t y) {
  SetFillStyle(SolidFill, Black);
  Bar(x, y, x + 39, y + 39);
}
