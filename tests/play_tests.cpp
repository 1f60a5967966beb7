// Playing: presses on the board through the whole program on the scripted
// host, the moves they make, the counter and its click, keys, and idling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/moves.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "support/board_helpers.h"
#include "support/game_texts.h"
#include "support/move_model.h"
#include "support/screen_points.h"
#include "support/scripted_host.h"

using board_helpers::ExpectBoardIsWhole;
using board_helpers::OnBoard;
using board_helpers::StartCellOf;
using platform::kScreenHeight;
using platform::kScreenWidth;
using testing_host::RunScenario;
using testing_host::ScriptedHost;

// Found by argument-dependent lookup, so at global scope like ScreenPoint.
static bool operator==(ScreenPoint a, ScreenPoint b) {
  return a.x == b.x && a.y == b.y;
}

static std::ostream& operator<<(std::ostream& out, ScreenPoint p) {
  return out << "(" << p.x << ", " << p.y << ")";
}

namespace {

using Frame = std::vector<uint8_t>;
using game_texts::kCardLine;
using game_texts::kExitLines;

Frame CurrentFrame() {
  const uint8_t* pixels = platform::Framebuffer();
  return Frame(pixels, pixels + kScreenWidth * kScreenHeight);
}

uint8_t At(const Frame& frame, int x, int y) {
  return frame[y * kScreenWidth + x];
}

bool SamePixels(const Frame& a, int ax, int ay, const Frame& b, int bx, int by, int width,
                int height) {
  for (int dy = 0; dy < height; ++dy) {
    if (std::memcmp(&a[(ay + dy) * kScreenWidth + ax], &b[(by + dy) * kScreenWidth + bx],
                    static_cast<size_t>(width)) != 0) {
      return false;
    }
  }
  return true;
}

bool AllOneColour(const Frame& frame, int x, int y, int width, int height, uint8_t colour) {
  for (int dy = 0; dy < height; ++dy) {
    for (int dx = 0; dx < width; ++dx) {
      if (At(frame, x + dx, y + dy) != colour) return false;
    }
  }
  return true;
}

// The counter's field, both corners included.
constexpr int kFieldX = 498, kFieldY = 37, kFieldWidth = 103, kFieldHeight = 12;

bool InField(int x, int y) {
  return x >= kFieldX && x < kFieldX + kFieldWidth && y >= kFieldY && y < kFieldY + kFieldHeight;
}

// The screen after start-up with no input: every face at its start cell.
// The first call runs a scenario of its own: make it before a test's own.
const Frame& StartScreen() {
  static const Frame frame = [] {
    ScriptedHost host;
    host.Escape(100);
    RunScenario(host);
    return CurrentFrame();
  }();
  return frame;
}

// The counter's field as it must look with text: white default-font text at
// (500, 40) on black, drawn straight with the graphics library.
Frame ReferenceCounter(const char* text) {
  ScriptedHost host;
  testing_host::PowerOnWithGraphics(host);
  SetFillStyle(SolidFill, 0);
  Bar(kFieldX, kFieldY, kFieldX + kFieldWidth - 1, kFieldY + kFieldHeight - 1);
  SetTextStyle(0, 0, 1);
  SetColor(15);
  OutTextXY(500, 40, text);
  return CurrentFrame();
}

bool SameField(const Frame& a, const Frame& b) {
  return SamePixels(a, kFieldX, kFieldY, b, kFieldX, kFieldY, kFieldWidth, kFieldHeight);
}

// The frame shows the Board: each tile's face where its TilePos says, the
// hole black, and everything but the board and the counter as at start-up.
void ExpectFrameShowsBoard(const Frame& frame) {
  const Frame& start = StartScreen();
  for (int n = 1; n <= TileCount; ++n) {
    ScreenPoint from = StartCellOf(n);
    ScreenPoint now = Board.TilePos[n];
    EXPECT_TRUE(SamePixels(frame, now.x, now.y, start, from.x, from.y, 40, 40))
        << "tile " << n << " at " << now;
  }
  EXPECT_TRUE(AllOneColour(frame, Board.Hole.x, Board.Hole.y, 40, 40, 0)) << "hole " << Board.Hole;
  int others_changed = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!OnBoard(x, y) && !InField(x, y) && At(frame, x, y) != At(start, x, y)) ++others_changed;
    }
  }
  EXPECT_EQ(others_changed, 0);
}

