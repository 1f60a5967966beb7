// The graphics library of the PC: one 640 x 480 screen of 16 colours, drawn
// into an in-memory framebuffer of palette indices.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/screen.h"

// A point of the screen, and a rectangle of it with both corners included.
struct ScreenPoint {
  int16_t x;
  int16_t y;
};
using ScreenRect = platform::ScreenRect;

// The sixteen colours.
inline constexpr int16_t Black = 0;
inline constexpr int16_t Blue = 1;
inline constexpr int16_t Green = 2;
inline constexpr int16_t Cyan = 3;
inline constexpr int16_t Red = 4;
inline constexpr int16_t Magenta = 5;
inline constexpr int16_t Brown = 6;
inline constexpr int16_t LightGrey = 7;
inline constexpr int16_t DarkGrey = 8;
inline constexpr int16_t LightBlue = 9;
inline constexpr int16_t LightGreen = 10;
inline constexpr int16_t LightCyan = 11;
inline constexpr int16_t LightRed = 12;
inline constexpr int16_t LightMagenta = 13;
inline constexpr int16_t Yellow = 14;
inline constexpr int16_t White = 15;

// Fonts: the bitmap font, and the stroked fonts read from their files.
inline constexpr int16_t DefaultFont = 0;
inline constexpr int16_t TriplexFont = 1;
inline constexpr int16_t SmallFont = 2;
inline constexpr int16_t SansSerifFont = 3;
inline constexpr int16_t ScriptFont = 5;

// Text directions.
inline constexpr int16_t Horizontal = 0;
inline constexpr int16_t Vertical = 1;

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
