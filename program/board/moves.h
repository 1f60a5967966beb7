// Sliding a tile into the hole, and the move counter.
#pragma once

#include <cstdint>

extern int16_t MoveCount;

void TryMoveTile(int n);
void CountMove();
