/*
 * Draws and tracks nothing; only the two hit tests give real answers.
 */
#include "shell/side_panel.h"

ScreenPoint ButtonLoopPos;

void DrawSidePanel() {}
void TrackAboutButton() {}
void TrackQuitButton() {}
// Edges count: x = 570 is inside, 571 is not.
bool InAboutButton(ScreenPoint p) { return p.x >= 420 && p.x <= 570 && p.y >= 350 && p.y <= 390; }
bool InQuitButton(ScreenPoint p) { return p.x >= 420 && p.x <= 570 && p.y >= 410 && p.y <= 450; }
