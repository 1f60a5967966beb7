// Long random streams of window input through the whole program: whatever
// arrives, every move is the one the move rule gives for the point the main
// loop read, the board stays a permutation of its cells, every accepted move
// is counted and clicked once, the cursor's hides and shows stay paired, the
// window shows what was drawn, and the game ends where its script ends it.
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
#include "shell/main_loop.h"
#include "tests/move_model.h"
#include "tests/scripted_host.h"

using platform::HostEventKind;
using platform::MouseButton;
using testing_host::RunScenario;
using testing_host::ScriptedHost;

namespace {

struct Region {
  int16_t x1, y1, x2, y2;
  bool Holds(int16_t x, int16_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Where a player's pointer goes: mostly the board, often the buttons and the
// About box's OK button, sometimes anywhere.
const Region kRegions[] = {
    {10, 10, 369, 449},    // the board
    {415, 345, 575, 455},  // both side-panel buttons and their edges
    {240, 275, 320, 305},  // the OK button of the About box
    {0, 0, 639, 479},      // anywhere
};
// The quit button ends the game: the pointer keeps off it, so that the game
// ends only where the script ends it. (A press anywhere counts as the quit
// button's while its loop runs, as the loop tests where the pointer is only
// after it has looked at the button.)
const Region kQuitButton = {420, 410, 570, 450};

// How the script ends the game, and when.
struct Ending {
  HostEventKind kind;  // Key: the final Escape; CloseRequested: the first close
  uint64_t time_ms;
};

Ending AddRandomInput(ScriptedHost& host, uint32_t seed, int count, bool with_close) {
  std::mt19937 random(seed);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  Ending ending = {HostEventKind::Key, 0};
  bool closed = false;
  uint64_t t = 50;
  for (int i = 0; i < count; ++i) {
    t += static_cast<uint64_t>(pick(0, 3) == 0 ? pick(0, 200) : pick(0, 5));
    const Region& r = kRegions[pick(0, 3)];
    auto x = static_cast<int16_t>(pick(r.x1, r.x2));
    auto y = static_cast<int16_t>(pick(r.y1, r.y2));
    if (kQuitButton.Holds(x, y)) y = static_cast<int16_t>(kQuitButton.y1 - 1);  // just above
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
      if (!closed) ending = Ending{HostEventKind::CloseRequested, t};
      closed = true;
    }
  }
  // Close the About box if it is open, leave every button, then quit.
  host.Release(t + 100, 280, 290);
  host.Click(t + 200, 280, 290);
  host.MoveTo(t + 300, 100, 100);
  host.Escape(t + 400);
  if (!closed) ending = Ending{HostEventKind::Key, t + 400};
  return ending;
}

// Checks every move against the move rule, for the point the main loop's
// tile tests read, at each of the program's polls.
class RuleWatchingHost : public ScriptedHost {
 public:
  move_model::MoveFollower follower{move_model::StartBoard()};

  bool WaitEvent(platform::HostEvent& event, uint32_t timeout_us) override {
    // The Board is all zero until it has been laid out.
    if (Board.Hole.x != 0) follower.Watch(Board, PointerPos.x, PointerPos.y);
    return ScriptedHost::WaitEvent(event, timeout_us);
  }
};

// The game ended where its script ends it, not before: at the final Escape
// with every scripted event taken, or at the first close.
void ExpectEnding(const ScriptedHost& host, int code, const Ending& ending) {
  EXPECT_EQ(host.now_us, ending.time_ms * 1000)
      << "the game ended at " << host.now_us / 1000 << " ms";
  if (ending.kind == HostEventKind::CloseRequested) {
    EXPECT_EQ(code, 255);
    EXPECT_EQ(host.console.substr(host.console.size() - 4), "^C\r\n");
  } else {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(host.ScriptLeft(), 0u);
  }
}

void ExpectBoardIsAPermutation() {
  std::set<std::pair<int, int>> cells;
  cells.insert({Board.Hole.x, Board.Hole.y});
  for (int n = 1; n <= TileCount; ++n) cells.insert({Board.TilePos[n].x, Board.TilePos[n].y});
  ASSERT_EQ(cells.size(), 89u);
  for (auto [x, y] : cells) {
    bool in_grid =
        x >= 10 && x <= 290 && y >= 10 && y <= 410 && (x - 10) % 40 == 0 && (y - 10) % 40 == 0;
    bool extra = x == ExtraCell.x && y == ExtraCell.y;
    EXPECT_TRUE(in_grid || extra) << x << "," << y;
  }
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
    RuleWatchingHost host;
    host.idle_limit_us = 20'000'000;
    Ending ending = AddRandomInput(host, seed, 3000, false);
    int code = RunScenario(host);
    ExpectEnding(host, code, ending);
    host.follower.Finish();
    EXPECT_EQ(host.follower.Fault(), "");
    EXPECT_EQ(host.follower.Moves(), MoveCount);
    ExpectBoardIsAPermutation();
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
    RuleWatchingHost host;
    host.idle_limit_us = 20'000'000;
    Ending ending = AddRandomInput(host, seed, 3000, true);
    int code = RunScenario(host);
    ExpectEnding(host, code, ending);
    // No Finish: a close may come between the moves of one press.
    EXPECT_EQ(host.follower.Fault(), "");
    ExpectBoardIsAPermutation();
    EXPECT_EQ(MoveCount, ClicksHeard(host));
  }
}
