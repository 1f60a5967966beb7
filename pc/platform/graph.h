// The graphics library of the PC: one 640 x 480 screen of 16 colours, drawn
// into an in-memory framebuffer of palette indices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/host.h"

// Fill patterns and put operations the program uses.
inline constexpr int16_t EmptyFill = 0;
inline constexpr int16_t SolidFill = 1;
inline constexpr int16_t NormalPut = 0;
inline constexpr int16_t Detect = 0;

void InitGraph(int16_t& graph_driver, int16_t& graph_mode, const char* driver_path);
void CloseGraph();
int16_t GetMaxX();
int16_t GetMaxY();
void SetColor(int16_t color);
void SetFillStyle(int16_t pattern, int16_t color);
void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SetTextStyle(int16_t font, int16_t direction, int16_t size);
void OutTextXY(int16_t x, int16_t y, const char* text);

// Bytes that GetImage needs for the region (x1, y1)-(x2, y2).
size_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Saves the region into buffer; writes nothing beyond buffer_size (a region
// that does not fit is not saved).
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer, size_t buffer_size);
// Puts a saved image back with its top-left corner at (x, y); reads nothing
// beyond buffer_size.
void PutImage(int16_t x, int16_t y, const void* buffer, size_t buffer_size, int16_t op);

namespace platform {

// The standard 16-colour palette as 8-bit red, green, blue.
struct Rgb {
  uint8_t r, g, b;
};
extern const Rgb kVgaPalette[16];

// The framebuffer: kScreenWidth * kScreenHeight palette indices, row by row.
const uint8_t* Framebuffer();
uint8_t PixelAt(int x, int y);

// True while graphics mode is on (InitGraph succeeded and CloseGraph not yet called).
bool GraphicsActive();

// The parts of the framebuffer changed since the last call; resets them.
DirtyRegion TakeDirtyRegion();

// Tests: the colour InitGraph fills the screen with (black on a real mode
// set), so that a test can tell pixels nobody drew from pixels drawn black.
void SetPowerOnColor(uint8_t color);

// Back to the state before the first InitGraph: framebuffer zero, defaults.
void ResetGraphics();

}  // namespace platform
