#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "board/board.h"
#include "platform/graph.h"
#include "platform/video.h"
#include "support/board_helpers.h"
#include "support/game_texts.h"
#include "support/screen_points.h"
#include "support/scripted_host.h"

using board_helpers::OnBoard;
using board_helpers::StartCellOf;
using game_texts::kCardLine;
using game_texts::kExitLines;
using platform::PixelAt;
using testing_host::RunScenario;
using testing_host::ScriptedHost;

namespace {

// Runs the program to its end: the scripted Escape quits once a main loop runs.
int RunToEnd(ScriptedHost& host) {
  host.Escape(100);
  return RunScenario(host);
}

}  // namespace

TEST(Startup, ExitLinesAndCode) {
  ScriptedHost host;
  EXPECT_EQ(RunToEnd(host), 0);
  EXPECT_EQ(host.console, std::string(kCardLine) + kExitLines);
  EXPECT_FALSE(host.window_open);
  EXPECT_EQ(host.shutdown_code, 0);
}

TEST(Startup, NoGraphicsStopsAtTheFirstDrawing) {
  ScriptedHost host;
  host.window_available = false;
  EXPECT_EQ(RunToEnd(host), 1);
  EXPECT_EQ(host.console,
            " Zvukova karta bola uspesne zavedena.\r\n"
            "BGI Error: Graphics not initialized (use InitGraph)\r\n");
}

TEST(Startup, BoardHoldsTheStartArrangement) {
  ScriptedHost host;
  RunToEnd(host);
  for (int n = 1; n <= TileCount; ++n) {
    ScreenPoint cell = StartCellOf(n);
    EXPECT_EQ(Board.TilePos[n].x, cell.x) << "tile " << n;
    EXPECT_EQ(Board.TilePos[n].y, cell.y) << "tile " << n;
  }
  // A few cells by their literal corners: the first and the last of the
  // top row, the bottom row's ends, the hole and the extra cell.
  const struct {
    int n, x, y;
  } anchors[] = {{2, 10, 10}, {19, 290, 10}, {79, 10, 410}, {46, 250, 410}, {88, 330, 410}};
  for (const auto& a : anchors) {
    EXPECT_EQ(Board.TilePos[a.n].x, a.x) << "tile " << a.n;
    EXPECT_EQ(Board.TilePos[a.n].y, a.y) << "tile " << a.n;
  }
  EXPECT_EQ(Board.Hole.x, 290);
  EXPECT_EQ(Board.Hole.y, 410);
  EXPECT_EQ(Board.TilePos[88].x, screen_points::kExtraCell.x);
  EXPECT_EQ(Board.TilePos[88].y, screen_points::kExtraCell.y);
}

TEST(Startup, ClearLeavesRowZeroAndColumnZeroAlone) {
  ScriptedHost host;
  host.power_on_color = 4;  // anything but black shows what the clear skipped
  RunToEnd(host);
  for (int x = 0; x < 640; ++x) ASSERT_EQ(PixelAt(x, 0), 4) << "x " << x;
  for (int y = 0; y < 480; ++y) ASSERT_EQ(PixelAt(0, y), 4) << "y " << y;
  // Outside the cells, the board's part of the screen is black; the side
  // panel begins at x = 360 below the grid and at x = 370 beside it.
  for (int y = 1; y < 480; ++y) {
    for (int x = 1; x < 360; ++x) {
      if (!OnBoard(x, y)) {
        ASSERT_EQ(PixelAt(x, y), 0) << x << "," << y;
      }
    }
  }
}

TEST(Startup, EveryTileFaceAndTheBlackHole) {
  ScriptedHost host;
  RunToEnd(host);
  for (int n = 1; n <= TileCount; ++n) {
    SCOPED_TRACE("tile " + std::to_string(n));
    ScreenPoint c = StartCellOf(n);
    for (int i = 0; i < 40; ++i) {
      ASSERT_EQ(PixelAt(c.x + i, c.y), 15);  // top row, white
      ASSERT_EQ(PixelAt(c.x, c.y + i), 15);  // left column, white
    }
    for (int i = 1; i < 40; ++i) {
      ASSERT_EQ(PixelAt(c.x + 39, c.y + i), 7);  // right column, light grey
      ASSERT_EQ(PixelAt(c.x + i, c.y + 39), 7);  // bottom row, light grey
    }
    int blue = 0, min_x = 99, min_y = 99;
    for (int y = 1; y <= 38; ++y) {
      for (int x = 1; x <= 38; ++x) {
        uint8_t p = PixelAt(c.x + x, c.y + y);
        ASSERT_TRUE(p == 9 || p == 1) << x << "," << y;  // light blue face, blue label
        if (p == 1) {
          ++blue;
          min_x = std::min(min_x, x);
          min_y = std::min(min_y, y);
        }
      }
    }
    EXPECT_GT(blue, 20);
    EXPECT_GE(min_x, n < 10 ? 12 : 4);
    EXPECT_GE(min_y, 5);
  }
  for (int y = 410; y < 450; ++y) {
    for (int x = 290; x < 330; ++x) ASSERT_EQ(PixelAt(x, y), 0);
  }
}

TEST(Startup, PresentedFrameIsTheFramebuffer) {
  ScriptedHost host;
  RunToEnd(host);
  ASSERT_GT(host.presents, 0);
  ASSERT_EQ(host.presented.size(), 640u * 480u);
  EXPECT_EQ(0, std::memcmp(host.presented.data(), platform::Framebuffer(), 640 * 480));
}
