// The description of the window surface's pixels as an XImage, for the
// window's own small updates (X11PutRects); apart, and without Xlib calls,
// so that it can be checked without an X server.
#pragma once

#include <X11/Xlib.h>

#include <bit>

namespace hosts::desktop {

// What the X server says of its images (ImageByteOrder, BitmapUnit,
// BitmapBitOrder of the display), as XCreateImage would take it.
struct X11ServerImageFormat {
  int byte_order = LSBFirst;
  int bitmap_unit = 32;
  int bitmap_bit_order = LSBFirst;
};

// The pixels as SDL's window surface holds them, in the window's visual.
struct X11SurfaceLayout {
  char* pixels = nullptr;
  int width = 0, height = 0, pitch = 0;
  int bits_per_pixel = 32;
  int depth = 24;
  unsigned long red_mask = 0, green_mask = 0, blue_mask = 0;  // the visual's
};

// A ZPixmap over the surface's pixels, as XCreateImage would make it, but in
// the byte order of the pixels: this process writes them in its own order,
// whatever the server's (SDL's own framebuffer sets the same), and XPutImage
// swaps them when the two differ. XInitImage must still set its functions.
inline XImage SurfaceImage(const X11SurfaceLayout& surface, const X11ServerImageFormat& server) {
  XImage image{};
  image.width = surface.width;
  image.height = surface.height;
  image.xoffset = 0;
  image.format = ZPixmap;
  image.data = surface.pixels;
  image.byte_order = std::endian::native == std::endian::big ? MSBFirst : LSBFirst;
  image.bitmap_unit = server.bitmap_unit;
  image.bitmap_bit_order = server.bitmap_bit_order;
  image.bitmap_pad = 32;
  image.depth = surface.depth;
  image.bytes_per_line = surface.pitch;
  image.bits_per_pixel = surface.bits_per_pixel;
  image.red_mask = surface.red_mask;
  image.green_mask = surface.green_mask;
  image.blue_mask = surface.blue_mask;
  return image;
}

}  // namespace hosts::desktop
