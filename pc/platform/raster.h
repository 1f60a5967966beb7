// The pixels under the graphics library: the current drawing colour, points
// and lines in it, and the record of what changed, for the library's shapes
// (graph.cpp) and its text (text.cpp) alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace platform {

// Ends the program with the graphics error stop unless graphics are up.
void RequireGraphics();

// The colour of points and lines, 0 to 15 (higher bits are dropped).
void SetDrawColor(int16_t color);

// The pixels of a line, both ends included, handed to plot(x, y) in order
// from the first end: Bresenham's, in wide arithmetic so that no coordinate
// wraps, with clipping left to plot. Shifting both ends shifts every pixel
// by as much.
template <class PlotFunction>
void TraceLine(int x1, int y1, int x2, int y2, PlotFunction&& plot) {
  int x = x1, y = y1;
  int dx = x2 > x1 ? x2 - x1 : x1 - x2;
  int dy = y2 > y1 ? y1 - y2 : y2 - y1;
  int sx = x1 < x2 ? 1 : -1;
  int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(x, y);
    if (x == x2 && y == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// A shape of pixels to stamp anywhere: offsets from its origin, each once,
// and the box around them.
class PixelPattern {
 public:
  struct Offset {
    int dx, dy;
  };
  void Add(int dx, int dy) { offsets_.push_back(Offset{dx, dy}); }
  size_t size() const { return offsets_.size(); }
  // Drops the pixels added twice and finds the box; call once all are added.
  void Finish();

 private:
  friend class InkRun;
  std::vector<Offset> offsets_;
  int x1_ = 0, y1_ = 0, x2_ = -1, y2_ = -1;
};

// Pixels and lines in the drawing colour, of which only the box around the
// pixels that landed on the screen is recorded as changed, once, by Mark: a
// text of hundreds of pixels records one rectangle instead of one a pixel.
class InkRun {
 public:
  // Sets one pixel; points off the screen are skipped.
  void Plot(int x, int y);
  // A line, both ends drawn.
  void Line(int x1, int y1, int x2, int y2);
  // The pattern with its origin at (x, y).
  void Stamp(int x, int y, const PixelPattern& pattern);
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
