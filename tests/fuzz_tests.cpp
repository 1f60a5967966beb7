// Long random streams of window input through the whole program: whatever
// arrives, every move is the one the move rule gives for the point the main
// loop read, the board stays a permutation of its cells, every accepted move
// is counted and clicked once, the cursor's hides and shows stay paired, the
// window shows what was drawn, and the game ends where its script ends it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/moves.h"
#include "platform/host.h"
#include "support/game_invariants.h"
#include "support/input_streams.h"
#include "support/scripted_host.h"

using platform::HostEventKind;
using testing_host::RuleWatchingHost;
using testing_host::RunScenario;
using testing_host::ScriptedHost;

namespace {

// How the script ends the game, and when.
struct Ending {
  HostEventKind kind;  // Key: the final Escape; CloseRequested: the first close
  uint64_t time_ms;
};

Ending AddRandomInput(ScriptedHost& host, uint32_t seed, int count, bool with_close) {
  testing_host::RandomPlayer player(seed, with_close);
  player.AddEvents(host, count);
  uint64_t escape = testing_host::AddEnding(host, player.time_ms());
  if (player.closed()) return Ending{HostEventKind::CloseRequested, player.first_close_ms()};
  return Ending{HostEventKind::Key, escape};
}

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
    EXPECT_GT(MoveCount, 0) << "the stream moved no tile: it tests nothing";
    EXPECT_EQ(testing_host::WholeGameFault(host, code, testing_host::ClicksHeard(host)), "");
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
    EXPECT_EQ(testing_host::WholeGameFault(host, code, testing_host::ClicksHeard(host)), "");
  }
}

TEST(Fuzz, TheChecksSeeABrokenGame) {
  ScriptedHost host;
  host.Escape(100);
  ASSERT_EQ(RunScenario(host), 0);
  ASSERT_EQ(testing_host::BoardFault(), "");
  const BoardRecord laid_out = Board;

  Board.TilePos[5] = Board.TilePos[6];
  EXPECT_NE(testing_host::BoardFault(), "") << "two tiles on one cell";
  Board = laid_out;
  Board.TilePos[88] = ScreenPoint{330, 370};
  EXPECT_NE(testing_host::BoardFault(), "") << "a tile above the extra cell";
  Board = laid_out;
  Board.Hole = ScreenPoint{11, 10};
  EXPECT_NE(testing_host::BoardFault(), "") << "the hole between cells";
  Board = laid_out;

  struct Count {
    int16_t counter;
    long clicks;
    bool whole;
  };
  const Count counts[] = {
      {0, 0, true}, {3, 2, false}, {2, 3, false}, {-32768, 32768, true}, {0, 65536, true},
  };
  for (const Count& c : counts) {
    MoveCount = c.counter;
    EXPECT_EQ(testing_host::MoveCountFault(c.clicks).empty(), c.whole)
        << c.counter << " after " << c.clicks << " clicks";
  }

  EXPECT_EQ(testing_host::EndOfGameFault(host), "");
  host.presented[1000] ^= 1;
  EXPECT_NE(testing_host::EndOfGameFault(host), "") << "a frame lost";
}

TEST(Fuzz, DecodedBytesPlayAsTheyRead) {
  // Two clicks 100 ms apart on tile 88, which moves into the hole at its left
  // and back; then a click on a tile that cannot move. Each click: the op
  // (click, 100 ms after the event before), then "anywhere" and x, y.
  const uint8_t clicks[] = {
      0xD3, 3, 79, 1, 159, 1,  // (335, 415): tile 88, in the extra cell
      0xD3, 3, 39, 1, 159, 1,  // (295, 415): tile 88 again, now in the hole's old cell
      0xD3, 3, 20, 0, 20,  0,  // (20, 20): tile 1's cell, far from the hole
      0xD3, 3, 20,             // a click cut short: the stream ends before it
  };
  ScriptedHost host;
  uint64_t t = 50;
  testing_host::AddDecodedEvents(host, clicks, sizeof clicks, t);
  EXPECT_EQ(t, 350u) << "the time of the last whole event";
  testing_host::AddEnding(host, t);
  ASSERT_EQ(RunScenario(host), 0);
  EXPECT_EQ(MoveCount, 2);
  EXPECT_EQ(testing_host::BoardFault(), "");
  EXPECT_EQ(testing_host::WholeGameFault(host, 0, testing_host::ClicksHeard(host)), "");
}
