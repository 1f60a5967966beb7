/*
 * Checks how the 640 by 480 framebuffer of palette indexes becomes window pixels: the whole-number
 * scale and the offsets, the conversion of rectangles at one to four bytes a pixel, the borders,
 * the cursor and the present that joins them. FitFrame yields the Letterbox that the other calls
 * share. Window holds the pixels in memory, filled with kUntouched, so a test sees both what was
 * written and what was left alone. Expected values are worked out for each window pixel by going
 * back to the screen pixel it shows. In the present test the steps build on each other, since each
 * is told where the last one left the cursor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "common/frame_convert.h"

using hosts::common::ColorTable;
using hosts::common::CursorPixel;
using hosts::common::kCursorHeight;
using hosts::common::kCursorWidth;
using hosts::common::Letterbox;
using hosts::common::PixelTarget;
using platform::CursorState;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::ScreenRect;

namespace {

// No entry of TestColors equals it, not even cut to one byte: that leaves 0xEF, while the entries'
// low bytes go from 0x04 to 0x40.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// Colours that tell the palette entries apart in every byte.
ColorTable TestColors() {
  ColorTable colors;
  // Entry 0 is 0x01020304 and entry 15 is 0x10203040. No byte overflows into the next, so each
  // byte by itself tells the sixteen entries apart.
  for (uint32_t i = 0; i < 16; ++i) colors.mapped[i] = 0x01020304u * (i + 1);
  return colors;
}

// A framebuffer whose every pixel tells where it is.
std::vector<uint8_t> PatternFrame() {
  std::vector<uint8_t> frame(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    // One step right adds 7 and one step down adds 3, modulo 16. Both are odd, so a row or column
    // repeats only after 16 pixels and a shift by fewer changes every value.
    for (int x = 0; x < kScreenWidth; ++x) frame[y * kScreenWidth + x] = (x * 7 + y * 3) % 16;
  }
  return frame;
}

// A window's pixels, every one untouched at first.
struct Window {
  int width, height, bytes_per_pixel;
  std::vector<uint8_t> bytes;
  PixelTarget target;

  Window(int w, int h, int bpp) : width(w), height(h), bytes_per_pixel(bpp) {
    int pitch = w * bpp + 12;  // rows padded, as surfaces may be
    bytes.resize(static_cast<size_t>(pitch) * h);
    // The target keeps a bare pointer into bytes, so it is set after the resize. bytes must not
    // grow later, and a copied Window would still point at the pixels of the first.
    target = PixelTarget{bytes.data(), pitch, w, h, bpp};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) Store(x, y, kUntouched);
    }
  }
  // The bits a pixel can hold, 0xFFFF for two bytes. Four bytes are handled apart, because
  // shifting a 32-bit number by 32 is undefined.
  uint32_t Mask() const { return bytes_per_pixel == 4 ? ~0u : (1u << (8 * bytes_per_pixel)) - 1; }
  void Store(int x, int y, uint32_t value) {
    // Copies the first bytes of the value as it lies in memory. On a little-endian machine these
    // are the low ones, the same that Mask keeps.
    std::memcpy(&bytes[y * target.pitch + x * bytes_per_pixel], &value, bytes_per_pixel);
  }
  // Starts from zero, so the bytes a narrow pixel lacks read as 0; compare the result with values
  // cut by Mask.
  uint32_t At(int x, int y) const {
    uint32_t value = 0;
    std::memcpy(&value, &bytes[y * target.pitch + x * bytes_per_pixel], bytes_per_pixel);
    return value;
  }
};

TEST(FrameConvert, FittingScale) {
  // The scale is the largest whole number at which both sides fit, and never below 1. 1280 by 959
  // is one row short of 960 and stays at 1; 2560 by 1440 would allow 4 across but only 3 down.
  struct Case {
    int width, height, scale;
  } cases[] = {
      {640, 480, 1},   {1280, 1024, 2}, {1280, 959, 1}, {1920, 1080, 2},
      {2560, 1440, 3}, {3840, 2160, 4}, {300, 200, 1},  {0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::common::FittingScale(c.width, c.height), c.scale)
        << c.width << "x" << c.height;
  }
}

TEST(FrameConvert, FrameIsCentred) {
  // Twice the frame is 1280 by 960, which leaves 640 columns and 120 rows, half of them on each
  // side.
  Letterbox box = hosts::common::FitFrame(1920, 1080);
  EXPECT_EQ(box.scale, 2);
  EXPECT_EQ(box.offset_x, 320);
  EXPECT_EQ(box.offset_y, 60);
  box = hosts::common::FitFrame(600, 400);  // smaller than the frame: it overhangs evenly
  EXPECT_EQ(box.scale, 1);
  EXPECT_EQ(box.offset_x, -20);
  EXPECT_EQ(box.offset_y, -40);
}

TEST(FrameConvert, WindowToScreen) {
  // The offset is taken off first, then the scale divided out: 322 gives (322 - 320) / 2 = 1.
  // Points in the border go to the nearest edge of the screen, so 5000 across becomes 639 while
  // 300 down is still (300 - 60) / 2 = 120.
  Letterbox box{2, 320, 60};
  struct Case {
    int wx, wy, sx, sy;
  } cases[] = {
      {320, 60, 0, 0},       {321, 61, 0, 0},      {322, 63, 1, 1}, {1599, 1019, 639, 479},
      {319, 59, 0, 0},       {0, 0, 0, 0},         {-50, -7, 0, 0}, {1600, 1020, 639, 479},
      {5000, 300, 639, 120}, {960, 540, 320, 240},
  };
  for (const Case& c : cases) {
    // Starts at -1, which no case expects, so a result that is never stored fails.
    int16_t x = -1, y = -1;
    hosts::common::WindowToScreen(box, c.wx, c.wy, x, y);
    EXPECT_EQ(x, c.sx) << c.wx << "," << c.wy;
    EXPECT_EQ(y, c.sy) << c.wx << "," << c.wy;
  }
}

struct Layout {
  int width, height, bytes_per_pixel;
};

// GoogleTest finds this by the argument's namespace and uses it to name the layout in a failure,
// so it has to stay in the same namespace as Layout.
void PrintTo(const Layout& l, std::ostream* out) {
  *out << l.width << "x" << l.height << " at " << l.bytes_per_pixel << " bytes a pixel";
}

class ConvertFull : public testing::TestWithParam<Layout> {};

// The whole frame: every window pixel inside it has the colour of its screen
// pixel, and the borders are left to FillBorders, which paints them black.
TEST_P(ConvertFull, EveryPixelAndTheBorders) {
  const Layout layout = GetParam();
  Window window(layout.width, layout.height, layout.bytes_per_pixel);
  ColorTable colors = TestColors();
  std::vector<uint8_t> frame = PatternFrame();
  Letterbox box = hosts::common::FitFrame(layout.width, layout.height);
  // The borders are checked before FillBorders runs, as afterwards a conversion that spilled into
  // them would be painted over.
  hosts::common::ConvertRect(frame.data(), ScreenRect{0, 0, 639, 479}, colors, box, window.target);
  // In a window smaller than the frame the offsets are negative and every window pixel is inside,
  // so such a layout has no border to check.
  auto inside = [&](int x, int y) {
    return x >= box.offset_x && y >= box.offset_y && x < box.offset_x + kScreenWidth * box.scale &&
           y < box.offset_y + kScreenHeight * box.scale;
  };
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      if (inside(x, y)) {
        // At scale 2, two neighbouring columns and rows lead back to the same screen pixel, so
        // each block of 2 by 2 must have one colour.
        int sx = (x - box.offset_x) / box.scale;
        int sy = (y - box.offset_y) / box.scale;
        ASSERT_EQ(window.At(x, y), colors.mapped[frame[sy * kScreenWidth + sx]] & window.Mask())
            << x << "," << y;
      } else {
        ASSERT_EQ(window.At(x, y), kUntouched & window.Mask()) << x << "," << y;
      }
    }
  }
  hosts::common::FillBorders(colors, box, window.target);
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      if (!inside(x, y)) {
        ASSERT_EQ(window.At(x, y), colors.mapped[0] & window.Mask());
      }
    }
  }
}

// The layouts take in each pixel size from one to four bytes, scales 1 and 2, and windows that cut
// the frame off. 1925 by 1203 leaves 645 columns and 243 rows over, both odd, so opposite borders
// cannot be equal there.
INSTANTIATE_TEST_SUITE_P(Layouts, ConvertFull,
                         testing::Values(Layout{640, 480, 4}, Layout{1280, 960, 4},
                                         Layout{1925, 1203, 4}, Layout{1283, 970, 2},
                                         Layout{1300, 1000, 3}, Layout{600, 400, 4},
                                         Layout{645, 470, 1}),
                         [](const testing::TestParamInfo<Layout>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // parts are joined as in 640x480_32bit.
                           const Layout& l = info.param;
                           return std::to_string(l.width) + "x" + std::to_string(l.height) + "_" +
                                  std::to_string(l.bytes_per_pixel * 8) + "bit";
                         });

// Only the changed rectangle is written.
TEST(FrameConvert, OnlyTheRectangle) {
  Window window(1300, 1000, 4);
  ColorTable colors = TestColors();
  std::vector<uint8_t> frame = PatternFrame();
  Letterbox box = hosts::common::FitFrame(1300, 1000);  // scale 2 at (10, 20)
  // Both corners belong to the rectangle: 3 columns by 6 rows, which scale 2 turns into 6 by 12
  // window pixels.
  ScreenRect rect{100, 200, 102, 205};
  hosts::common::ConvertRect(frame.data(), rect, colors, box, window.target);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(hosts::common::ScaledRect(box, window.target, rect, x, y, w, h));
  EXPECT_EQ(x, 10 + 200);
  EXPECT_EQ(y, 20 + 400);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 12);
  int written = 0;
  for (int wy = 0; wy < 1000; ++wy) {
    for (int wx = 0; wx < 1300; ++wx) {
      bool in_rect = wx >= x && wx < x + w && wy >= y && wy < y + h;
      // The assertion shows that nothing outside was written, and the count, compared with w * h,
      // that nothing inside was missed.
      if (window.At(wx, wy) != kUntouched) {
        ASSERT_TRUE(in_rect) << wx << "," << wy;
        ++written;
      }
    }
  }
  EXPECT_EQ(written, w * h);
}

TEST(FrameConvert, RectanglesClipToScreenAndWindow) {
  Window window(600, 400, 4);
  // The offsets are -20 and -40, so the window shows screen columns 20 to 619 and rows 40 to 439.
  Letterbox box = hosts::common::FitFrame(600, 400);
  int x = 0, y = 0, w = 0, h = 0;
  // Off the screen entirely, or only in the part of the frame the window cuts off.
  EXPECT_FALSE(
      hosts::common::ScaledRect(box, window.target, ScreenRect{700, 0, 800, 10}, x, y, w, h));
  // Column 19 falls at window column -1, the last one cut off on the left.
  EXPECT_FALSE(
      hosts::common::ScaledRect(box, window.target, ScreenRect{0, 0, 19, 479}, x, y, w, h));
  EXPECT_FALSE(hosts::common::ScaledRect(box, window.target, ScreenRect{}, x, y, w, h));
  ASSERT_TRUE(
      hosts::common::ScaledRect(box, window.target, ScreenRect{-5, 30, 30, 1000}, x, y, w, h));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 11);   // screen columns 20 to 30
  EXPECT_EQ(h, 400);  // rows 40 to 439
}

// Every body pixel of the arrow is enclosed: its neighbours are body or
// outline, so it reads on any background. The tip is the hotspot.
TEST(FrameConvert, CursorIsOutlined) {
  EXPECT_EQ(CursorPixel(0, 0), 1);
  int body = 0;
  for (int row = 0; row < kCursorHeight; ++row) {
    for (int column = 0; column < kCursorWidth; ++column) {
      if (CursorPixel(column, row) != 2) continue;
      ++body;
      // Looks beyond the box when the pixel is on its rim, where CursorPixel gives 0, so a body
      // pixel on the rim fails as not outlined.
      EXPECT_NE(CursorPixel(column - 1, row), 0) << column << "," << row;
      EXPECT_NE(CursorPixel(column + 1, row), 0) << column << "," << row;
      EXPECT_NE(CursorPixel(column, row - 1), 0) << column << "," << row;
      EXPECT_NE(CursorPixel(column, row + 1), 0) << column << "," << row;
    }
  }
  EXPECT_GT(body, 40);
  // No row of the box is left empty: the shape fills its size.
  for (int row = 0; row < kCursorHeight; ++row) {
    int shown = 0;
    for (int column = 0; column < kCursorWidth; ++column) shown += CursorPixel(column, row) != 0;
    EXPECT_GT(shown, 0) << "row " << row;
  }
}

// The arrow as it must look, row by row: '#' black, 'o' white, '.' the
// frame left as it was.
const char* const kArrow[] = {
    "#..........", "##.........", "#o#........", "#oo#.......", "#ooo#......",
    "#oooo#.....", "#ooooo#....", "#oooooo#...", "#ooooooo#..", "#oooooooo#.",
    "#ooooo#####", "#oo#oo#....", "#o#.#oo#...", "##..#oo#...", "#....#oo#..",
    ".....#oo#..", "......#oo#.", "......#oo#.", ".......##..",
};

TEST(FrameConvert, CursorIsTheArrow) {
  // The rows are counted before the loop below uses kCursorHeight to index them.
  ASSERT_EQ(std::size(kArrow), static_cast<size_t>(kCursorHeight));
  Window window(640, 480, 4);
  ColorTable colors = TestColors();
  hosts::common::DrawCursor(CursorState{true, 100, 50}, colors, hosts::common::FitFrame(640, 480),
                            window.target);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      int row = y - 50, column = x - 100;
      bool inside = row >= 0 && row < kCursorHeight && column >= 0 && column < kCursorWidth;
      // kArrow is read only within the cursor's box; everywhere else the window must be as it was.
      char wanted = inside ? kArrow[row][column] : '.';
      uint32_t value = wanted == '#'   ? colors.mapped[0]
                       : wanted == 'o' ? colors.mapped[15]
                                       : kUntouched;
      ASSERT_EQ(window.At(x, y), value) << "row " << row << ", column " << column;
    }
  }
}

TEST(FrameConvert, CursorDrawnScaledAndClipped) {
  // At (635, 475) only the first five columns and rows of the arrow are on the screen. The rest
  // must be dropped, not drawn into the border, although the window has room for it there.
  struct Case {
    int16_t x, y;
  } cases[] = {{100, 50}, {635, 475}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Window window(1300, 1000, 4);
    ColorTable colors = TestColors();
    Letterbox box = hosts::common::FitFrame(1300, 1000);
    CursorState cursor{true, c.x, c.y};
    hosts::common::DrawCursor(cursor, colors, box, window.target);
    for (int wy = 0; wy < 1000; ++wy) {
      for (int wx = 0; wx < 1300; ++wx) {
        int sx = (wx - box.offset_x) / box.scale, sy = (wy - box.offset_y) / box.scale;
        // The offsets have to be compared as well as the quotients: division rounds towards zero,
        // so window column 9 with offset 10 gives -1 / 2 = 0 and would pass for screen column 0.
        bool on_screen =
            wx >= box.offset_x && wy >= box.offset_y && sx < kScreenWidth && sy < kScreenHeight;
        int pixel = on_screen ? CursorPixel(sx - c.x, sy - c.y) : 0;
        uint32_t wanted = pixel == 1   ? colors.mapped[0]
                          : pixel == 2 ? colors.mapped[15]
                                       : kUntouched;
        ASSERT_EQ(window.At(wx, wy), wanted) << wx << "," << wy;
      }
    }
    ScreenRect rect = hosts::common::CursorRect(cursor);
    EXPECT_EQ(rect.x1, c.x);
    // The rectangle is cut at the screen's edge: an arrow 11 columns wide at 635 would end at 645
    // and is reported as ending at 639.
    EXPECT_EQ(rect.x2, std::min(c.x + kCursorWidth - 1, 639));
    EXPECT_EQ(rect.y2, std::min(c.y + kCursorHeight - 1, 479));
  }
}

TEST(FrameConvert, HiddenCursorDrawsNothing) {
  Window window(640, 480, 4);
  // The position is well within the window, so only the flag can account for nothing being drawn.
  hosts::common::DrawCursor(CursorState{false, 10, 10}, TestColors(),
                            hosts::common::FitFrame(640, 480), window.target);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(window.At(x, y), kUntouched);
  }
}

// Presents in a row into one window, each checked against what the window
// must show: the framebuffer, with the cursor on top where it is.
TEST(FrameConvert, PresentsKeepTheCursorOnTopOfEveryChange) {
  // The painted rectangle changes the framebuffer first; the cursor is the state the following
  // present is to show.
  struct Step {
    const char* what;
    ScreenRect painted;  // filled with a new colour before the present
    CursorState cursor;
  };
  // The About button's highlight and label under a resting arrow, as when
  // the pointer hovers "O hre..." and does not move.
  const Step steps[] = {
      {"first frame", {0, 0, 639, 479}, {true, 495, 370}},
      {"change under the resting cursor", {425, 355, 565, 385}, {true, 495, 370}},
      {"change across part of it", {490, 360, 497, 375}, {true, 495, 370}},
      {"change away from it", {10, 10, 50, 50}, {true, 495, 370}},
      {"moved onto a change", {100, 100, 140, 140}, {true, 110, 110}},
      {"hidden over a change", {100, 100, 140, 140}, {false, 110, 110}},
      {"shown again over a change", {105, 105, 120, 120}, {true, 110, 110}},
  };
  for (int scale : {1, 2}) {
    Window window(640 * scale, 480 * scale, 4);
    ColorTable colors = TestColors();
    Letterbox box = hosts::common::FitFrame(window.width, window.height);
    std::vector<uint8_t> frame(kScreenWidth * kScreenHeight, 1);
    // The cursor as it stands in the window, none at first. It starts afresh with each scale, as
    // the window does.
    CursorState drawn{};
    // The steps paint 2, 4, 6 and so on up to 14, seven colours for seven steps, so a patch left
    // from an earlier step cannot pass for the new one.
    uint8_t colour = 2;
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ": " << step.what);
      for (int y = step.painted.y1; y <= step.painted.y2; ++y) {
        for (int x = step.painted.x1; x <= step.painted.x2; ++x)
          frame[y * kScreenWidth + x] = colour;
      }
      colour = static_cast<uint8_t>(colour % 14 + 2);  // never the cursor's 0 or 15
      platform::DirtyRegion dirty;
      dirty.Add(step.painted);
      platform::DirtyRegion shown = hosts::common::PresentInto(
          frame.data(), dirty, drawn, step.cursor, colors, box, window.target);
      // The next present needs this to put the frame back where the arrow stood. When the arrow
      // moves from (495, 370) to (110, 110), the painted area is nowhere near its old place, yet
      // the comparison takes in the whole window.
      drawn = step.cursor;
      for (int wy = 0; wy < window.height; ++wy) {
        for (int wx = 0; wx < window.width; ++wx) {
          // The window is an exact multiple of the frame, so there is no offset to take off.
          int sx = wx / scale, sy = wy / scale;
          int pixel = step.cursor.visible ? CursorPixel(sx - step.cursor.x, sy - step.cursor.y) : 0;
          uint32_t wanted = pixel == 1   ? colors.mapped[0]
                            : pixel == 2 ? colors.mapped[15]
                                         : colors.mapped[frame[sy * kScreenWidth + sx]];
          ASSERT_EQ(window.At(wx, wy), wanted) << "screen pixel " << sx << "," << sy;
        }
      }
      // What was painted goes to the display, and the cursor with it.
      auto covered = [&](int x, int y) {
        for (int i = 0; i < shown.count; ++i) {
          // The rectangles are in screen pixels with both ends included, so the points tested
          // below are not scaled.
          const ScreenRect& r = shown.rects[i];
          if (x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2) return true;
        }
        return false;
      };
      EXPECT_TRUE(covered(step.painted.x1, step.painted.y1));
      EXPECT_TRUE(covered(step.painted.x2, step.painted.y2));
      if (step.cursor.visible) {
        EXPECT_TRUE(covered(step.cursor.x, step.cursor.y));
        // The steps keep the arrow's whole box on the screen, so its far corner is not clipped
        // away and must be covered too.
        EXPECT_TRUE(covered(step.cursor.x + kCursorWidth - 1, step.cursor.y + kCursorHeight - 1));
      }
    }
  }
}

}  // namespace
