/*
 * Keeps the one adapter that drawing code writes to, and gives the presenting side its pixels and
 * a record of what changed.
 */
#include "platform/video.h"

#include <cstring>

namespace platform {

const Rgb kVgaPalette[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

VideoAdapter video;

const uint8_t* Framebuffer() {
  return video.framebuffer;
}

uint8_t PixelAt(int x, int y) {
  // Rows lie end to end, so (3, 2) is index 2 * kScreenWidth + 3; x and y must be on the screen.
  return video.framebuffer[y * kScreenWidth + x];
}

bool GraphicsActive() {
  return video.graphics_mode;
}

DirtyRegion TakeDirtyRegion() {
  DirtyRegion taken = video.changed;
  // Cleared only after the copy, so each change is handed out once and a second call straight
  // after gets a default region.
  video.changed = DirtyRegion{};
  return taken;
}

void SetPowerOnColor(uint8_t color) {
  video.power_on_color = color;
}

void ResetVideo() {
  // Field by field: a whole adapter is too large a temporary for a small stack.
  std::memset(video.framebuffer, 0, sizeof video.framebuffer);
  video.changed = DirtyRegion{};
  video.graphics_mode = false;
  video.power_on_color = 0;
}

}  // namespace platform
