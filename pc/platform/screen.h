// The screen of the PC: its size, a rectangle of it, and the parts of it
// that changed, as the PC marks them and a host presents them.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// A rectangle of screen pixels, both corners included. Empty when x1 > x2.
struct ScreenRect {
  int16_t x1 = 0, y1 = 0, x2 = -1, y2 = -1;
  bool Empty() const { return x1 > x2 || y1 > y2; }
};

// The parts of the framebuffer that changed: a few rectangles, kept apart so
// that a moved tile and the move counter are not presented as one large
// area between them.
struct DirtyRegion {
  static constexpr int kMaxRects = 4;
  ScreenRect rects[kMaxRects];
  int count = 0;

  bool Empty() const { return count == 0; }

  // Whatever r overlaps or touches becomes part of it; when all rectangles
  // are taken, r joins the one that grows least by it.
  void Add(ScreenRect r);
  void Add(const DirtyRegion& other);

  // The smallest rectangle holding every changed one: empty when nothing
  // changed. For a host that copies one box of the frame at a time.
  ScreenRect Bounds() const;
};

}  // namespace platform
