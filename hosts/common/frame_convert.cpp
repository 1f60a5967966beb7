/*
 * Turns the emulated screen's framebuffer, one palette index per byte, into pixels of a window or
 * canvas, enlarged by a whole factor and centred between borders. FitFrame works out the scale and
 * offsets as a Letterbox, and the conversion, border, cursor and mouse mapping functions take that
 * same box, so it must match the target's size. PresentInto handles one update: it converts the
 * changed rectangles, wipes the old cursor by converting the framebuffer beneath it again, and
 * draws the new cursor last. Screen rectangles include their right and bottom edges, while window
 * spans are a start and a length. No state is kept here between calls.
 */
#include "common/frame_convert.h"

#include <cstring>

namespace hosts::common {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::ScreenRect;

// Copies through memcpy because a pixel's address need not be aligned for its type. Depths other
// than 2, 3 and 4 store the low byte alone.
void StorePixel(uint8_t* at, uint32_t value, int bytes_per_pixel) {
  switch (bytes_per_pixel) {
    case 4:
      std::memcpy(at, &value, 4);
      break;
    case 2: {
      auto narrow = static_cast<uint16_t>(value);
      std::memcpy(at, &narrow, 2);
      break;
    }
    case 3:
      // Three bytes in the machine's order: the low three of the value.
      if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>(value >> 8);
        at[2] = static_cast<uint8_t>(value >> 16);
      } else {
        at[0] = static_cast<uint8_t>(value >> 16);
        at[1] = static_cast<uint8_t>(value >> 8);
        at[2] = static_cast<uint8_t>(value);
      }
      break;
    default:
      at[0] = static_cast<uint8_t>(value);
      break;
  }
}

// Cuts the span of length pixels from start to the part from low up to (not
// including) high; false when nothing of it is left.
bool ClipSpan(int& start, int& length, int low, int high) {
  if (start < low) {
    length -= low - start;
    start = low;
  }
  // With limits 0 and 5, a span at -3 of length 10 first becomes 0 and 7, then 0 and 5. A span
  // wholly outside ends with a length of zero or less, which the result reports.
  if (start + length > high) length = high - start;
  return length > 0;
}

// Paints the first row pixel by pixel and copies it to the rows below. A width or height of zero
// or less paints nothing, which FillBorders relies on when the frame is larger than the target.
void FillRect(PixelTarget& target, int x, int y, int width, int height, uint32_t value) {
  if (!ClipSpan(x, width, 0, target.width) || !ClipSpan(y, height, 0, target.height)) return;
  int bpp = target.bytes_per_pixel;
  uint8_t* first = target.pixels + static_cast<ptrdiff_t>(y) * target.pitch + x * bpp;
  for (int i = 0; i < width; ++i) StorePixel(first + i * bpp, value, bpp);
  size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(bpp);
  for (int row = 1; row < height; ++row) {
    std::memcpy(first + static_cast<ptrdiff_t>(row) * target.pitch, first, row_bytes);
  }
}

// A rectangle wholly off the screen comes back with its corners crossed, so callers test Empty()
// before using it.
ScreenRect ClipToScreen(ScreenRect rect) {
  if (rect.x1 < 0) rect.x1 = 0;
  if (rect.y1 < 0) rect.y1 = 0;
  if (rect.x2 > kScreenWidth - 1) rect.x2 = kScreenWidth - 1;
  if (rect.y2 > kScreenHeight - 1) rect.y2 = kScreenHeight - 1;
  return rect;
}

}  // namespace

// The smaller of the two whole factors, so that the frame fits both ways. It is at least 1, even
// for a window smaller than the screen, because other functions divide by it.
int FittingScale(int width, int height) {
  int by_width = width / kScreenWidth;
  int by_height = height / kScreenHeight;
  int scale = by_width < by_height ? by_width : by_height;
  return scale < 1 ? 1 : scale;
}

Letterbox FitFrame(int width, int height) {
  Letterbox box;
  box.scale = FittingScale(width, height);
  // Negative when the window is narrower than the frame, which then is cut on both sides. An odd
  // pixel left over goes to the right: 101 spare pixels make 50 on the left and 51 on the right.
  box.offset_x = (width - kScreenWidth * box.scale) / 2;
  box.offset_y = (height - kScreenHeight * box.scale) / 2;
  return box;
}

void WindowToScreen(const Letterbox& box, int window_x, int window_y, int16_t& screen_x,
                    int16_t& screen_y) {
  int dx = window_x - box.offset_x;
  int dy = window_y - box.offset_y;
  // Floor division, so that a pixel left of the frame is not column 0 by rounding.
  int x = dx >= 0 ? dx / box.scale : -((-dx + box.scale - 1) / box.scale);
  int y = dy >= 0 ? dy / box.scale : -((-dy + box.scale - 1) / box.scale);
  // A point in the borders becomes the nearest pixel at the frame's edge. Clamping comes before
  // the narrowing to 16 bits, so a far-off position cannot wrap round.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x > kScreenWidth - 1) x = kScreenWidth - 1;
  if (y > kScreenHeight - 1) y = kScreenHeight - 1;
  screen_x = static_cast<int16_t>(x);
  screen_y = static_cast<int16_t>(y);
}

