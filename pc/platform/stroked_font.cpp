#include "platform/stroked_font.h"

#include <cstdio>

namespace platform {

namespace {

// Every coordinate is one character, its distance from 'R'.
constexpr char kOrigin = 'R';
constexpr int kIdWidth = 5;
constexpr int kCountWidth = 3;

bool IsLineEnd(char c) {
  return c == '\n' || c == '\r';
}
bool IsCoordinate(char c) {
  return c > ' ' && c <= '~';
}

// Walks the text; the vertex data of a long glyph goes on over line ends,
// which the reader of that data skips.
struct Reader {
  const char* text;
  size_t length;
  size_t pos;

  bool AtEnd() const { return pos >= length; }

  void SkipBlankLines() {
    while (!AtEnd() && IsLineEnd(text[pos])) ++pos;
  }

  // A field of the header, which never wraps: digits, blanks around them.
  bool ReadNumber(int width, int& value) {
    value = 0;
    bool any_digit = false;
    for (int i = 0; i < width; ++i, ++pos) {
      if (AtEnd()) return false;
      char c = text[pos];
      if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
        any_digit = true;
      } else if (c != ' ') {
        return false;
      }
    }
    return any_digit;
  }

  bool ReadDataChar(char& c) {
    while (!AtEnd() && IsLineEnd(text[pos])) ++pos;
    if (AtEnd()) return false;
    c = text[pos++];
    return true;
  }

  // After a glyph's data only trailing blanks may stand on its line.
  bool FinishLine() {
    while (!AtEnd() && (text[pos] == ' ' || text[pos] == '\r')) ++pos;
    if (AtEnd()) return true;
    return text[pos++] == '\n';
  }
};

bool ParseGlyph(Reader& reader, StrokedFont& font, StrokedGlyph& glyph) {
  int id = 0;
  int pair_count = 0;
  if (!reader.ReadNumber(kIdWidth, id) || !reader.ReadNumber(kCountWidth, pair_count)) {
    return false;
  }
  // The first pair holds the bounds, the others the vertices.
  if (pair_count < 1) return false;
  char left = 0, right = 0;
  if (!reader.ReadDataChar(left) || !reader.ReadDataChar(right)) return false;
  if (!IsCoordinate(left) || !IsCoordinate(right) || left > right) return false;
  glyph.left = static_cast<int8_t>(left - kOrigin);
  glyph.right = static_cast<int8_t>(right - kOrigin);
  glyph.first = static_cast<uint16_t>(font.vertex_count);
  glyph.count = static_cast<uint16_t>(pair_count - 1);
  if (font.vertex_count + glyph.count > kMaxStrokedVertices) return false;
  for (int i = 1; i < pair_count; ++i) {
    char x = 0, y = 0;
    if (!reader.ReadDataChar(x) || !reader.ReadDataChar(y)) return false;
    StrokeVertex& vertex = font.vertices[font.vertex_count++];
    if (x == ' ' && y == kOrigin) {
      vertex = StrokeVertex{kPenUp, 0};
    } else if (IsCoordinate(x) && IsCoordinate(y)) {
      vertex = StrokeVertex{static_cast<int8_t>(x - kOrigin), static_cast<int8_t>(y - kOrigin)};
    } else {
      return false;
    }
  }
  return reader.FinishLine();
}

}  // namespace

bool ParseStrokedFont(const char* text, size_t length, StrokedFont& font) {
  font.glyph_count = 0;
  font.vertex_count = 0;
  Reader reader{text, length, 0};
  while (font.glyph_count < kStrokedGlyphCount) {
    reader.SkipBlankLines();
    if (reader.AtEnd()) break;
    if (!ParseGlyph(reader, font, font.glyphs[font.glyph_count])) return false;
    ++font.glyph_count;
  }
  if (font.glyph_count < kStrokedRequiredGlyphs) return false;

  // The cell spans the ink of the printable glyphs; the blank adds none.
  bool any_ink = false;
  for (int i = 1; i < kStrokedRequiredGlyphs; ++i) {
    const StrokedGlyph& glyph = font.glyphs[i];
    for (int v = glyph.first; v < glyph.first + glyph.count; ++v) {
      const StrokeVertex& vertex = font.vertices[v];
      if (vertex.x == kPenUp) continue;
      if (!any_ink || vertex.y < font.top) font.top = vertex.y;
      if (!any_ink || vertex.y > font.bottom) font.bottom = vertex.y;
      any_ink = true;
    }
  }
  return any_ink;
}

bool LoadStrokedFont(const char* file_name, StrokedFont& font) {
  // Read once per load into a fixed buffer; one byte more than a font may
  // have tells an oversized file.
  static char buffer[kMaxFontFileBytes + 1];
  std::FILE* file = std::fopen(file_name, "rb");
  if (file == nullptr) return false;
  size_t length = std::fread(buffer, 1, sizeof buffer, file);
  bool read_failed = std::ferror(file) != 0;
  std::fclose(file);
  if (read_failed || length > kMaxFontFileBytes) return false;
  return ParseStrokedFont(buffer, length, font);
}

}  // namespace platform
