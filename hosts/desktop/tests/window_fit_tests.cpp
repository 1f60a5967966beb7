// The window's size: the screen at the largest whole number of output
// pixels per screen pixel that fits with the frame, in any coordinates.
#include <gtest/gtest.h>

#include <string>

#include "window_fit.h"
#include "window_frame_fit.h"

namespace hosts::desktop {
namespace {

struct Room {
  int width, height;
  FrameAllowance frame;
};

TEST(WindowFitTest, LargestWholeScaleThatFitsWithTheFrame) {
  struct Case {
    const char* what;
    Room room;
    int per_pixel;
  } cases[] = {
      {"1280x1024, a frame of 16x96", {1280, 1024, {16, 96}}, 1},
      {"1920x1080", {1920, 1080, {16, 96}}, 2},
      {"1400x1100 at scale 2: the frame doubled", {1400, 1100, {32, 192}}, 1},
      {"2560x2048 at scale 2", {2560, 2048, {32, 192}}, 3},
      {"3840x2160 at scale 2", {3840, 2160, {32, 192}}, 4},
      // Where the frame's top and bottom decide: 960 + 24 fits 1000, 960 + 48 does not.
      {"1300x1000, a frame 24 high", {1300, 1000, {4, 24}}, 2},
      {"1300x1000, a frame 48 high", {1300, 1000, {4, 48}}, 1},
      // And its sides: 1280 + 20 fits 1300, 1280 + 21 does not.
      {"1300x1000, a frame 20 wide", {1300, 1000, {20, 24}}, 2},
      {"1300x1000, a frame 21 wide", {1300, 1000, {21, 24}}, 1},
      {"smaller than the screen", {600, 400, {0, 0}}, 1},
      {"no room known", {0, 0, {16, 96}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FittingWindowScale(c.room.width, c.room.height, c.room.frame), c.per_pixel);
  }
}

TEST(WindowFitTest, WindowSizeInCoordinatesOfEachDensity) {
  struct Case {
    int per_pixel, density, width, height;
  } cases[] = {
      {1, 1, 640, 480},   {2, 1, 1280, 960}, {1, 2, 320, 240},
      {3, 2, 960, 720},   {2, 2, 640, 480},  {1, 3, 214, 160},  // rounded up: 642 pixels
      {4, 0, 2560, 1920},  // no density known: coordinates are pixels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.per_pixel) + " at density " + std::to_string(c.density));
    WindowExtent extent = WindowExtentFor(c.per_pixel, c.density);
    EXPECT_EQ(extent.width, c.width);
    EXPECT_EQ(extent.height, c.height);
  }
}

TEST(WindowFitTest, DensityOfAWindow) {
  EXPECT_EQ(PixelsPerCoordinate(1280, 640), 2);
  EXPECT_EQ(PixelsPerCoordinate(640, 640), 1);
  EXPECT_EQ(PixelsPerCoordinate(642, 214), 3);
  EXPECT_EQ(PixelsPerCoordinate(0, 0), 1);
  EXPECT_EQ(PixelsPerCoordinate(100, 0), 1);
}

}  // namespace
}  // namespace hosts::desktop
