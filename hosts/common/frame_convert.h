// Turning the PC's framebuffer of palette indices into window pixels: the
// integer scale with its black borders, the conversion of a changed
// rectangle, and the mouse cursor drawn over the result. Knows nothing of SDL,
// so that tests and benchmarks can use it.
#pragma once

#include <cstdint>

#include "common/cursor.h"
#include "platform/host.h"

namespace hosts::common {

// Pixels of the window: rows of pitch bytes, bytes_per_pixel from 1 to 4, in
// the machine's byte order.
struct PixelTarget {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  int bytes_per_pixel = 4;
};

// The 16 palette colours as pixel values of the target's format.
struct ColorTable {
  uint32_t mapped[16] = {};
};

// Where the 640 x 480 frame lies in the window: scaled by a whole factor,
// centred, with black borders around it. The offset is negative when the
// window is smaller than the frame.
struct Letterbox {
  int scale = 1;
  int offset_x = 0;
  int offset_y = 0;
};

// The largest whole scale at which the frame fits width x height, at least 1.
int FittingScale(int width, int height);
Letterbox FitFrame(int width, int height);

// A window pixel position to a screen pixel, clamped to the screen.
void WindowToScreen(const Letterbox& box, int window_x, int window_y, int16_t& screen_x,
                    int16_t& screen_y);

// A screen rectangle (corners included, clipped to the screen) as window
// pixels: x, y, width, height, clipped to the target. False when nothing of it
// is visible.
bool ScaledRect(const Letterbox& box, const PixelTarget& target, platform::ScreenRect rect, int& x,
                int& y, int& width, int& height);

// Converts rect of the framebuffer into the target. Rect is clipped to the
// screen, the result to the target.
void ConvertRect(const uint8_t* framebuffer, platform::ScreenRect rect, const ColorTable& colors,
                 const Letterbox& box, PixelTarget& target);

// Paints the whole target with colour 0.
void FillAll(const ColorTable& colors, PixelTarget& target);
// Paints everything of the target outside the frame with colour 0.
void FillBorders(const ColorTable& colors, const Letterbox& box, PixelTarget& target);

// The screen pixels the cursor covers at its position (may be empty near the
// right or bottom edge, never when visible on the screen).
platform::ScreenRect CursorRect(platform::CursorState cursor);

// Draws the cursor over the target if it is visible, clipped to the frame.
void DrawCursor(platform::CursorState cursor, const ColorTable& colors, const Letterbox& box,
                PixelTarget& target);

// One present into a target that shows the frame as last presented, with the
// cursor `drawn` over it: the changed rectangles of the framebuffer, the
// cursor's old place when it moved or went, and the cursor drawn again over
// anything painted, whether it moved or not, so that it stays on top. Gives
// the screen rectangles to send to the display.
platform::DirtyRegion PresentInto(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
                                  platform::CursorState drawn, platform::CursorState cursor,
                                  const ColorTable& colors, const Letterbox& box,
                                  PixelTarget& target);
}  // namespace hosts::common
