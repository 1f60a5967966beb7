/*
 * Drives the graphics calls and compares the whole framebuffer, pixel by pixel, with a rule for
 * what should be coloured. A fixture brings graphics up on a screen of one odd colour, each
 * drawing test then draws and checks, and a test that loops over cases calls SetUp again before
 * each one. Inputs reach to the ends of the 16-bit range to prove the clipping. The last test runs
 * without the fixture, since it needs a machine where graphics never opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "support/machine_fixture.h"
#include "support/scripted_host.h"

using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::PixelAt;
using testing_host::ScriptedHost;

namespace {

// Graphics up on a screen of a colour nobody draws with, so that every
// pixel a drawing sets shows.
constexpr uint8_t kUntouched = 5;

class Graph : public testing_host::GraphicsUpTest {
 protected:
  // The constructor runs before SetUp, so the colour is already in the host when graphics come up.
  Graph() { host.power_on_color = kUntouched; }

  // Every pixel of the screen is `inside(x, y) ? color : kUntouched`.
  static void ExpectScreen(const std::function<bool(int, int)>& inside, uint8_t color) {
    // Counts every wrong pixel but reports only the first five: the && stops before ++wrong on a
    // match, and a broken fill would otherwise print up to 307200 failures.
    int wrong = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        uint8_t expected = inside(x, y) ? color : kUntouched;
        if (PixelAt(x, y) != expected && ++wrong <= 5) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int{PixelAt(x, y)}
                        << ", expected " << int{expected};
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
};

// Both corners belong to the rectangle. An inverted one such as {1, 1, 0, 0} holds no pixel, since
// no x is both >= 1 and <= 0; the tables below use it for "nothing visible".
bool Holds(const ScreenRect& r, int x, int y) {
  return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

// Graphics are already up here, so this is a second InitGraph over a screen filled with colour 9.
// The power-on colour must go to 0 first, because the fixture set it to 5.
TEST_F(Graph, InitGraphGivesABlackVgaScreen) {
  SetFillStyle(SolidFill, 9);
  Bar(0, 0, 639, 479);
  platform::SetPowerOnColor(0);
  int16_t driver = Detect, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
  const uint8_t* pixels = platform::Framebuffer();
  EXPECT_TRUE(
      std::all_of(pixels, pixels + kScreenWidth * kScreenHeight, [](uint8_t p) { return p == 0; }));
}

TEST_F(Graph, BarFillsBothCornersAndDrawsNoOutline) {
  struct Case {
    ScreenRect bar;
    ScreenRect visible;  // what of it lies on the screen
  };
  // The visible part is the bar cut to 0..639 by 0..479: {-20, -30, 5, 7} leaves {0, 0, 5, 7}.
  // Bars wholly to the left or right leave nothing.
  const Case cases[] = {
      {{10, 20, 49, 59}, {10, 20, 49, 59}},
      {{100, 100, 100, 100}, {100, 100, 100, 100}},
      {{0, 0, 639, 479}, {0, 0, 639, 479}},
      {{-20, -30, 5, 7}, {0, 0, 5, 7}},
      {{630, 470, 700, 900}, {630, 470, 639, 479}},
      {{SHRT_MIN, SHRT_MIN, SHRT_MAX, SHRT_MAX}, {0, 0, 639, 479}},
      {{SHRT_MIN, 200, -1, 300}, {1, 1, 0, 0}},
      {{640, 0, SHRT_MAX, 479}, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.bar.x1 << "," << c.bar.y1 << " " << c.bar.x2 << "," << c.bar.y2);
    // Brings back the untouched screen; pixels of the previous case would otherwise count as wrong
    // in this one.
    SetUp();
    SetColor(14);  // the outline colour, which a bar must not use
    SetFillStyle(SolidFill, 9);
    Bar(c.bar.x1, c.bar.y1, c.bar.x2, c.bar.y2);
    ExpectScreen([&](int x, int y) { return Holds(c.visible, x, y); }, 9);
  }
}

TEST_F(Graph, EmptyFillPaintsBlack) {
  SetFillStyle(EmptyFill, 0);
  Bar(3, 4, 5, 6);
  ExpectScreen([](int x, int y) { return Holds(ScreenRect{3, 4, 5, 6}, x, y); }, 0);
}

TEST_F(Graph, LineIsOnePixelWideWithBothEnds) {
  struct Case {
    ScreenRect line;     // the two ends
    ScreenRect visible;  // the pixels it sets, a row or column on the screen
  };
  // The second and fifth lines run from the higher coordinate to the lower, so the order of the
  // ends must not matter.
  const Case cases[] = {
      {{627, 10, 627, 445}, {627, 10, 627, 445}},
      {{410, 309, 190, 309}, {190, 309, 410, 309}},
      {{7, 7, 7, 7}, {7, 7, 7, 7}},
      {{SHRT_MIN, 100, SHRT_MAX, 100}, {0, 100, 639, 100}},
      {{320, SHRT_MAX, 320, SHRT_MIN}, {320, 0, 320, 479}},
      {{SHRT_MIN, -1, SHRT_MAX, -1}, {1, 1, 0, 0}},
      {{640, SHRT_MIN, 640, SHRT_MAX}, {1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.line.x1 << "," << c.line.y1 << " " << c.line.x2 << "," << c.line.y2);
    SetUp();
    // Discards the changes gathered so far, so that the later call returns only what Line touched.
    platform::TakeDirtyRegion();
    SetColor(7);
    Line(c.line.x1, c.line.y1, c.line.x2, c.line.y2);
    ExpectScreen([&](int x, int y) { return Holds(c.visible, x, y); }, 7);
    // What the host is told changed: the pixels set, and nothing for a line
    // off the screen.
    ScreenRect changed = platform::TakeDirtyRegion().Bounds();
    // An empty region is tested only for being empty, as many different corner values can describe
    // one.
    if (c.visible.Empty()) {
      EXPECT_TRUE(changed.Empty());
    } else {
      EXPECT_EQ(changed.x1, c.visible.x1);
      EXPECT_EQ(changed.y1, c.visible.y1);
      EXPECT_EQ(changed.x2, c.visible.x2);
      EXPECT_EQ(changed.y2, c.visible.y2);
    }
  }
}

// Both spans are 65535, more than a 16-bit integer holds, so the line's arithmetic needs a wider
// type. With equal spans x stays equal to y, and the visible part runs from (0, 0) to (479, 479).
TEST_F(Graph, DiagonalLineFromTheExtremesCrossesTheScreenOnItsDiagonal) {
  SetColor(15);
  Line(SHRT_MIN, SHRT_MIN, SHRT_MAX, SHRT_MAX);
  ExpectScreen([](int x, int y) { return x == y; }, 15);
}

TEST_F(Graph, RectangleIsFourLines) {
  SetColor(15);
  Rectangle(420, 350, 570, 390);
  ExpectScreen(
      [](int x, int y) {
        bool on_row = (y == 350 || y == 390) && x >= 420 && x <= 570;
        bool on_column = (x == 420 || x == 570) && y >= 350 && y <= 390;
        return on_row || on_column;
      },
      15);
}

// The sides at x = -10 and x = 700 and the bottom at 32767 are off the screen, which leaves the
// top edge across the full width. Clamping the corners to the screen instead would draw false
// edges at its border.
TEST_F(Graph, RectangleOverTheEdgesKeepsOnlyTheVisibleEdges) {
  SetColor(15);
  Rectangle(-10, 400, 700, SHRT_MAX);
  ExpectScreen([](int, int y) { return y == 400; }, 15);
}

// A picture with every colour in it, so that a round trip shows each nibble.
void DrawPattern() {
  // One column per step, x from 100 to 399, so neighbours differ in colour and a shift by one
  // pixel shows.
  for (int i = 0; i < 300; ++i) {
    SetColor(static_cast<int16_t>(i % 16));
    Line(static_cast<int16_t>(100 + i), 100, static_cast<int16_t>(100 + i), 340);
  }
}

TEST_F(Graph, ImageOfTheAboutBoxFitsItsBufferAndComesBackUnchanged) {
  ASSERT_LE(ImageSize(145, 120, 425, 320), 30000u);
  DrawPattern();
  std::vector<uint8_t> before(platform::Framebuffer(),
                              platform::Framebuffer() + kScreenWidth * kScreenHeight);
  // Exactly the room the image needs: the sanitizer catches any byte beyond.
  std::vector<uint8_t> saved(ImageSize(145, 120, 425, 320));
  GetImage(145, 120, 425, 320, saved.data(), saved.size());

  // Blacks out the saved area first; without this a PutImage that did nothing would still pass.
  SetFillStyle(SolidFill, 0);
  Bar(145, 120, 425, 320);
  PutImage(145, 120, saved.data(), saved.size(), NormalPut);
  EXPECT_EQ(std::memcmp(before.data(), platform::Framebuffer(), before.size()), 0);
}

TEST_F(Graph, PutImageElsewhereMovesThePicture) {
  SetFillStyle(SolidFill, 14);
  Bar(10, 10, 12, 11);
  std::vector<uint8_t> saved(ImageSize(10, 10, 12, 11));
  GetImage(10, 10, 12, 11, saved.data(), saved.size());
  // The picture is 3 by 2 pixels, so from (637, 478) it ends on (639, 479), the last pixel of the
  // screen.
  PutImage(637, 478, saved.data(), saved.size(), NormalPut);  // clipped at the corner
  ExpectScreen(
      [](int x, int y) {
        return Holds(ScreenRect{10, 10, 12, 11}, x, y) ||
               Holds(ScreenRect{637, 478, 639, 479}, x, y);
      },
      14);
}

TEST_F(Graph, ImageTooLargeForItsBufferIsNeitherWrittenNorRead) {
  DrawPattern();
  size_t needed = ImageSize(145, 120, 425, 320);
  std::vector<uint8_t> buffer(needed, 0xA5);
  // One byte too few must leave the whole buffer at 0xA5, with no partial image.
  GetImage(145, 120, 425, 320, buffer.data(), needed - 1);
  EXPECT_EQ(buffer, std::vector<uint8_t>(needed, 0xA5));

  // A saved image handed over with less than its full size is not put.
  GetImage(145, 120, 425, 320, buffer.data(), needed);
  SetFillStyle(SolidFill, 0);
  Bar(0, 0, 639, 479);
  // A separate vector really is one byte short, so a read past its end leaves the allocation;
  // passing the full buffer with a smaller size would hide that.
  std::vector<uint8_t> short_copy(buffer.begin(), buffer.end() - 1);
  PutImage(145, 120, short_copy.data(), short_copy.size(), NormalPut);
  PutImage(145, 120, short_copy.data(), 3, NormalPut);
  // The screen was blacked out after the pattern was saved, so any part of the image that got
  // drawn would show.
  ExpectScreen([](int, int) { return true; }, 0);
}

// Each graphics call made without graphics stops the program.
struct StopCase {
  const char* name;
  std::function<void()> call;
};

// A new graphics call that needs InitGraph belongs in this table.
const StopCase kStopCases[] = {
    {"SetColor", [] { SetColor(15); }},
    {"SetFillStyle", [] { SetFillStyle(SolidFill, 0); }},
    {"Bar", [] { Bar(1, 1, 639, 479); }},
    {"Line", [] { Line(627, 10, 627, 445); }},
    {"Rectangle", [] { Rectangle(420, 410, 570, 450); }},
    {"SetTextStyle", [] { SetTextStyle(1, 0, 3); }},
    {"OutTextXY", [] { OutTextXY(500, 40, "0"); }},
    {"GetImage",
     [] {
       static uint8_t buffer[30000];
       GetImage(145, 120, 425, 320, buffer, sizeof buffer);
     }},
    {"PutImage",
     [] {
       static uint8_t buffer[30000];
       PutImage(145, 120, buffer, sizeof buffer, NormalPut);
     }},
};

TEST(GraphicsErrorStop, EveryCallStopsWhenGraphicsAreNotUp) {
  for (bool tried_and_failed : {false, true}) {
    for (const StopCase& c : kStopCases) {
      SCOPED_TRACE(testing::Message()
                   << c.name << (tried_and_failed ? " after a failed InitGraph" : ""));
      ScriptedHost host;
      // With no window InitGraph fails, which gives the second round its "tried and failed" state.
      host.window_available = false;
      platform::SetHost(&host);
      platform::ResetMachine();
      if (tried_and_failed) {
        int16_t driver = Detect, mode = 0;
        InitGraph(driver, mode, "");
      }
      // Stays -1 if the call returns instead of stopping the program.
      int code = -1;
      try {
        c.call();
      } catch (const platform::ProgramExit& stop) {
        code = stop.code;
      }
      EXPECT_EQ(code, 1);
      // Compares the whole console, so the message must come exactly once and the failed InitGraph
      // must print nothing itself.
      EXPECT_EQ(host.console, "BGI Error: Graphics not initialized (use InitGraph)\r\n");
      platform::ResetMachine();
    }
  }
}

}  // namespace
