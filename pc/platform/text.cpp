// Text of the graphics library: the 8 by 8 bitmap font and the stroked fonts,
// left to right or bottom to top, with the top-left of the text at (x, y).
#include "platform/text.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "platform/font8x8.h"
#include "platform/graph.h"
#include "platform/raster.h"
#include "platform/stroked_font.h"

namespace platform {

namespace {

constexpr int16_t kMinSize = 1;
constexpr int16_t kMaxSize = 10;

// The stroked fonts and their files. A scale is in thousandths of a pixel
// per font unit for each step of size; the small font is drawn narrower
// than tall so that a line of 44 characters fits the About box.
struct StrokedFontFile {
  int16_t number;
  const char* file_name;
  int scale_x;
  int scale_y;
};
constexpr StrokedFontFile kStrokedFontFiles[] = {
    {TriplexFont, "triplex.jhf", 220, 220},
    {SmallFont, "small.jhf", 80, 115},
    {SansSerifFont, "sans.jhf", 225, 225},
    {ScriptFont, "script.jhf", 220, 220},
};
constexpr int kStrokedFontCount = sizeof kStrokedFontFiles / sizeof kStrokedFontFiles[0];

// Each font is read when first selected and kept until the text state is
// reset; a font that failed to load is tried again at its next selection.
StrokedFont stroked_fonts[kStrokedFontCount];
bool stroked_font_loaded[kStrokedFontCount] = {};

// What OutTextXY draws with: after a failed load, the bitmap font at size 1.
int active_slot = -1;  // index into kStrokedFontFiles, -1 for the bitmap font
int16_t active_direction = Horizontal;
int16_t active_size = 1;

int FindStrokedSlot(int16_t font) {
  for (int slot = 0; slot < kStrokedFontCount; ++slot) {
    if (kStrokedFontFiles[slot].number == font) return slot;
  }
  return -1;
}

// units * scale / 1000, rounded to the nearest pixel (halves upwards).
int ScaleUnits(int units, int scale) {
  int64_t twice = 2 * int64_t{units} * scale + 1000;
  int64_t quotient = twice / 2000;
  if (twice % 2000 != 0 && twice < 0) --quotient;  // floor for negatives
  return static_cast<int>(quotient);
}

// Patterns worked out once and kept by a key, all forgotten together once
// they hold more than kMostKeptPixels pixels: a game draws far fewer, and a
// program that draws text of every size keeps a few megabytes at most.
constexpr size_t kMostKeptPixels = size_t{1} << 18;

template <class Key>
class PatternCache {
 public:
  // The pattern kept under key; when there is none, make(pattern) works it
  // out and it is kept.
  template <class Make>
  const PixelPattern& Find(const Key& key, Make&& make) {
    auto found = patterns_.find(key);
    if (found != patterns_.end()) return found->second;
    PixelPattern pattern;
    make(pattern);
    if (pixels_ + pattern.size() > kMostKeptPixels) Clear();
    pixels_ += pattern.size();
    return patterns_.emplace(key, std::move(pattern)).first->second;
  }
  void Clear() {
    patterns_.clear();
    pixels_ = 0;
  }

