// The window's size in the window system's coordinates, from a fit made in
// output pixels (FittingWindowScale): the coordinates are points on some
// (SDL 2 on Wayland), output pixels on others (X11, and SDL 3 under SDL 2's
// compatibility layer, which scales Wayland windows to the display). Apart
// from SDL, so that it can be checked without a display.
#pragma once

namespace hosts::desktop {

// A window size in the window system's coordinates.
struct WindowExtent {
  int width = 0, height = 0;
};

// The window that shows the screen at PER_PIXEL output pixels per screen
// pixel, where the window's pixels are PIXELS_PER_COORDINATE of its
// coordinates (its pixel density): rounded up, so that the screen fits whole.
WindowExtent WindowExtentFor(int per_pixel, int pixels_per_coordinate);

// The density a window shows: its pixels over its coordinates, as a whole
// number, at least 1 (a window of no size yet has the density 1).
int PixelsPerCoordinate(int pixel_width, int coordinate_width);

}  // namespace hosts::desktop