// Gives the window area a screen rectangle covers, cut to the target. On false the four results
// are left untouched. At scale 2 and offset 10, columns 3 to 4 begin at 16 and end before 20, a
// width of 4.
bool ScaledRect(const Letterbox& box, const PixelTarget& target, ScreenRect rect, int& x, int& y,
                int& width, int& height) {
  rect = ClipToScreen(rect);
  if (rect.Empty()) return false;
  int x1 = box.offset_x + rect.x1 * box.scale;
  int y1 = box.offset_y + rect.y1 * box.scale;
  int x2 = box.offset_x + (rect.x2 + 1) * box.scale;  // exclusive
  int y2 = box.offset_y + (rect.y2 + 1) * box.scale;
  if (x1 < 0) x1 = 0;
  if (y1 < 0) y1 = 0;
  if (x2 > target.width) x2 = target.width;
  if (y2 > target.height) y2 = target.height;
  if (x1 >= x2 || y1 >= y2) return false;
  x = x1;
  y = y1;
  width = x2 - x1;
  height = y2 - y1;
  return true;
}

void ConvertRect(const uint8_t* framebuffer, ScreenRect rect, const ColorTable& colors,
                 const Letterbox& box, PixelTarget& target) {
  int x = 0, y = 0, width = 0, height = 0;
  if (!ScaledRect(box, target, rect, x, y, width, height)) return;
  const int scale = box.scale;
  const int bpp = target.bytes_per_pixel;
  const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(bpp);
  // Window row by window row; the rows of one screen row are copies of its first.
  int screen_row_done = -1;
  const uint8_t* done_row = nullptr;
  for (int wy = y; wy < y + height; ++wy) {
    // Never negative, since ScaledRect starts no higher than the frame's top; plain division
    // therefore finds the right row even where the window cuts the frame.
    int screen_y = (wy - box.offset_y) / scale;
    uint8_t* out = target.pixels + static_cast<ptrdiff_t>(wy) * target.pitch + x * bpp;
    if (screen_y == screen_row_done) {
      std::memcpy(out, done_row, row_bytes);
      continue;
    }
    const uint8_t* source = framebuffer + static_cast<ptrdiff_t>(screen_y) * kScreenWidth;
    int wx = x;
    const int end = x + width;
    // Unscaled 32-bit pixels need neither a division nor a repeat, only one table lookup each. The
    // mask with 15 keeps the index within the 16 colours.
    if (bpp == 4 && scale == 1) {
      auto* pixel = out;
      for (int sx = wx - box.offset_x; wx < end; ++wx, ++sx, pixel += 4) {
        uint32_t value = colors.mapped[source[sx] & 15];
        std::memcpy(pixel, &value, 4);
      }
    } else if (bpp == 4) {
      // Block by block; the first may be cut by the window's left edge.
      int sx = (wx - box.offset_x) / scale;
      // The window columns left of the first block. At scale 3 and offset -4, window column 0 lies
      // 4 into the frame: screen column 1, one pixel already cut off, so the run is 2. Later
      // blocks start with a full run.
      int run = scale - ((wx - box.offset_x) - sx * scale);
      for (auto* pixel = out; wx < end; ++sx, run = scale) {
        // The last block may be cut as well, and must not write past the end of the row.
        if (run > end - wx) run = end - wx;
        uint32_t value = colors.mapped[source[sx] & 15];
        for (int k = 0; k < run; ++k, pixel += 4) std::memcpy(pixel, &value, 4);
        wx += run;
      }
    } else {
      for (auto* pixel = out; wx < end; ++wx, pixel += bpp) {
        int sx = (wx - box.offset_x) / scale;
        StorePixel(pixel, colors.mapped[source[sx] & 15], bpp);
      }
    }
    screen_row_done = screen_y;
    done_row = out;
  }
}

void FillAll(const ColorTable& colors, PixelTarget& target) {
  FillRect(target, 0, 0, target.width, target.height, colors.mapped[0]);
}

void FillBorders(const ColorTable& colors, const Letterbox& box, PixelTarget& target) {
  uint32_t black = colors.mapped[0];
  int frame_width = kScreenWidth * box.scale;
  int frame_height = kScreenHeight * box.scale;
  int right = box.offset_x + frame_width;
  int bottom = box.offset_y + frame_height;
  FillRect(target, 0, 0, target.width, box.offset_y, black);
  FillRect(target, 0, bottom, target.width, target.height - bottom, black);
  // The side strips span only the frame's height, as the strips above and below already cover the
  // corners. The right and bottom strips are measured from the target's far edge, so they take up
  // the odd pixel of an uneven split.
  FillRect(target, 0, box.offset_y, box.offset_x, frame_height, black);
  FillRect(target, right, box.offset_y, target.width - right, frame_height, black);
}

