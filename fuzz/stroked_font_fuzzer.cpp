// The stroked-font reader, fed any bytes as a font file: it reads nothing
// outside them, what it accepts stays inside its tables, and text drawn with
// an accepted font, in every size and both directions, stays on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/stroked_font.h"
#include "platform/video.h"
#include "support/scripted_host.h"

namespace {

using platform::StrokedFont;

// Font 1, the triplex, is read from this file of the current directory.
constexpr char kFontFile[] = "triplex.jhf";
constexpr int16_t kFontNumber = 1;
// Every coordinate is a printable character's distance from 'R'.
constexpr int kLowestUnit = '!' - 'R', kHighestUnit = '~' - 'R';

void CheckAccepted(const StrokedFont& font) {
  FUZZ_CHECK(font.glyph_count >= platform::kStrokedRequiredGlyphs &&
                 font.glyph_count <= platform::kStrokedGlyphCount,
             "glyph count " + std::to_string(font.glyph_count));
  FUZZ_CHECK(font.vertex_count >= 0 && font.vertex_count <= platform::kMaxStrokedVertices,
             "vertex count " + std::to_string(font.vertex_count));
  FUZZ_CHECK(font.top <= font.bottom, "the cell's top below its bottom");
  for (int i = 0; i < font.glyph_count; ++i) {
    const platform::StrokedGlyph& glyph = font.glyphs[i];
    FUZZ_CHECK(glyph.left <= glyph.right, "glyph " + std::to_string(i) + " wider than nothing");
    FUZZ_CHECK(glyph.first + glyph.count <= font.vertex_count,
               "glyph " + std::to_string(i) + " beyond the vertices");
    for (int v = glyph.first; v < glyph.first + glyph.count; ++v) {
      const platform::StrokeVertex& vertex = font.vertices[v];
      if (vertex.x == platform::kPenUp) continue;
      FUZZ_CHECK(vertex.x >= kLowestUnit && vertex.x <= kHighestUnit && vertex.y >= kLowestUnit &&
                     vertex.y <= kHighestUnit,
                 "a vertex off the grid in glyph " + std::to_string(i));
    }
  }
}

bool WriteFontFile(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(kFontFile, "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// Every character in the smallest size, the printable ones in the sizes the
// game uses, a few in the largest, in both directions, some across the
// screen's edges.
void DrawText(int16_t size, int16_t direction, int16_t x, int16_t y, const char* text) {
  SetTextStyle(kFontNumber, direction, size);
  SetColor(static_cast<int16_t>(1 + size % 15));
  OutTextXY(x, y, text);
}

void DrawEverything() {
  char all[256];
  for (int i = 1; i < 256; ++i) all[i - 1] = static_cast<char>(i);
  all[255] = 0;
  for (int16_t direction = 0; direction <= 1; ++direction) {
    DrawText(1, direction, -20, 470, all);
    for (int16_t size : {3, 4}) {
      for (int row = 0; row < 6; ++row) {
        char line[17] = {};
        for (int i = 0; i < 16; ++i) line[i] = static_cast<char>(32 + row * 16 + i);
        DrawText(size, direction, static_cast<int16_t>(-10 + 30 * row), -10, line);
      }
    }
    DrawText(10, direction, 600, 200, "R8g@");
    DrawText(0, direction, 5, 5, "size 0");
    DrawText(11, direction, 5, 5, "W");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::EnterFreshFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static StrokedFont font;
  bool accepted = platform::ParseStrokedFont(reinterpret_cast<const char*>(data), size, font);
  if (accepted) CheckAccepted(font);

  // As the game reads it: from the file, when the graphics library selects it.
  if (!WriteFontFile(data, size)) fuzz_support::Fault("cannot write the font file");
  static StrokedFont loaded;
  bool loads = platform::LoadStrokedFont(kFontFile, loaded);
  FUZZ_CHECK(loads == (accepted && size <= platform::kMaxFontFileBytes),
             "the file and its bytes read differently");

  // A font refused is not drawn: the bitmap font stands in.
  if (!loads) return 0;
  testing_host::ScriptedHost host;
  platform::ResetMachine();
  platform::SetHost(&host);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  FUZZ_CHECK(platform::GraphicsActive(), "no graphics");
  DrawEverything();
  platform::ResetMachine();
  return 0;
}
