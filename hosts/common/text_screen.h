// The PC's text screen as DOS showed it before graphics and after: 80
// columns by 25 rows of characters, light grey on black, written as the
// BIOS's teletype writes, and drawn into a frame of palette indices in the
// PC's own font, for a window that shows the console.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/screen.h"

namespace hosts::common {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;
// A character cell: the 8 by 8 font with every row shown twice, as a VGA's
// 400 lines show a font of 8 rows.
inline constexpr int kTextCellWidth = 8;
inline constexpr int kTextCellHeight = 16;
// The 400 lines of text, centred on the 480 of the frame.
inline constexpr int kTextTop = (platform::kScreenHeight - kTextRows * kTextCellHeight) / 2;
inline constexpr uint8_t kTextColor = 7;  // light grey
static_assert(kTextColumns * kTextCellWidth == platform::kScreenWidth);

class TextScreen {
 public:
  TextScreen() { Clear(); }

  // Blank, the cursor at the top left: the text mode that a mode set leaves.
  void Clear();
  // Console output: carriage return, line feed (scrolling up on the last
  // row), backspace and bell as the teletype takes them; every other byte a
  // character, the line wrapping after the 80th column.
  void Write(const char* bytes, size_t count);

  char At(int column, int row) const { return cells_[row][column]; }
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }

  // The whole screen into frame (kScreenWidth x kScreenHeight palette
  // indices): black, the characters in light grey, the cursor an underline
  // in the two lowest lines of its cell.
  void Render(uint8_t* frame) const;

 private:
  void LineFeed();

  char cells_[kTextRows][kTextColumns];
  int cursor_column_ = 0;
  int cursor_row_ = 0;
};

}  // namespace hosts::common
