// The video adapter in graphics mode: the framebuffer of palette indices that
// the graphics library draws into and the machine presents to the host, and
// what changed in it since the machine last looked.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace platform {

// The standard 16-colour palette as 8-bit red, green, blue.
struct Rgb {
  uint8_t r, g, b;
};
extern const Rgb kVgaPalette[16];

struct VideoAdapter {
  // kScreenWidth * kScreenHeight palette indices, row by row.
  uint8_t framebuffer[kScreenWidth * kScreenHeight] = {};
  DirtyRegion changed;
  bool graphics_mode = false;
  // What a mode set fills the screen with: black, as on the PC.
  uint8_t power_on_color = 0;
};
extern VideoAdapter video;

const uint8_t* Framebuffer();
uint8_t PixelAt(int x, int y);

// True while graphics mode is on (InitGraph succeeded and CloseGraph not yet called).
bool GraphicsActive();

// The parts of the framebuffer changed since the last call; resets them.
DirtyRegion TakeDirtyRegion();

// Tests: the colour InitGraph fills the screen with (black on a real mode
// set), so that a test can tell pixels nobody drew from pixels drawn black.
void SetPowerOnColor(uint8_t color);

// Back to power-on: text mode, framebuffer zero.
void ResetVideo();

}  // namespace platform
