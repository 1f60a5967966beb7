// Long random streams of window input through the whole program: whatever
// arrives, the board stays a permutation of its cells, every accepted move is
// counted and clicked once, the cursor's hides and shows stay paired, and the
// window shows what was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <utility>

#include "board/board.h"
#include "board/moves.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/mouse_driver.h"
#include "tests/board_helpers.h"
#include "tests/screen_points.h"
#include "tests/scripted_host.h"

using platform::HostEventKind;
using platform::MouseButton;
using screen_points::kOkButton;
using testing_host::RunScenario;
using testing_host::ScriptedHost;

namespace {

struct Region {
  int16_t x1, y1, x2, y2;
};

// Where a player's pointer goes: mostly the board, often the buttons and the
// About box's OK button, sometimes anywhere.
const Region kRegions[] = {
    {10, 10, 369, 449},    // the board
    {415, 345, 575, 455},  // both side-panel buttons and their edges
    {240, 275, 320, 305},  // the OK button of the About box
    {0, 0, 639, 479},      // anywhere
};

void AddRandomInput(ScriptedHost& host, uint32_t seed, int count, bool with_close) {
  std::mt19937 random(seed);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  uint64_t t = 50;
  for (int i = 0; i < count; ++i) {
    t += static_cast<uint64_t>(pick(0, 3) == 0 ? pick(0, 200) : pick(0, 5));
    const Region& r = kRegions[pick(0, 3)];
    auto x = static_cast<int16_t>(pick(r.x1, r.x2));
    auto y = static_cast<int16_t>(pick(r.y1, r.y2));
    int what = pick(0, 99);
    if (what < 40) {
      host.MoveTo(t, x, y);
    } else if (what < 60) {
      host.Press(t, x, y, pick(0, 9) == 0 ? MouseButton::Right : MouseButton::Left);
    } else if (what < 80) {
      host.Release(t, x, y, pick(0, 9) == 0 ? MouseButton::Right : MouseButton::Left);
    } else if (what < 88) {
      host.Click(t, x, y);
    } else if (what < 96) {
      // Any key but Escape, extended ones included.
      if (pick(0, 1) == 0) {
        host.Key(t, static_cast<uint8_t>(pick(32, 126)));
      } else {
        host.Key(t, 0, static_cast<uint8_t>(pick(59, 83)));
      }
    } else if (what < 99) {
      host.Simple(t, HostEventKind::FocusLost);
    } else if (with_close) {
      host.Simple(t, HostEventKind::CloseRequested);
    }
  }
  // Close the About box if it is open, leave every button, then quit.
  host.Release(t + 100, kOkButton.x, kOkButton.y);
  host.Click(t + 200, kOkButton.x, kOkButton.y);
  host.MoveTo(t + 300, 100, 100);
  host.Escape(t + 400);
}

int ClicksHeard(const ScriptedHost& host) {
  int clicks = 0;
  for (const auto& tone : host.tones) clicks += tone.hz == 3000 ? 1 : 0;
  return clicks;
}

}  // namespace

TEST(Fuzz, RandomWindowInputKeepsTheGameWhole) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ScriptedHost host;
    host.idle_limit_us = 20'000'000;
    AddRandomInput(host, seed, 3000, false);
    ASSERT_EQ(RunScenario(host), 0);
    board_helpers::ExpectBoardIsWhole();
    EXPECT_EQ(MoveCount, ClicksHeard(host));
    // The main loop ended with the cursor shown once: every hide had its show.
    EXPECT_TRUE(platform::MouseCursor().visible);
    // Every change reached the window: the frames shown only where the
    // framebuffer changed add up to the framebuffer.
    const uint8_t* framebuffer = platform::Framebuffer();
    EXPECT_TRUE(std::equal(host.presented.begin(), host.presented.end(), framebuffer));
  }
}

TEST(Fuzz, CloseRequestsEndTheGameFromAnywhere) {
  for (uint32_t seed = 100; seed <= 111; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ScriptedHost host;
    host.idle_limit_us = 20'000'000;
    AddRandomInput(host, seed, 3000, true);
    int code = RunScenario(host);
    EXPECT_TRUE(code == 0 || code == 255) << code;
    if (code == 255) {
      EXPECT_EQ(host.console.substr(host.console.size() - 4), "^C\r\n");
    }
    board_helpers::ExpectBoardIsWhole();
    EXPECT_EQ(MoveCount, ClicksHeard(host));
  }
}
