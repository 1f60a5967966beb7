/*
 * Keeps a grid of characters and a cursor, which Write changes and Render draws as palette
 * indices. Write wraps and scrolls as soon as a row is full, so the cursor stays inside the grid
 * and the next character needs no bounds check. Render redraws the whole frame from that state
 * without changing it.
 */
#include "common/text_screen.h"

#include <cstring>

#include "platform/font8x8.h"

namespace hosts::common {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

constexpr int kCursorLines = 2;

}  // namespace

void TextScreen::Clear() {
  std::memset(cells_, ' ', sizeof cells_);
  cursor_column_ = 0;
  cursor_row_ = 0;
}

void TextScreen::LineFeed() {
  if (cursor_row_ < kTextRows - 1) {
    ++cursor_row_;
    return;
  }
  // The rows overlap, hence memmove. The cursor stays on the last row, its column unchanged.
  std::memmove(cells_[0], cells_[1], sizeof cells_ - sizeof cells_[0]);
  std::memset(cells_[kTextRows - 1], ' ', sizeof cells_[0]);
}

void TextScreen::Write(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    char c = bytes[i];
    switch (c) {
      case '\r':
        cursor_column_ = 0;
        break;
      case '\n':
        LineFeed();
        break;
      case '\b':
        if (cursor_column_ > 0) --cursor_column_;
        break;
      case '\a':
        break;  // the speaker's beep; nothing on the screen
      default:
        cells_[cursor_row_][cursor_column_] = c;
        // After 80 characters from column 0 the cursor is already on the next row, so a following
        // line feed leaves a blank row.
        if (++cursor_column_ == kTextColumns) {
          cursor_column_ = 0;
          LineFeed();
        }
        break;
    }
  }
}

void TextScreen::Render(uint8_t* frame) const {
  std::memset(frame, 0, static_cast<size_t>(kScreenWidth) * kScreenHeight);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      auto c = static_cast<unsigned char>(cells_[row][column]);
      bool cursor_here = row == cursor_row_ && column == cursor_column_;
      for (int line = 0; line < kTextCellHeight; ++line) {
        // Each glyph row serves two lines: 0 and 1 show row 0, 14 and 15 show row 7.
        uint8_t bits =
            platform::BitmapGlyphRow(c, line / (kTextCellHeight / platform::kBitmapGlyphSize));
        if (cursor_here && line >= kTextCellHeight - kCursorLines) bits = 0xFF;
        if (bits == 0) continue;
        uint8_t* out =
            frame + static_cast<ptrdiff_t>(kTextTop + row * kTextCellHeight + line) * kScreenWidth +
            column * kTextCellWidth;
        for (int x = 0; x < kTextCellWidth; ++x) {
          // The highest bit is the leftmost pixel.
          if (bits & (0x80 >> x)) out[x] = kTextColor;
        }
      }
    }
  }
}

}  // namespace hosts::common
