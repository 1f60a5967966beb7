// The XImage of the window's small updates, described without a server.
#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>

#include "x11_image.h"

namespace hosts::desktop {
namespace {

constexpr int kClientByteOrder = std::endian::native == std::endian::big ? MSBFirst : LSBFirst;

X11SurfaceLayout Surface(char* pixels) {
  X11SurfaceLayout surface;
  surface.pixels = pixels;
  surface.width = 1280;
  surface.height = 960;
  surface.pitch = 1280 * 4;
  surface.bits_per_pixel = 32;
  surface.depth = 24;
  surface.red_mask = 0xff0000;
  surface.green_mask = 0x00ff00;
  surface.blue_mask = 0x0000ff;
  return surface;
}

// The pixels are this process's, in its own byte order, on a server of
// either order: a server of the other order would otherwise show the
// colours' bytes swapped (blue for red and so on).
TEST(X11ImageTest, PixelsKeepTheClientsByteOrderOnAServerOfEitherOrder) {
  char pixels[4] = {};
  for (int server_order : {LSBFirst, MSBFirst}) {
    SCOPED_TRACE(server_order == MSBFirst ? "big-endian server" : "little-endian server");
    X11ServerImageFormat server{server_order, 32, server_order};
    XImage image = SurfaceImage(Surface(pixels), server);
    EXPECT_EQ(image.byte_order, kClientByteOrder);
    // What only bitmaps use stays the server's, as XCreateImage has it.
    EXPECT_EQ(image.bitmap_bit_order, server_order);
  }
}

TEST(X11ImageTest, DescribesTheSurfaceAsAZPixmapOfTheVisual) {
  char pixels[4] = {};
  XImage image = SurfaceImage(Surface(pixels), X11ServerImageFormat{MSBFirst, 16, MSBFirst});
  EXPECT_EQ(image.data, pixels);
  EXPECT_EQ(image.format, ZPixmap);
  EXPECT_EQ(image.xoffset, 0);
  EXPECT_EQ(image.width, 1280);
  EXPECT_EQ(image.height, 960);
  EXPECT_EQ(image.bytes_per_line, 1280 * 4);
  EXPECT_EQ(image.bits_per_pixel, 32);
  EXPECT_EQ(image.depth, 24);
  EXPECT_EQ(image.bitmap_unit, 16);
  EXPECT_EQ(image.bitmap_pad, 32);
  EXPECT_EQ(image.red_mask, 0xff0000u);
  EXPECT_EQ(image.green_mask, 0x00ff00u);
  EXPECT_EQ(image.blue_mask, 0x0000ffu);
}

}  // namespace
}  // namespace hosts::desktop