// One click of 3000 Hz for 10 ms per move, nothing else on the speaker.
void ExpectClicks(const ScriptedHost& host, int moves) {
  ASSERT_EQ(host.tones.size(), static_cast<size_t>(2 * moves));
  for (int i = 0; i < moves; ++i) {
    EXPECT_EQ(host.tones[2 * i].hz, 3000);
    EXPECT_EQ(host.tones[2 * i + 1].hz, 0);
    EXPECT_EQ(host.tones[2 * i + 1].time_us - host.tones[2 * i].time_us, 10'000u);
  }
}

// Input of a scenario, at a time in milliseconds.
struct Input {
  enum Kind { Click, Press, Move, Release } kind;
  uint64_t t;
  int16_t x, y;
};

void AddInput(ScriptedHost& host, const std::vector<Input>& inputs) {
  for (const Input& in : inputs) {
    switch (in.kind) {
      case Input::Click:
        host.Click(in.t, in.x, in.y);
        break;
      case Input::Press:
        host.Press(in.t, in.x, in.y);
        break;
      case Input::Move:
        host.MoveTo(in.t, in.x, in.y);
        break;
      case Input::Release:
        host.Release(in.t, in.x, in.y);
        break;
    }
  }
}

struct TileAt {
  int n;
  ScreenPoint cell;
};

struct MoveCase {
  const char* name;
  std::vector<Input> inputs;
  int moves;
  std::vector<TileAt> tiles;  // where these tiles stand at the end
  ScreenPoint hole;
};

void PrintTo(const MoveCase& c, std::ostream* out) {
  *out << c.name;
}

const MoveCase kMoveCases[] = {
    {"Tile88FirstMove", {{Input::Click, 100, 350, 430}}, 1, {{88, {290, 410}}}, {330, 410}},
    {"Tile46FirstMove", {{Input::Click, 100, 270, 430}}, 1, {{46, {290, 410}}}, {250, 410}},
    {"Tile41FirstMove", {{Input::Click, 100, 310, 390}}, 1, {{41, {290, 410}}}, {290, 370}},
    {"NotNextToTheHole", {{Input::Click, 100, 30, 30}}, 0, {{2, {10, 10}}}, {290, 410}},
    {"InsideTheHole", {{Input::Click, 100, 310, 430}}, 0, {{88, {330, 410}}}, {290, 410}},
    // The hole's first column is tile 46's last: only the tile is tried.
    {"LineBetweenTileAndHole", {{Input::Click, 100, 290, 430}}, 1, {{46, {290, 410}}}, {250, 410}},
    {"PressMoveAwayRelease",
     {{Input::Press, 100, 350, 430}, {Input::Move, 200, 100, 100}, {Input::Release, 300, 100, 100}},
     1,
     {{88, {290, 410}}},
     {330, 410}},
    {"ReleaseOutsideTheWindow",
     {{Input::Press, 100, 350, 430}, {Input::Release, 300, 700, -5}},
     1,
     {{88, {290, 410}}},
     {330, 410}},
    {"PressBesideTheBoardThenOntoATile",
     {{Input::Press, 100, 390, 300}, {Input::Move, 200, 350, 430}, {Input::Release, 300, 350, 430}},
     1,
     {{88, {290, 410}}},
     {330, 410}},
    // After 46 has moved, the hole lies left of 46 and 46 left of 88: a press
    // on 88's first column moves 46 and then 88.
    {"OnePressMovesTwoSideBySide",
     {{Input::Click, 100, 270, 430}, {Input::Click, 300, 330, 430}},
     3,
     {{46, {250, 410}}, {88, {290, 410}}},
     {330, 410}},
    // The mirror: the hole lies left of 74 and 74 left of 46, but 46 is
    // tried first, while the hole is not yet next to it.
    {"OnePressMovesOneSideBySide",
     {{Input::Click, 100, 270, 430}, {Input::Click, 300, 230, 430}, {Input::Click, 500, 290, 430}},
     3,
     {{46, {290, 410}}, {74, {210, 410}}},
     {250, 410}},
    // Below the hole 28 over 52 after 41 has moved: a press on 28's first row.
    {"OnePressMovesTwoStacked",
     {{Input::Click, 100, 310, 390}, {Input::Click, 300, 300, 330}},
     3,
     {{41, {290, 410}}, {28, {290, 370}}, {52, {290, 330}}},
     {290, 290}},
    // 28 over 41 over the hole at the start: 28 is tried first and stays.
    {"OnePressMovesOneStacked",
     {{Input::Click, 100, 300, 370}},
     1,
     {{28, {290, 330}}, {41, {290, 410}}},
     {290, 370}},
    // The hole's top-left corner lies in the areas of 41, 46 and 82: 41 moves
    // down, then 46 is no longer next to the hole, then 82 moves right.
    {"CornerOfTheHole",
     {{Input::Click, 100, 290, 410}},
     2,
     {{41, {290, 410}}, {46, {250, 410}}, {82, {290, 370}}},
     {250, 370}},
    // The extra cell's top-left corner lies in the areas of 41 and 88.
    {"CornerOfTheExtraCell",
     {{Input::Click, 100, 330, 410}},
     1,
     {{41, {290, 410}}, {88, {330, 410}}},
     {290, 370}},
    {"OutAndBack",
     {{Input::Click, 100, 350, 430}, {Input::Click, 300, 310, 430}},
     2,
     {{88, {330, 410}}},
     {290, 410}},
};

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, BoardScreenCounterAndClicks) {
  const MoveCase& c = GetParam();
  StartScreen();
  Frame counter = ReferenceCounter(std::to_string(c.moves).c_str());

  ScriptedHost host;
  AddInput(host, c.inputs);
  host.Escape(c.inputs.back().t + 500);
  ASSERT_EQ(RunScenario(host), 0);
  EXPECT_EQ(host.console, std::string(kCardLine) + kExitLines);

  EXPECT_EQ(MoveCount, c.moves);
  for (const TileAt& tile : c.tiles) EXPECT_EQ(Board.TilePos[tile.n], tile.cell) << tile.n;
  EXPECT_EQ(Board.Hole, c.hole);
  ExpectBoardIsWhole();
  // Only the tiles of the case have left their start cells.
  for (int n = 1; n <= TileCount; ++n) {
    bool named = false;
    for (const TileAt& tile : c.tiles) named = named || tile.n == n;
    if (!named) {
      EXPECT_EQ(Board.TilePos[n], StartCellOf(n)) << n;
    }
  }

  Frame frame = CurrentFrame();
  ExpectFrameShowsBoard(frame);
  EXPECT_EQ(host.presented, frame);
  if (c.moves > 0) {
    EXPECT_TRUE(SameField(frame, counter));
  } else {
    EXPECT_TRUE(SameField(frame, StartScreen()));
  }
  ExpectClicks(host, c.moves);
}

