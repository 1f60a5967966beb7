// The mouse, through the mouse driver's interrupt 0x33.
#pragma once

#include <cstdint>

void MouseReset();
void MouseShow();
void MouseHide();
void MouseGetPos(int16_t& x, int16_t& y);
bool MouseLeftDown();
