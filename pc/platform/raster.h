// What the parts of the graphics library share among themselves.
#pragma once

#include <cstdint>

namespace platform {

// Ends the program with the graphics error stop unless graphics are up.
void RequireGraphics();
// Sets one pixel in the current colour; points off the screen are skipped.
void PlotPixel(int x, int y);
// A line in the current colour, both ends drawn.
void DrawLine(int x1, int y1, int x2, int y2);

// Text state back to the defaults of InitGraph (font 0, horizontal, size 1).
void ResetText();
}  // namespace platform
