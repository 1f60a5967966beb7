// Turns a screen of the game (640 x 480 palette indices, row by row, as the
// scripted games leave them) into a PNG in the palette's 16 colours.
// Usage: make_screenshot SCREEN.idx OUT.png
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/graph.h"
#include "platform/host.h"
#include "platform/video.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SCREEN.idx OUT.png\n", argv[0]);
    return 2;
  }
  constexpr size_t kPixels = size_t{platform::kScreenWidth} * platform::kScreenHeight;
  std::vector<uint8_t> screen(kPixels + 1);
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  size_t got = std::fread(screen.data(), 1, screen.size(), in);
  std::fclose(in);
  if (got != kPixels) {
    std::fprintf(stderr, "%s: %zu bytes, not a screen of %zu\n", argv[1], got, kPixels);
    return 1;
  }
  screen.pop_back();

  uint8_t colormap[16 * 3];
  for (int i = 0; i < 16; ++i) {
    colormap[i * 3] = platform::kVgaPalette[i].r;
    colormap[i * 3 + 1] = platform::kVgaPalette[i].g;
    colormap[i * 3 + 2] = platform::kVgaPalette[i].b;
  }
  for (uint8_t& index : screen) index &= 15;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = platform::kScreenWidth;
  image.height = platform::kScreenHeight;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 16;
  if (!png_image_write_to_file(&image, argv[2], 0, screen.data(), 0, colormap)) {
    std::fprintf(stderr, "%s: %s\n", argv[2], image.message);
    return 1;
  }
  return 0;
}
