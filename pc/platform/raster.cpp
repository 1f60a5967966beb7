/*
 * Draws lines and stamped pixel patterns into the shared framebuffer in one current colour. An
 * InkRun widens a box around the pixels it writes, and only its Mark passes that box, clipped to
 * the screen, on to video.changed. Drawing without a Mark afterwards therefore leaves the change
 * unreported.
 */
#include "platform/raster.h"

#include <algorithm>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/video.h"

namespace platform {
namespace {

int16_t draw_color = 15;

}  // namespace

// Outside graphics mode this does not return: the throw unwinds to RunProgram, which gives exit
// code 1.
void RequireGraphics() {
  if (video.graphics_mode) return;
  static const char kMessage[] = "BGI Error: Graphics not initialized (use InitGraph)\r\n";
  TheHost().ConsoleOut(kMessage, sizeof kMessage - 1);
  throw ProgramExit{1};
}

void SetDrawColor(int16_t color) {
  // Only the low four bits count: 17 becomes 1 and -1 becomes 15.
  draw_color = static_cast<int16_t>(color & 15);
}

void InkRun::Plot(int x, int y) {
  // Tested before the box grows, so pixels off the screen never widen it.
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  video.framebuffer[y * kScreenWidth + x] = static_cast<uint8_t>(draw_color);
  if (x < x1_) x1_ = x;
  if (y < y1_) y1_ = y;
  if (x > x2_) x2_ = x;
  if (y > y2_) y2_ = y;
}

void InkRun::Mark() const {
  if (x1_ > x2_) return;
  MarkDirty(x1_, y1_, x2_, y2_);
}

void InkRun::Line(int x1, int y1, int x2, int y2) {
  TraceLine(x1, y1, x2, y2, [this](int x, int y) { Plot(x, y); });
}

void DrawLine(int x1, int y1, int x2, int y2) {
  InkRun ink;
  ink.Line(x1, y1, x2, y2);
  ink.Mark();
}

// Must run before Stamp, which relies on this box. Offsets (2,0), (0,1), (2,0) become (2,0),
// (0,1).
void PixelPattern::Finish() {
  if (offsets_.empty()) return;
  x1_ = x2_ = offsets_[0].dx;
  y1_ = y2_ = offsets_[0].dy;
  for (const Offset& o : offsets_) {
    x1_ = std::min(x1_, o.dx);
    y1_ = std::min(y1_, o.dy);
    x2_ = std::max(x2_, o.dx);
    y2_ = std::max(y2_, o.dy);
  }
  // Each pixel once, row by row, read back from a grid over the box.
  int width = x2_ - x1_ + 1;
  int height = y2_ - y1_ + 1;
  std::vector<bool> set(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (const Offset& o : offsets_) {
    // Subtracting the box's corner keeps negative offsets in the grid: with corner (-1,-2) and
    // width 3, (1,-1) gets index 5.
    set[static_cast<size_t>(o.dy - y1_) * static_cast<size_t>(width) + (o.dx - x1_)] = true;
  }
  offsets_.clear();
  for (int dy = 0; dy < height; ++dy) {
    for (int dx = 0; dx < width; ++dx) {
      if (set[static_cast<size_t>(dy) * static_cast<size_t>(width) + dx]) {
        offsets_.push_back(Offset{x1_ + dx, y1_ + dy});
      }
    }
  }
}

void InkRun::Stamp(int x, int y, const PixelPattern& pattern) {
  if (pattern.offsets_.empty()) return;
  int x1 = x + pattern.x1_;
  int y1 = y + pattern.y1_;
  int x2 = x + pattern.x2_;
  int y2 = y + pattern.y2_;
  // Plot drops the pixels outside; written directly, one past the right edge would land in the
  // next row.
  if (x1 < 0 || y1 < 0 || x2 >= kScreenWidth || y2 >= kScreenHeight) {
    for (const PixelPattern::Offset& o : pattern.offsets_) Plot(x + o.dx, y + o.dy);
    return;
  }
  // Wholly on the screen, as a text nearly always is: no pixel needs its
  // own test.
  auto color = static_cast<uint8_t>(draw_color);
  for (const PixelPattern::Offset& o : pattern.offsets_) {
    video.framebuffer[(y + o.dy) * kScreenWidth + x + o.dx] = color;
  }
  if (x1 < x1_) x1_ = x1;
  if (y1 < y1_) y1_ = y1;
  if (x2 > x2_) x2_ = x2;
  if (y2 > y2_) y2_ = y2;
}

ScreenRect ClipToScreen(int x1, int y1, int x2, int y2) {
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 > kScreenWidth - 1) x2 = kScreenWidth - 1;
  if (y2 > kScreenHeight - 1) y2 = kScreenHeight - 1;
  // A rectangle wholly off the screen ends up inverted: x from -5 to -1 becomes 0 to -1.
  if (x1 > x2 || y1 > y2) return ScreenRect{};
  return ScreenRect{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                    static_cast<int16_t>(y2)};
}

void MarkDirty(int x1, int y1, int x2, int y2) {
  video.changed.Add(ClipToScreen(x1, y1, x2, y2));
}

}  // namespace platform
