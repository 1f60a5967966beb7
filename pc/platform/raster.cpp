#include "platform/raster.h"

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/video.h"

namespace platform {
namespace {

int16_t draw_color = 15;

}  // namespace

void RequireGraphics() {
  if (video.graphics_mode) return;
  static const char kMessage[] = "BGI Error: Graphics not initialized (use InitGraph)\r\n";
  TheHost().ConsoleOut(kMessage, sizeof kMessage - 1);
  throw ProgramExit{1};
}

void SetDrawColor(int16_t color) {
  draw_color = static_cast<int16_t>(color & 15);
}

void InkRun::Plot(int x, int y) {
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
  // Bresenham, both ends drawn; wide arithmetic so that no coordinate wraps,
  // clipping left to Plot.
  int x = x1, y = y1;
  int dx = x2 > x1 ? x2 - x1 : x1 - x2;
  int dy = y2 > y1 ? y1 - y2 : y2 - y1;
  int sx = x1 < x2 ? 1 : -1;
  int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Plot(x, y);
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

void DrawLine(int x1, int y1, int x2, int y2) {
  InkRun ink;
  ink.Line(x1, y1, x2, y2);
  ink.Mark();
}

ScreenRect ClipToScreen(int x1, int y1, int x2, int y2) {
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 > kScreenWidth - 1) x2 = kScreenWidth - 1;
  if (y2 > kScreenHeight - 1) y2 = kScreenHeight - 1;
  if (x1 > x2 || y1 > y2) return ScreenRect{};
  return ScreenRect{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                    static_cast<int16_t>(y2)};
}

void MarkDirty(int x1, int y1, int x2, int y2) {
  video.changed.Add(ClipToScreen(x1, y1, x2, y2));
}

}  // namespace platform
