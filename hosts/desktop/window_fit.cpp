#include "window_fit.h"

#include "platform/screen.h"

namespace hosts::desktop {

using platform::kScreenHeight;
using platform::kScreenWidth;

int OutputPixelsPerScreenPixel(const OutputRoom& room) {
  int by_width = (room.width - room.frame_width) / kScreenWidth;
  int by_height = (room.height - room.frame_height) / kScreenHeight;
  int scale = by_width < by_height ? by_width : by_height;
  return scale < 1 ? 1 : scale;
}

WindowExtent WindowExtentFor(int per_pixel, int pixels_per_coordinate) {
  int density = pixels_per_coordinate < 1 ? 1 : pixels_per_coordinate;
  return WindowExtent{(kScreenWidth * per_pixel + density - 1) / density,
                      (kScreenHeight * per_pixel + density - 1) / density};
}

int PixelsPerCoordinate(int pixel_width, int coordinate_width) {
  if (pixel_width <= 0 || coordinate_width <= 0) return 1;
  int density = (pixel_width + coordinate_width / 2) / coordinate_width;
  return density < 1 ? 1 : density;
}

}  // namespace hosts::desktop
