// The pixels under the graphics library: the current drawing colour, points
// and lines in it, and the record of what changed, for the library's shapes
// (graph.cpp) and its text (text.cpp) alike.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace platform {

// Ends the program with the graphics error stop unless graphics are up.
void RequireGraphics();

// The colour of points and lines, 0 to 15 (higher bits are dropped).
void SetDrawColor(int16_t color);

// Pixels and lines in the drawing colour, of which only the box around the
// pixels that landed on the screen is recorded as changed, once, by Mark: a
// text of hundreds of pixels records one rectangle instead of one a pixel.
class InkRun {
 public:
  // Sets one pixel; points off the screen are skipped.
  void Plot(int x, int y);
  // A line, both ends drawn.
  void Line(int x1, int y1, int x2, int y2);
  // Records the box around what was plotted; nothing when nothing was.
  void Mark() const;

 private:
  int x1_ = kScreenWidth;
  int y1_ = kScreenHeight;
  int x2_ = -1;
  int y2_ = -1;
};

// A line drawn and recorded at once.
void DrawLine(int x1, int y1, int x2, int y2);

// The part of the rectangle (x1, y1)-(x2, y2), both corners included, that
// lies on the screen; empty when none does.
ScreenRect ClipToScreen(int x1, int y1, int x2, int y2);
// Records that the rectangle changed, as far as it lies on the screen.
void MarkDirty(int x1, int y1, int x2, int y2);

}  // namespace platform
