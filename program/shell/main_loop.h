// The game between start-up and shutdown: polls the keyboard and the mouse.
#pragma once

#include <cstdint>

#include "platform/graph.h"

extern bool QuitRequested;
extern ScreenPoint PointerPos;

void RunMainLoop();
