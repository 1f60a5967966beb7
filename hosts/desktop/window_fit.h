// The size the game's window asks for: the PC's screen at the largest whole
// number of output pixels per screen pixel at which it and what the window
// needs around it fit the output. Apart from SDL, so that it can be checked
// without a display: the window system's coordinates are points on some
// (SDL 2 on Wayland), output pixels on others (X11, and SDL 3 under SDL 2's
// compatibility layer, which scales Wayland windows to the display), so the
// fit is made in output pixels and only the result is turned into them.
#pragma once

namespace hosts::desktop {

// The room on the output, in its pixels.
struct OutputRoom {
  int width = 0, height = 0;  // what windows may take
  // What the window needs around it there: its frame, and the panels where
  // they are not already left out of width x height.
  int frame_width = 0, frame_height = 0;
};

// Output pixels per screen pixel: the largest whole number at which the
// screen and the frame fit the room; at least 1, where nothing fits.
int OutputPixelsPerScreenPixel(const OutputRoom& room);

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
