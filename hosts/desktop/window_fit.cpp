/*
 * Converts between output pixels and window coordinates in whole numbers: the density is rounded
 * to nearest, the extent up.
 */
#include "window_fit.h"

#include "platform/screen.h"

namespace hosts::desktop {

using platform::kScreenHeight;
using platform::kScreenWidth;

WindowExtent WindowExtentFor(int per_pixel, int pixels_per_coordinate) {
  int density = pixels_per_coordinate < 1 ? 1 : pixels_per_coordinate;
  return WindowExtent{(kScreenWidth * per_pixel + density - 1) / density,
                      (kScreenHeight * per_pixel + density - 1) / density};
}

int PixelsPerCoordinate(int pixel_width, int coordinate_width) {
  if (pixel_width <= 0 || coordinate_width <= 0) return 1;
  // Adding half the divisor rounds to nearest: 2999 pixels over 2000 coordinates give 1, 3000 give
  // 2.
  int density = (pixel_width + coordinate_width / 2) / coordinate_width;
  return density < 1 ? 1 : density;
}

}  // namespace hosts::desktop
