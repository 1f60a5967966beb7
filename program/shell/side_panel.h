// The side panel with its two push buttons.
#pragma once

#include "shell/main_loop.h"

extern ScreenPoint ButtonLoopPos;

void DrawSidePanel();
void TrackAboutButton();
void TrackQuitButton();
bool InAboutButton(ScreenPoint p);
bool InQuitButton(ScreenPoint p);