ScreenRect CursorRect(platform::CursorState cursor) {
  // The cursor's position is its top left pixel, and the far corner is inclusive: at x = 5 a width
  // of 11 reaches column 15.
  ScreenRect rect{cursor.x, cursor.y, static_cast<int16_t>(cursor.x + kCursorWidth - 1),
                  static_cast<int16_t>(cursor.y + kCursorHeight - 1)};
  return ClipToScreen(rect);
}

// Draws over what the target holds and saves nothing of it, so removing the cursor takes a fresh
// conversion of its rectangle.
void DrawCursor(platform::CursorState cursor, const ColorTable& colors, const Letterbox& box,
                PixelTarget& target) {
  if (!cursor.visible) return;
  const int scale = box.scale;
  const int bpp = target.bytes_per_pixel;
  // Never into the borders: the frame's own area only.
  const int frame_x1 = box.offset_x < 0 ? 0 : box.offset_x;
  const int frame_y1 = box.offset_y < 0 ? 0 : box.offset_y;
  for (int row = 0; row < kCursorHeight; ++row) {
    int sy = cursor.y + row;
    if (sy < 0 || sy >= kScreenHeight) continue;
    int wy = box.offset_y + sy * scale;
    int h = scale;
    // A screen row cut at the top moves wy down and shortens h, so the line drawn first is the
    // first visible one.
    if (!ClipSpan(wy, h, frame_y1, target.height)) continue;
    uint8_t* line = target.pixels + static_cast<ptrdiff_t>(wy) * target.pitch;
    // The row's first window line pixel by pixel; the others copy each run
    // of drawn pixels from it, so that what the cursor leaves uncovered
    // stays as it was.
    int run_start = -1, run_end = -1;  // window columns, run_end exclusive
    // Ends the current run and repeats it on the other h - 1 window lines. It runs at each gap and
    // after the last column; clearing run_start makes a further call without new pixels do
    // nothing.
    auto copy_run = [&] {
      if (run_start < 0) return;
      size_t bytes = static_cast<size_t>(run_end - run_start) * static_cast<size_t>(bpp);
      for (int k = 1; k < h; ++k) {
        std::memcpy(line + static_cast<ptrdiff_t>(k) * target.pitch + run_start * bpp,
                    line + run_start * bpp, bytes);
      }
      run_start = -1;
    };
    for (int column = 0; column < kCursorWidth; ++column) {
      int sx = cursor.x + column;
      int pixel = sx >= 0 && sx < kScreenWidth ? CursorPixel(column, row) : 0;
      if (pixel == 0) {
        copy_run();
        continue;
      }
      int wx = box.offset_x + sx * scale;
      int w = scale;
      if (!ClipSpan(wx, w, frame_x1, target.width)) {
        copy_run();
        continue;
      }
      uint32_t value = colors.mapped[CursorColor(pixel)];
      for (int k = 0; k < w; ++k) StorePixel(line + (wx + k) * bpp, value, bpp);
      // A run has no holes: neighbouring screen columns touch in the window, and any skipped
      // column has already closed the run.
      if (run_start < 0) run_start = wx;
      run_end = wx + w;
    }
    copy_run();
  }
}

// The caller passes as drawn the cursor the target now shows, and gets back the changed areas in
// screen pixels, not window pixels. The region is empty when neither the frame nor the cursor
// changed.
platform::DirtyRegion PresentInto(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
                                  platform::CursorState drawn, platform::CursorState cursor,
                                  const ColorTable& colors, const Letterbox& box,
                                  PixelTarget& target) {
  // Converted from the framebuffer, never from the target: the frame's own
  // areas and where the cursor was. Sent: all of it, where the cursor's old
  // and new places overlap as one rectangle.
  platform::DirtyRegion shown;
  ScreenRect old_cursor = drawn.visible ? CursorRect(drawn) : ScreenRect{};
  ScreenRect new_cursor = cursor.visible ? CursorRect(cursor) : ScreenRect{};
  // Two hidden cursors count as equal wherever they are, so moving a hidden cursor costs nothing.
  bool cursor_changed = drawn.visible != cursor.visible ||
                        (cursor.visible && (drawn.x != cursor.x || drawn.y != cursor.y));
  for (int i = 0; i < dirty.count; ++i) {
    ConvertRect(framebuffer, dirty.rects[i], colors, box, target);
    shown.Add(dirty.rects[i]);
  }
  // This must precede drawing the new cursor. For a move from x = 10 to 14 the old columns 10 to
  // 20 overlap the new 14 to 24, and converting later would erase part of the new arrow.
  if (!old_cursor.Empty() && cursor_changed) {
    ConvertRect(framebuffer, old_cursor, colors, box, target);
    shown.Add(old_cursor);
  }
  // An unmoved cursor is drawn again after any conversion, since a converted rectangle may have
  // covered it; whether it really did is not tested.
  if (!new_cursor.Empty() && (cursor_changed || !shown.Empty())) {
    DrawCursor(cursor, colors, box, target);
    shown.Add(new_cursor);
  }
  return shown;
}

}  // namespace hosts::common