 private:
  std::map<Key, PixelPattern> patterns_;
  size_t pixels_ = 0;
};

// The bitmap font's glyphs in each direction and size, as they are drawn:
// a bitmap text is its glyphs side by side, each drawn from here.
PatternCache<int> bitmap_glyphs;

// The glyph of c in the active direction and size, from the point where it
// starts: its top left, or when vertical its bottom left.
const PixelPattern& BitmapGlyph(unsigned char c) {
  bool vertical = active_direction == Vertical;
  int key = ((vertical ? kMaxSize + 1 : 0) + active_size) << 8 | c;
  return bitmap_glyphs.Find(key, [c, vertical](PixelPattern& glyph) {
    int size = active_size;
    for (int row = 0; row < kBitmapGlyphSize; ++row) {
      uint8_t bits = BitmapGlyphRow(c, row);
      for (int column = 0; bits != 0 && column < kBitmapGlyphSize; ++column) {
        if ((bits & (0x80 >> column)) == 0) continue;
        for (int dy = 0; dy < size; ++dy) {
          for (int dx = 0; dx < size; ++dx) {
            int along = column * size + dx;  // from the glyph's start
            int across = row * size + dy;    // from the glyphs' top
            // Turned a quarter left: the start at the bottom, tops facing left.
            if (vertical) {
              glyph.Add(across, -along);
            } else {
              glyph.Add(along, across);
            }
          }
        }
      }
    }
    glyph.Finish();
  });
}

void DrawBitmapText(int x, int y, const char* text) {
  int cell = kBitmapGlyphSize * active_size;
  int length = static_cast<int>(std::strlen(text));
  int text_extent = cell * length;
  InkRun ink;
  for (int i = 0; i < length; ++i) {
    const PixelPattern& glyph = BitmapGlyph(static_cast<unsigned char>(text[i]));
    if (active_direction == Vertical) {
      ink.Stamp(x, y + text_extent - 1 - i * cell, glyph);
    } else {
      ink.Stamp(x + i * cell, y, glyph);
    }
  }
  ink.Mark();
}

const StrokedGlyph& GlyphFor(const StrokedFont& font, unsigned char c) {
  int index = c - kStrokedFirstChar;
  // Characters the font does not have take the blank's place.
  if (index < 0 || index >= font.glyph_count) index = 0;
  return font.glyphs[index];
}

// The pixels of the text in the active font, size and direction, as offsets
// from (x, y).
void TraceStrokedText(const char* text, PixelPattern& pixels) {
  const StrokedFontFile& file = kStrokedFontFiles[active_slot];
  const StrokedFont& font = stroked_fonts[active_slot];
  int scale_x = file.scale_x * active_size;
  int scale_y = file.scale_y * active_size;
  bool vertical = active_direction == Vertical;
  auto plot = [&pixels](int dx, int dy) { pixels.Add(dx, dy); };

  int text_extent = 0;
  if (vertical) {
    int total_units = 0;
    for (const char* p = text; *p != '\0'; ++p) {
      const StrokedGlyph& glyph = GlyphFor(font, static_cast<unsigned char>(*p));
      total_units += glyph.right - glyph.left;
    }
    text_extent = ScaleUnits(total_units, scale_x);
  }

  // The cell's top lies one pixel below (x, y), or right of it when vertical,
  // so that the ink starts clear of the anchor row.
  int pen_units = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    const StrokedGlyph& glyph = GlyphFor(font, static_cast<unsigned char>(*p));
    bool have_previous = false;
    int previous_x = 0, previous_y = 0;
    for (int v = glyph.first; v < glyph.first + glyph.count; ++v) {
      const StrokeVertex& vertex = font.vertices[v];
      if (vertex.x == kPenUp) {
        have_previous = false;
        continue;
      }
      int along = ScaleUnits(pen_units + vertex.x - glyph.left, scale_x);
      int across = 1 + ScaleUnits(vertex.y - font.top, scale_y);
      int dx = vertical ? across : along;
      int dy = vertical ? text_extent - along : across;
      // A vertex standing alone is a dot; otherwise a stroke from the last one.
      bool next_continues = v + 1 < glyph.first + glyph.count && font.vertices[v + 1].x != kPenUp;
      if (have_previous) {
        TraceLine(previous_x, previous_y, dx, dy, plot);
      } else if (!next_continues) {
        plot(dx, dy);
      }
      previous_x = dx;
      previous_y = dy;
      have_previous = true;
    }
    pen_units += glyph.right - glyph.left;
  }
  pixels.Finish();
}

// The stroked texts drawn since the fonts were read, by font, size,
// direction and text: a text is the same pixels wherever it stands, so the
// tile labels, drawn at every move, are worked out from the font once.
PatternCache<std::string> traced_texts;

const PixelPattern& TracedText(const char* text) {
  std::string key;
  key += static_cast<char>(active_slot);
  key += static_cast<char>(active_size);
  key += static_cast<char>(active_direction);
  key += text;
  return traced_texts.Find(key, [text](PixelPattern& pixels) { TraceStrokedText(text, pixels); });
}

void DrawStrokedText(int x, int y, const char* text) {
  InkRun ink;
  ink.Stamp(x, y, TracedText(text));
  ink.Mark();
}

}  // namespace

void ResetText() {
  active_slot = -1;
  active_direction = Horizontal;
  active_size = 1;
  // Forget what was read, and what was drawn from it: the next run may
  // stand in another folder.
  for (bool& loaded : stroked_font_loaded) loaded = false;
  traced_texts.Clear();
}

}  // namespace platform

using namespace platform;

void SetTextStyle(int16_t font, int16_t direction, int16_t size) {
  RequireGraphics();
  active_direction = direction == Vertical ? Vertical : Horizontal;
  active_size = size < kMinSize ? kMinSize : (size > kMaxSize ? kMaxSize : size);
  active_slot = -1;
  if (font == DefaultFont) return;
  int slot = FindStrokedSlot(font);
  if (slot >= 0 && !stroked_font_loaded[slot]) {
    stroked_font_loaded[slot] =
        LoadStrokedFont(kStrokedFontFiles[slot].file_name, stroked_fonts[slot]);
  }
  if (slot >= 0 && stroked_font_loaded[slot]) {
    active_slot = slot;
  } else {
    // A font that cannot be had: the bitmap font, small, the same direction.
    active_size = 1;
  }
}

void OutTextXY(int16_t x, int16_t y, const char* text) {
  RequireGraphics();
  if (text == nullptr) return;
  if (active_slot < 0) {
    DrawBitmapText(x, y, text);
  } else {
    DrawStrokedText(x, y, text);
  }
}
