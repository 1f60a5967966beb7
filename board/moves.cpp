/*
 * Defines the shared move counter, which static storage starts at zero.
 */
#include "board/moves.h"

int16_t MoveCount;

void TryMoveTile(int) {}
void CountMove() {}
