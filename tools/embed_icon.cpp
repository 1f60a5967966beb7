// Turns a square PNG of the game's icon (made from its SVG at build time)
// into C++ source: the pixels as 0xAARRGGBB words, row by row, for the
// window's icon. Usage: embed_icon ICON.png OUT.cpp
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ICON.png OUT.cpp\n", argv[0]);
    return 2;
  }
  png_image image{};
  // libpng's simplified API refuses an image whose version is not set before reading begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
    return 1;
  }
  // Set between the two read calls: libpng converts whatever the PNG holds to four bytes a pixel,
  // and PNG_IMAGE_SIZE depends on this format.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], image.message);
    return 1;
  }
  if (image.width != image.height) {
    std::fprintf(stderr, "%s: the icon is not square\n", argv[1]);
    return 1;
  }

  std::string out =
      "// Made at build time by embed_icon from the game's icon.\n"
      "#include \"window_icon.h\"\n\n"
      "namespace hosts::desktop {\n\n"
      "const int kWindowIconSize = " +
      std::to_string(image.width) +
      ";\n"
      "const uint32_t kWindowIconPixels[] = {";
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    // Bytes 12 34 56 ff (hex, red first) become 0xff123456. The cast comes before the shift
    // because a promoted signed int would overflow for alpha of 128 or more.
    uint32_t argb = static_cast<uint32_t>(rgba[i + 3]) << 24 |
                    static_cast<uint32_t>(rgba[i]) << 16 | static_cast<uint32_t>(rgba[i + 1]) << 8 |
                    rgba[i + 2];
    // The longest piece is 16 characters plus the terminator. Pixels 0, 8, 16 and so on start a
    // new line.
    char word[24];
    std::snprintf(word, sizeof word, "%s0x%08x,", (i / 4) % 8 == 0 ? "\n    " : " ", argb);
    out += word;
  }
  out += "\n};\n\n}  // namespace hosts::desktop\n";

  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  // fclose comes first in the test so that the file is closed even after a short write; it also
  // reports errors from flushing buffered data.
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