INSTANTIATE_TEST_SUITE_P(Presses, Moves, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Play, FirstMoveOfTile88) {
  const Frame& start = StartScreen();
  Frame counter = ReferenceCounter("1");
  ScriptedHost host;
  host.Click(1000, 350, 430);
  host.Escape(1500);
  ASSERT_EQ(RunScenario(host), 0);

  EXPECT_EQ(Board.TilePos[88], (ScreenPoint{290, 410}));
  EXPECT_EQ(Board.Hole, screen_points::kExtraCell);
  EXPECT_EQ(MoveCount, 1);
  // What the program drew and what the host was shown.
  for (const Frame& frame : {CurrentFrame(), host.presented}) {
    EXPECT_TRUE(AllOneColour(frame, 330, 410, 40, 40, 0));
    EXPECT_TRUE(SamePixels(frame, 290, 410, start, 330, 410, 40, 40));
    EXPECT_TRUE(SameField(frame, counter));
  }
  // The click starts with the release, not a poll's wait later.
  ASSERT_EQ(host.tones.size(), 2u);
  EXPECT_EQ(host.tones[0].hz, 3000);
  EXPECT_GE(host.tones[0].time_us, 1'000'000u);
  EXPECT_LE(host.tones[0].time_us, 1'020'000u);
  EXPECT_EQ(host.tones[1].hz, 0);
  EXPECT_EQ(host.tones[1].time_us, host.tones[0].time_us + 10'000);
}

// A busy machine ends the program's waits late, its Delay too: a click still
// stops 10 ms after it started, and a Delay straight after one that ended
// late makes up for it (tested with the machine's waits).
TEST(Play, ClicksKeepTheirLengthWhenWaitsEndLate) {
  for (uint64_t late_us : {1'000u, 4'000u, 30'000u}) {
    SCOPED_TRACE("waits end " + std::to_string(late_us) + " us late");
    ScriptedHost host;
    host.late_wake_us = late_us;
    host.Click(1000, 350, 430);
    host.Click(1500, 310, 430);  // tile 88 back again
    host.Escape(2000);
    ASSERT_EQ(RunScenario(host), 0);
    ExpectClicks(host, 2);
  }
}

// Watches the Board at every wait of the program: each change between two
// waits must be one accepted move, one tile exchanged with the hole.
class BoardWatchingHost : public ScriptedHost {
 public:
  int moves_seen = 0;
  int bad_changes = 0;
  std::vector<int> moved_tiles;          // each move's tile, in order
  std::vector<uint64_t> move_times_us;   // when each move was first seen
  std::vector<uint64_t> drawn_times_us;  // presents that carried drawing

  bool WaitEvent(platform::HostEvent& event, uint32_t timeout_us) override {
    Watch();
    return ScriptedHost::WaitEvent(event, timeout_us);
  }

  void Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
               platform::CursorState cursor) override {
    if (!dirty.Empty()) drawn_times_us.push_back(now_us);
    ScriptedHost::Present(framebuffer, dirty, cursor);
  }

 private:
  void Watch() {
    // The Board is all zero until it has been laid out.
    if (!laid_out_) {
      laid_out_ = Board.Hole.x != 0;
      last_ = Board;
      return;
    }
    int changed = 0;
    int moved = 0;
    for (int n = 1; n <= TileCount; ++n) {
      if (!(Board.TilePos[n] == last_.TilePos[n])) {
        ++changed;
        moved = n;
      }
    }
    if (changed == 1) {
      ScreenPoint from = last_.TilePos[moved];
      int dx = from.x - last_.Hole.x;
      int dy = from.y - last_.Hole.y;
      bool neighbour = (dx == 0) != (dy == 0) && (dx * dx + dy * dy == 40 * 40);
      if (Board.TilePos[moved] == last_.Hole && Board.Hole == from && neighbour) {
        ++moves_seen;
        moved_tiles.push_back(moved);
        move_times_us.push_back(now_us);
      } else {
        ++bad_changes;
      }
    } else if (changed > 1 || !(Board.Hole == last_.Hole)) {
      ++bad_changes;
    }
    last_ = Board;
  }

  bool laid_out_ = false;
  BoardRecord last_ = {};
};

TEST(Play, HeldButtonChangesNothingUntilTheRelease) {
  BoardWatchingHost host;
  host.Press(100, 350, 430);
  host.Release(2100, 200, 200);
  host.Escape(2600);
  ASSERT_EQ(RunScenario(host), 0);

  ASSERT_EQ(host.moves_seen, 1);
  EXPECT_GE(host.move_times_us[0], 2'100'000u);
  for (uint64_t t : host.drawn_times_us) {
    EXPECT_FALSE(t > 100'000 && t < 2'100'000) << "drawn at " << t;
  }
  ASSERT_EQ(host.tones.size(), 2u);
  EXPECT_GE(host.tones[0].time_us, 2'100'000u);
  EXPECT_LE(host.tones[0].time_us, 2'120'000u);
}

// Pointer motions and a click that reach the machine at once, a frame after
// the last present: the cursor's new place and the move go out in one frame,
// not the cursor first and the move a frame interval after it.
TEST(Play, MoveAfterMotionsGoesOutInTheFirstFrame) {
  BoardWatchingHost host;
  host.MoveTo(1000, 100, 100);
  host.MoveTo(1020, 340, 420);
  host.MoveTo(1020, 350, 430);
  host.Click(1020, 350, 430);
  host.Escape(1500);
  ASSERT_EQ(RunScenario(host), 0);
  ASSERT_EQ(host.moves_seen, 1);
  uint64_t first_drawn = 0;
  for (uint64_t t : host.drawn_times_us) {
    if (t >= 1'020'000) {
      first_drawn = t;
      break;
    }
  }
  EXPECT_GE(first_drawn, 1'020'000u);
  EXPECT_LT(first_drawn, 1'020'000u + host.frame_interval_us);
}

// Records when each present showed the cursor where.
class CursorWatchingHost : public ScriptedHost {
 public:
  struct Shown {
    uint64_t time_us;
    platform::CursorState cursor;
  };
  std::vector<Shown> shown;

  void Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
               platform::CursorState cursor) override {
    shown.push_back({now_us, cursor});
    ScriptedHost::Present(framebuffer, dirty, cursor);
  }

  // When the cursor was first shown at p at or after from_us; 0 when never.
  uint64_t FirstShownAt(ScreenPoint p, uint64_t from_us) const {
    for (const Shown& s : shown) {
      if (s.time_us >= from_us && s.cursor.visible && s.cursor.x == p.x && s.cursor.y == p.y) {
        return s.time_us;
      }
    }
    return 0;
  }
};

// After a button change the machine holds frames that only move the cursor
// for the few polls in which the program draws its answer; a click that
// draws nothing must still show the cursor's new place in the next frame,
// not after a wait with the frame held.
TEST(Play, AClickThatDrawsNothingShowsTheCursorAtOnce) {
  const ScreenPoint kNothingThere[] = {
      screen_points::kAway,  // no tile, no button
      {20, 20},              // tile 1, far from the hole
      {600, 200},            // the side panel beside its buttons
  };
  for (ScreenPoint p : kNothingThere) {
    SCOPED_TRACE(testing::Message() << "click at " << p.x << "," << p.y);
    CursorWatchingHost host;
    host.Click(1000, p.x, p.y);
    host.Escape(3000);
    ASSERT_EQ(RunScenario(host), 0);
    EXPECT_EQ(MoveCount, 0);
    uint64_t shown_us = host.FirstShownAt(p, 1'000'000);
    EXPECT_GE(shown_us, 1'000'000u);
    EXPECT_LT(shown_us, 1'000'000u + host.frame_interval_us);
  }
}

TEST(Play, EscapeEndsTheGameAfterTheRestOfItsPass) {
  ScriptedHost host;
  // The key and a press on tile 88 reach the same pass: the pass still
  // hands the press to the tile, whose move waits for the release.
  host.Escape(100);
  host.Press(100, 350, 430);
  host.Release(600, 350, 430);
  EXPECT_EQ(RunScenario(host), 0);
  EXPECT_EQ(host.console, std::string(kCardLine) + kExitLines);
  EXPECT_EQ(host.shutdown_code, 0);
  EXPECT_EQ(MoveCount, 1);
  EXPECT_EQ(Board.TilePos[88], (ScreenPoint{290, 410}));
  ASSERT_EQ(host.tones.size(), 2u);
  EXPECT_GE(host.tones[0].time_us, 600'000u);
}

// The idle loop waits in whichever of its polls comes next; the key that
// wakes one of them is read in the same pass or the next, at that instant.
TEST(Play, EscapeQuitsAtOnceWhicheverPollTakesIt) {
  for (uint64_t t : {5000, 5300, 5600, 6000, 6400, 6700}) {
    SCOPED_TRACE(t);
    ScriptedHost host;
    host.Escape(t);
    ASSERT_EQ(RunScenario(host), 0);
    EXPECT_EQ(host.now_us, t * 1000);
  }
}

// Keys held back by the About box or a held button, extended ones among
// them, are read one a pass as soon as the loop comes back, with no wait
// between the passes: the Escape behind them ends the game at that instant.
TEST(Play, KeysHeldBackAreReadWithoutAWait) {
  struct Case {
    const char* name;
    std::vector<Input> before, after;  // around the keys, typed at 500 ms
    uint64_t end_ms;
  };
  const Case cases[] = {
      {"AboutBoxOpen",
       {{Input::Click, 100, 495, 370}},
       {{Input::Click, 800, 280, 290}, {Input::Move, 1000, 20, 470}},
       1000},
      // The release moves tile 88; its click ends 10 ms later.
      {"HeldOnATile", {{Input::Press, 100, 350, 430}}, {{Input::Release, 1000, 350, 430}}, 1010},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    AddInput(host, c.before);
    host.Key(500, 0, 75);
    host.Key(500, 'a');
    host.Key(500, 0, 59);
    host.Escape(500);
    AddInput(host, c.after);
    ASSERT_EQ(RunScenario(host), 0);
    EXPECT_EQ(host.now_us, c.end_ms * 1000);
  }
}

// Frames are paced to the display: a move drawn within a frame of the last
// one shown waits for the next. When that move ends the game, graphics still
// close on it, as the PC's screen did.
TEST(Play, GraphicsCloseOnTheScreenLastDrawn) {
  ScriptedHost host;
  ASSERT_GT(host.frame_interval_us, 10'000u) << "longer than the click";
  host.Escape(100);
  host.Press(100, 350, 430);
  host.MoveTo(595, 352, 432);  // shown at once, 5 ms before the move is drawn
  host.Release(600, 352, 432);
  EXPECT_EQ(RunScenario(host), 0);
  EXPECT_EQ(MoveCount, 1);
  EXPECT_FALSE(host.window_open);
  EXPECT_TRUE(std::equal(host.presented.begin(), host.presented.end(), platform::Framebuffer()));
}

TEST(Play, OtherKeysAreDroppedOnePerPass) {
  ScriptedHost host;
  // Four keys typed while tile 88's first press is held; then presses that
  // follow one another with no gap. One key a pass: the presses of passes
  // two and three still move 88, Escape is read in pass five, and the late
  // press never comes to be tried.
  host.Press(100, 350, 430);
  host.Key(150, 'a');
  host.Key(150, 0, 75);  // an extended key: 0, then its scan code
  host.Escape(150);
  host.Release(300, 350, 430);
  host.Press(300, 310, 430);
  host.Release(500, 310, 430);
  host.Press(500, 350, 430);
  host.Release(700, 350, 430);
  host.Click(3000, 310, 430);
  host.Escape(3500);
  EXPECT_EQ(RunScenario(host), 0);
  EXPECT_EQ(host.console, std::string(kCardLine) + kExitLines);
  EXPECT_EQ(MoveCount, 3);
  EXPECT_EQ(Board.TilePos[88], (ScreenPoint{290, 410}));
  EXPECT_LT(host.now_us, 3'000'000u);
}

// Every key but Escape does nothing, in every loop that can hold a key back:
// typed in the main loop, while the About box is open or while the left
// button is held on a tile, fifteen at a time as the keyboard buffer holds
// them, with an Escape behind them. Then tile 88 is pressed over and over,
// each press released as the next comes: a pass that reads a key also moves
// 88 once. So the game must move 88 once more for every key read before the
// Escape, one read a pass (two for an extended key), and end at that pass;
// and all it shows, sounds and writes must equal a game without any keys
// whose 88 moves as many times.
enum class KeySituation { MainLoop, AboutBoxOpen, HeldOnATile };

void PrintTo(KeySituation s, std::ostream* out) {
  *out << (s == KeySituation::MainLoop       ? "MainLoop"
           : s == KeySituation::AboutBoxOpen ? "AboutBoxOpen"
                                             : "HeldOnATile");
}

struct Keystroke {
  uint8_t char_code, scan_code;
};

// Every character code but Escape's, and every extended key: 0 and a scan
// code. (0, 27) is left out: its second half is the byte 27, which the main
// loop takes for Escape as the original did, and no host gives it.
std::vector<Keystroke> EveryOtherKey() {
  std::vector<Keystroke> keys;
  for (int c = 1; c <= 255; ++c) {
    if (c != 27) keys.push_back(Keystroke{static_cast<uint8_t>(c), 0});
  }
  for (int scan = 0; scan <= 255; ++scan) {
    if (scan != 27) keys.push_back(Keystroke{0, static_cast<uint8_t>(scan)});
  }
  return keys;
}

int ReadsOf(const std::vector<Keystroke>& keys) {
  int reads = 0;
  for (const Keystroke& k : keys) reads += k.char_code == 0 ? 2 : 1;
  return reads;
}

struct KeyOutcome {
  int code;
  int16_t moves;
  BoardRecord board;
  Frame frame;
  std::vector<uint8_t> presented;
  std::vector<std::pair<uint16_t, uint64_t>> tones;
  size_t clips;
  std::string console;
  uint64_t end_us;
  size_t script_left;
};

constexpr uint64_t kChainStartMs = 1000;
constexpr uint64_t kChainStepMs = 100;

// The game of one situation: keys (with an Escape behind them when
// escape_with_keys), then a chain of presses on tile 88; without
// escape_with_keys, an Escape after the chain.
KeyOutcome PlayKeys(KeySituation situation, const std::vector<Keystroke>& keys,
                    bool escape_with_keys, int chain) {
  ScriptedHost host;
  uint64_t keys_ms = kChainStartMs;
  if (situation == KeySituation::AboutBoxOpen) {
    host.Click(100, 495, 370);  // the about button
    keys_ms = 500;
    host.Click(800, 280, 290);  // OK; the pointer leaves it with the chain's first press
  }
  if (situation == KeySituation::HeldOnATile) keys_ms = kChainStartMs + 50;
  auto type = [&] {
    for (const Keystroke& k : keys) host.Key(keys_ms, k.char_code, k.scan_code);
    if (escape_with_keys) host.Escape(keys_ms);
  };
  if (situation == KeySituation::MainLoop) type();
  // Tile 88 goes back and forth between the extra cell and the hole's cell.
  auto point_of_press = [](int k) { return k % 2 == 0 ? 350 : 310; };
  for (int k = 0; k < chain; ++k) {
    uint64_t at = kChainStartMs + kChainStepMs * static_cast<uint64_t>(k);
    if (k > 0) host.Release(at, static_cast<int16_t>(point_of_press(k - 1)), 430);
    // The press brings its own place, with no move before it: a press
    // behind a move would wait for the move to settle, passes later.
    host.Press(at, static_cast<int16_t>(point_of_press(k)), 430);
  }
  uint64_t chain_end = kChainStartMs + kChainStepMs * static_cast<uint64_t>(chain);
  host.Release(chain_end, static_cast<int16_t>(point_of_press(chain - 1)), 430);
  if (situation != KeySituation::MainLoop) type();
  if (!escape_with_keys) host.Escape(chain_end + 500);

  KeyOutcome out;
  out.code = RunScenario(host);
  out.moves = MoveCount;
  out.board = Board;
  out.frame = CurrentFrame();
  out.presented = host.presented;
  for (const auto& tone : host.tones) out.tones.emplace_back(tone.hz, tone.time_us);
  out.clips = host.samples.size();
  out.console = host.console;
  out.end_us = host.now_us;
  out.script_left = host.ScriptLeft();
  return out;
}

class OtherKeys : public ::testing::TestWithParam<KeySituation> {};

TEST_P(OtherKeys, DoNothingAndAreReadOneAPass) {
  const KeySituation situation = GetParam();
  std::vector<Keystroke> every = EveryOtherKey();
  constexpr int kChain = 40;  // longer than any batch's reads
  // How many moves the chain makes with only the Escape typed, and how many
  // of its presses go to something else (the OK button's loop takes the
  // first when it ends the About box's situation).
  const int16_t escape_only = PlayKeys(situation, {}, true, kChain).moves;
  ASSERT_GE(escape_only, 1);
  const int taken_elsewhere = kChain - PlayKeys(situation, {}, false, kChain).moves;
  std::map<int, KeyOutcome> without_keys;  // by the number of moves

  constexpr size_t kBatch = 14;  // and the Escape: the fifteen the buffer holds
  for (size_t first = 0; first < every.size(); first += kBatch) {
    std::vector<Keystroke> batch(
        every.begin() + static_cast<ptrdiff_t>(first),
        every.begin() + static_cast<ptrdiff_t>(std::min(first + kBatch, every.size())));
    SCOPED_TRACE(testing::Message()
                 << "keys from " << int{batch.front().char_code} << ","
                 << int{batch.front().scan_code} << " to " << int{batch.back().char_code} << ","
                 << int{batch.back().scan_code});
    const int moves = escape_only + ReadsOf(batch);
    ASSERT_LT(moves, kChain);
    if (!without_keys.count(moves)) {
      without_keys[moves] = PlayKeys(situation, {}, false, moves + taken_elsewhere);
      ASSERT_EQ(without_keys[moves].moves, moves);
    }
    const KeyOutcome& expected = without_keys[moves];
    if (situation == KeySituation::AboutBoxOpen) {
      ASSERT_EQ(expected.clips, 1u) << "the box opened";
    }
    KeyOutcome typed = PlayKeys(situation, batch, true, kChain);

    EXPECT_EQ(typed.code, 0);
    EXPECT_EQ(typed.moves, moves) << "one key a pass, and the game running until the Escape";
    EXPECT_TRUE(move_model::SameBoard(typed.board, expected.board));
    EXPECT_TRUE(typed.frame == expected.frame);
    EXPECT_TRUE(typed.presented == expected.presented);
    EXPECT_EQ(typed.tones, expected.tones);
    EXPECT_EQ(typed.clips, expected.clips);
    EXPECT_EQ(typed.console, expected.console);
    // Ended in the pass of the Escape, right after that pass's move.
    EXPECT_EQ(typed.end_us, expected.tones.back().second);
    EXPECT_GT(typed.script_left, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Situations, OtherKeys,
                         ::testing::Values(KeySituation::MainLoop, KeySituation::AboutBoxOpen,
                                           KeySituation::HeldOnATile),
                         [](const ::testing::TestParamInfo<KeySituation>& info) {
                           return testing::PrintToString(info.param);
                         });

struct CounterCase {
  int16_t before;
  int16_t after;
  const char* text;
};

void PrintTo(const CounterCase& c, std::ostream* out) {
  *out << c.before << " to " << c.text;
}

class Counter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(Counter, CountsDrawsAndClicks) {
  const CounterCase& c = GetParam();
  Frame reference = ReferenceCounter(c.text);
  ScriptedHost host;
  testing_host::PowerOnWithGraphics(host);
  // Something in the field, to see it cleared.
  SetFillStyle(SolidFill, 4);
  Bar(kFieldX, kFieldY, kFieldX + kFieldWidth - 1, kFieldY + kFieldHeight - 1);
  MoveCount = c.before;
  uint64_t start_us = host.now_us;

  CountMove();

  EXPECT_EQ(MoveCount, c.after);
  EXPECT_TRUE(SameField(CurrentFrame(), reference)) << c.text;
  ASSERT_EQ(host.tones.size(), 2u);
  EXPECT_EQ(host.tones[0].hz, 3000);
  EXPECT_EQ(host.tones[0].time_us, start_us);
  EXPECT_EQ(host.tones[1].hz, 0);
  EXPECT_EQ(host.tones[1].time_us, start_us + 10'000);
}

INSTANTIATE_TEST_SUITE_P(Values, Counter,
                         ::testing::Values(CounterCase{0, 1, "1"}, CounterCase{9, 10, "10"},
                                           CounterCase{-2, -1, "-1"}, CounterCase{-1, 0, "0"},
                                           // The 32768th move, and on from there.
                                           CounterCase{32767, -32768, "-32768"},
                                           CounterCase{-32768, -32767, "-32767"}),
                         [](const ::testing::TestParamInfo<CounterCase>& info) {
                           int v = info.param.before;
                           return "From" +
                                  (v < 0 ? "Minus" + std::to_string(-v) : std::to_string(v));
                         });

// Every press of a long random game against the move rule stated on its own:
// after each press the game has made exactly the moves the rule makes, in the
// same order, so a missing direction, a wrong order or a wrong bound of the
// hit test shows at the first press it changes.
TEST(Play, LongRandomPlayFollowsTheMoveRule) {
  StartScreen();  // before the scenario, which it would overwrite
  BoardWatchingHost host;
  host.idle_limit_us = 10'000'000;
  std::mt19937 random(20240611);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  struct Pressed {
    int16_t x, y;
    std::vector<int> moves;  // what the rule moves
  };
  std::vector<Pressed> presses;
  BoardRecord model = move_model::StartBoard();
  // Presses on the board, a third of them on a cell's edge or corner, some
  // held and released elsewhere; the pointer keeps clear of the side
  // panel's buttons. Each press comes after the clicks of the one before, so
  // that the game reads it where it was made. A press held on no tile ends
  // where it began: the main loop reads the pointer again at every pass, and
  // a release elsewhere would be a second press there.
  uint64_t t = 100;
  for (int i = 0; i < 4000; ++i) {
    auto x = static_cast<int16_t>(pick(10, 369));
    auto y = static_cast<int16_t>(pick(10, 449));
    if (pick(0, 2) == 0) x = static_cast<int16_t>(10 + 40 * pick(0, 9));
    if (pick(0, 2) == 0) y = static_cast<int16_t>(10 + 40 * pick(0, 11));
    if (pick(0, 3) == 0) {
      host.Press(t, x, y);
      t += static_cast<uint64_t>(pick(1, 60));
      auto release_x = static_cast<int16_t>(pick(0, 400));
      auto release_y = static_cast<int16_t>(pick(0, 479));
      if (move_model::TriesAnyTile(model, x, y)) {
        host.Release(t, release_x, release_y);
      } else {
        host.Release(t, x, y);
      }
    } else {
      host.Click(t, x, y);
    }
    presses.push_back(Pressed{x, y, move_model::Press(model, x, y)});
    t += 10 * presses.back().moves.size() + static_cast<uint64_t>(pick(1, 40));
  }
  host.Escape(t + 500);
  ASSERT_EQ(RunScenario(host), 0);

  EXPECT_EQ(host.bad_changes, 0);
  size_t next = 0;  // where the press's moves begin in the game's list
  for (size_t i = 0; i < presses.size(); ++i) {
    const Pressed& press = presses[i];
    size_t end = std::min(next + press.moves.size(), host.moved_tiles.size());
    std::vector<int> made(host.moved_tiles.begin() + static_cast<ptrdiff_t>(next),
                          host.moved_tiles.begin() + static_cast<ptrdiff_t>(end));
    if (made != press.moves) {
      ADD_FAILURE() << "press " << i << " at (" << press.x << ", " << press.y
                    << "): the rule moves " << testing::PrintToString(press.moves)
                    << ", the game's next moves are " << testing::PrintToString(made);
      break;
    }
    next = end;
  }
  EXPECT_EQ(host.moved_tiles.size(), next) << "moves beyond the presses";
  EXPECT_TRUE(move_model::SameBoard(Board, model));
  EXPECT_GT(host.moves_seen, 100);
  EXPECT_EQ(MoveCount, host.moves_seen);
  ExpectBoardIsWhole();
  ExpectFrameShowsBoard(CurrentFrame());
  ExpectClicks(host, host.moves_seen);
  EXPECT_TRUE(platform::MouseCursor().visible);
}

struct IdleCase {
  const char* name;
  std::vector<Input> inputs;
};

void PrintTo(const IdleCase& c, std::ostream* out) {
  *out << c.name;
}

class Idle : public ::testing::TestWithParam<IdleCase> {};

TEST_P(Idle, WaitsOnTheHostInsteadOfSpinning) {
  ScriptedHost host;
  AddInput(host, GetParam().inputs);
  host.Escape(5000);
  ASSERT_EQ(RunScenario(host), 0);
  // Five virtual seconds in a few dozen waits, not in millions of polls.
  EXPECT_GE(host.waited_us, 4'800'000u);
  EXPECT_LE(host.wait_calls, 80u);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, Idle,
    ::testing::Values(IdleCase{"NoInput", {}},
                      IdleCase{"HoldingOnTheHole",
                               {{Input::Press, 100, 310, 430}, {Input::Release, 4900, 310, 430}}},
                      IdleCase{"HoldingOnATile",
                               {{Input::Press, 100, 30, 30}, {Input::Release, 4900, 30, 30}}},
                      IdleCase{"AfterAMove", {{Input::Click, 100, 350, 430}}}),
    [](const ::testing::TestParamInfo<IdleCase>& info) { return std::string(info.param.name); });

// The scripted clock moves only when the program waits: a wait that spins
// instead would hold the clock for ever. The host notices and says so.
TEST(TestHost, ASpinningWaitFailsFastAndSaysSo) {
  platform::HostEvent event;
  ScriptedHost spinning;
  spinning.Escape(5000);
  std::string said;
  try {
    for (uint64_t i = 0; i < 2 * spinning.spin_limit_polls; ++i) spinning.WaitEvent(event, 0);
  } catch (const testing_host::ProgramSpins& spin) {
    said = spin.what();
  }
  EXPECT_NE(said.find("a wait that spins"), std::string::npos) << said;
  EXPECT_EQ(spinning.now_us, 0u);
  EXPECT_EQ(spinning.ScriptLeft(), 1u);

  // Polls that wait between them, as the idle loops make them, go on for as
  // long as there is time.
  ScriptedHost waiting;
  waiting.idle_limit_us = 60'000'000;
  for (uint64_t i = 0; i < 3 * waiting.spin_limit_polls; ++i) {
    waiting.WaitEvent(event, 0);
    if (i % 3 == 2) waiting.WaitEvent(event, 1000);
  }
  EXPECT_EQ(waiting.now_us, waiting.spin_limit_polls * 1000);
}

}  // namespace
