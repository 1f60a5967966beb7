// The text screen a window shows for the console: the teletype's writing and
// the drawing in the PC's font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_screen.h"
#include "platform/font8x8.h"
#include "support/game_texts.h"

using hosts::common::kTextCellHeight;
using hosts::common::kTextCellWidth;
using hosts::common::kTextColumns;
using hosts::common::kTextRows;
using hosts::common::kTextTop;
using hosts::common::TextScreen;
using platform::kScreenHeight;
using platform::kScreenWidth;

namespace {

std::string Row(const TextScreen& screen, int row) {
  std::string text;
  for (int column = 0; column < kTextColumns; ++column) text += screen.At(column, row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void Write(TextScreen& screen, const std::string& bytes) {
  screen.Write(bytes.data(), bytes.size());
}

TEST(TextScreen, ThePromptAsDosShowedIt) {
  TextScreen screen;
  Write(screen, game_texts::kPrompt);
  EXPECT_EQ(Row(screen, 0), " Zvukova karta nie je zavedena.");
  EXPECT_EQ(Row(screen, 1), "  K = koniec");
  EXPECT_EQ(Row(screen, 2), "  P = pokracovat");
  EXPECT_EQ(Row(screen, 3), "");
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 16);
  // The answer's line feed alone goes down without going back.
  Write(screen, game_texts::kQuitAnswer);
  EXPECT_EQ(Row(screen, 3), "");
  EXPECT_EQ(Row(screen, 4), " Ukoncujem Pulvanetu for DOS 0.9...");
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

TEST(TextScreen, TeletypeControlsWrapAndScroll) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> rows;  // from the top
    int column, row;
  };
  const Case cases[] = {
      {"line feed keeps the column", "ab\ncd", {"ab", "  cd"}, 4, 1},
      {"carriage return", "abc\rX", {"Xbc"}, 1, 0},
      {"backspace moves back, erases nothing", "abc\b\bX", {"aXc"}, 2, 0},
      {"backspace stops at the left", "\b\bX", {"X"}, 1, 0},
      {"bell shows nothing", "a\ab", {"ab"}, 2, 0},
      {"the 81st character starts the next row",
       std::string(80, 'x') + "y",
       {std::string(80, 'x'), "y"},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextScreen screen;
    Write(screen, c.bytes);
    for (size_t row = 0; row < c.rows.size(); ++row) {
      EXPECT_EQ(Row(screen, static_cast<int>(row)), c.rows[row]) << "row " << row;
    }
    EXPECT_EQ(screen.CursorColumn(), c.column);
    EXPECT_EQ(screen.CursorRow(), c.row);
  }
  // A line feed on the last row scrolls the screen up by one.
  TextScreen screen;
  for (int i = 0; i < 30; ++i) Write(screen, "line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(Row(screen, 0), "line 6");
  EXPECT_EQ(Row(screen, 23), "line 29");
  EXPECT_EQ(Row(screen, 24), "");
  EXPECT_EQ(screen.CursorRow(), 24);
  screen.Clear();
  EXPECT_EQ(Row(screen, 0), "");
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

// Each character in its 8 x 16 cell: every row of the 8 x 8 font twice, in
// light grey; the cursor two full lines at the foot of its cell; black
// everywhere else, the 40 lines above and below the text included.
TEST(TextScreen, DrawnInThePcsFontWithItsCursor) {
  TextScreen screen;
  const std::string text = "K = koniec\r\n  P = pokracovat~";
  Write(screen, text);
  std::vector<uint8_t> frame(kScreenWidth * kScreenHeight, 0xEE);
  screen.Render(frame.data());
  int lit = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      uint8_t want = 0;
      int text_y = y - kTextTop;
      if (text_y >= 0 && text_y < kTextRows * kTextCellHeight) {
        int row = text_y / kTextCellHeight, line = text_y % kTextCellHeight;
        int column = x / kTextCellWidth, bit = x % kTextCellWidth;
        auto c = static_cast<unsigned char>(screen.At(column, row));
        bool ink = (platform::BitmapGlyphRow(c, line / 2) >> (7 - bit)) & 1;
        bool cursor = row == 1 && column == 17 && line >= 14;
        want = ink || cursor ? 7 : 0;
      }
      ASSERT_EQ(frame[y * kScreenWidth + x], want) << x << "," << y;
      lit += want != 0;
    }
  }
  // Each glyph's ink: the text is there at all.
  EXPECT_GT(lit, 200);
  EXPECT_EQ(screen.At(17, 1), ' ');
  EXPECT_EQ(screen.At(16, 1), '~');
}

}  // namespace
