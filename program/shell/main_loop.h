// The game between start-up and shutdown: polls the keyboard and the mouse.
#pragma once

#include <cstdint>

struct ScreenPoint {
  int16_t x;
  int16_t y;
};

extern bool QuitRequested;
extern ScreenPoint PointerPos;

void RunMainLoop();
