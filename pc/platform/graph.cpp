/*
 * Draws bars, lines and saved images into video.framebuffer, one palette index per byte, and opens
 * and closes the window that shows it. InitGraph comes first: it sets the graphics mode and the
 * starting colours, and the drawing calls pass RequireGraphics before they touch a pixel. Bars and
 * images write the framebuffer directly, then report their rectangle through MarkDirty so that the
 * next frame includes it. The fill style persists between calls until SetFillStyle or another
 * successful InitGraph replaces it.
 */
#include "platform/graph.h"

#include <cstring>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/raster.h"
#include "platform/text.h"
#include "platform/video.h"

namespace platform {
namespace {

int16_t fill_color = 15;
int16_t fill_pattern = SolidFill;

// Fills the rectangle, both corners included, clipped to the screen.
void FillRect(int x1, int y1, int x2, int y2, uint8_t color) {
  // Clipping has to come first, because the row offsets below index the framebuffer without a
  // check of their own.
  ScreenRect r = ClipToScreen(x1, y1, x2, y2);
  if (r.Empty()) return;
  for (int y = r.y1; y <= r.y2; ++y) {
    std::memset(&video.framebuffer[y * kScreenWidth + r.x1], color,
                static_cast<size_t>(r.x2 - r.x1 + 1));
  }
  MarkDirty(r.x1, r.y1, r.x2, r.y2);
}

// The saved image: width and height as two little-endian 16-bit words, then
// the pixels row by row, two to a byte, the left one in the high nibble.
constexpr size_t kImageHeader = 4;

// Rounds up, so that an odd width keeps its last pixel in a half-used byte: widths 5 and 6 both
// give 3.
size_t RowBytes(int width) {
  return (static_cast<size_t>(width) + 1) / 2;
}

}  // namespace
}  // namespace platform

using namespace platform;

// Both references are outputs only; on failure graph_mode keeps the caller's value.
void InitGraph(int16_t& graph_driver, int16_t& graph_mode, const char* /*driver_path*/) {
  if (TheHost().OpenWindow()) {
    video.graphics_mode = true;
    graph_driver = 9;  // VGA
    graph_mode = 2;    // 640 x 480, 16 colours
    std::memset(video.framebuffer, video.power_on_color, sizeof video.framebuffer);
    SetDrawColor(White);
    fill_color = 15;
    fill_pattern = SolidFill;
    ResetText();
    MarkDirty(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  } else {
    graph_driver = -2;  // the library's "no graphics hardware"
  }
}

void CloseGraph() {
  if (!video.graphics_mode) return;
  // PresentLastFrame does nothing once graphics are inactive, so it runs before the flag is
  // cleared.
  PresentLastFrame();
  video.graphics_mode = false;
  TheHost().CloseWindow();
}

int16_t GetMaxX() {
  return kScreenWidth - 1;
}

int16_t GetMaxY() {
  return kScreenHeight - 1;
}

void SetColor(int16_t color) {
  RequireGraphics();
  SetDrawColor(color);
}

void SetFillStyle(int16_t pattern, int16_t color) {
  RequireGraphics();
  fill_pattern = pattern;
  // Keeps the low four bits: 17 becomes 1.
  fill_color = static_cast<int16_t>(color & 15);
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireGraphics();
  // The empty fill paints the background colour, black.
  uint8_t color = fill_pattern == EmptyFill ? 0 : static_cast<uint8_t>(fill_color);
  FillRect(x1, y1, x2, y2, color);
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireGraphics();
  DrawLine(x1, y1, x2, y2);
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Line(x1, y1, x2, y1);  // top
  Line(x2, y1, x2, y2);  // right
  Line(x2, y2, x1, y2);  // bottom
  Line(x1, y2, x1, y1);  // left
}

// A 5 by 3 region takes 4 + 3 * 3 = 13 bytes; reversed corners give the header alone.
size_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x1 > x2 || y1 > y2) return kImageHeader;
  int width = x2 - x1 + 1;
  int height = y2 - y1 + 1;
  return kImageHeader + RowBytes(width) * static_cast<size_t>(height);
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer, size_t buffer_size) {
  RequireGraphics();
  if (x1 > x2 || y1 > y2) return;
  size_t needed = ImageSize(x1, y1, x2, y2);
  if (needed > buffer_size) return;
  int width = x2 - x1 + 1;
  int height = y2 - y1 + 1;
  auto* out = static_cast<uint8_t*>(buffer);
  out[0] = static_cast<uint8_t>(width & 0xFF);
  out[1] = static_cast<uint8_t>(width >> 8);
  out[2] = static_cast<uint8_t>(height & 0xFF);
  out[3] = static_cast<uint8_t>(height >> 8);
  uint8_t* row = out + kImageHeader;
  for (int j = 0; j < height; ++j, row += RowBytes(width)) {
    // Cleared first because the pixels are ORed in by halves; an odd width leaves the last low
    // nibble 0.
    std::memset(row, 0, RowBytes(width));
    int y = y1 + j;
    for (int i = 0; i < width; ++i) {
      int x = x1 + i;
      uint8_t pixel = 0;
      // Pixels off the screen are saved as 0, so the image keeps its full size.
      if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight) {
        pixel = video.framebuffer[y * kScreenWidth + x];
      }
      row[i / 2] |= static_cast<uint8_t>((i % 2 == 0) ? pixel << 4 : pixel);
    }
  }
}

void PutImage(int16_t x, int16_t y, const void* buffer, size_t buffer_size, int16_t /*op*/) {
  RequireGraphics();
  if (buffer_size < kImageHeader) return;
  auto* in = static_cast<const uint8_t*>(buffer);
  int width = in[0] | (in[1] << 8);
  int height = in[2] | (in[3] << 8);
  if (width <= 0 || height <= 0) return;
  // The size is worked out from the stored header, so a buffer shorter than its header claims
  // draws nothing.
  if (kImageHeader + RowBytes(width) * static_cast<size_t>(height) > buffer_size) return;
  const uint8_t* row = in + kImageHeader;
  for (int j = 0; j < height; ++j, row += RowBytes(width)) {
    int py = y + j;
    // The loop step still advances row here, so rows above the screen use up their saved bytes.
    if (py < 0 || py >= kScreenHeight) continue;
    for (int i = 0; i < width; ++i) {
      int px = x + i;
      if (px < 0 || px >= kScreenWidth) continue;
      uint8_t byte = row[i / 2];
      video.framebuffer[py * kScreenWidth + px] = (i % 2 == 0) ? byte >> 4 : byte & 15;
    }
  }
  MarkDirty(x, y, x + width - 1, y + height - 1);
}
