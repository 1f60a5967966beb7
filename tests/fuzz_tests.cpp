// Long random streams of window input through the whole program: whatever
// arrives, the board stays a permutation of its cells, every accepted move is
// counted and clicked once, the cursor's hides and shows stay paired, and the
// window shows what was drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/moves.h"
#include "tests/game_invariants.h"
#include "tests/input_streams.h"
#include "tests/scripted_host.h"

using testing_host::RunScenario;
using testing_host::ScriptedHost;

namespace {

void AddRandomInput(ScriptedHost& host, uint32_t seed, int count, bool may_quit, bool with_close) {
  testing_host::RandomPlayer player(seed, may_quit, with_close);
  player.AddEvents(host, count);
  testing_host::AddEnding(host, player.time_ms());
}

}  // namespace

TEST(Fuzz, RandomWindowInputKeepsTheGameWhole) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ScriptedHost host;
    host.idle_limit_us = 20'000'000;
    AddRandomInput(host, seed, 3000, false, false);
    ASSERT_EQ(RunScenario(host), 0);
    EXPECT_EQ(testing_host::BoardFault(), "");
    EXPECT_EQ(testing_host::MoveCountFault(testing_host::ClicksHeard(host)), "");
    EXPECT_EQ(testing_host::EndOfGameFault(host), "");
    EXPECT_GT(MoveCount, 0) << "the stream moved no tile: it tests nothing";
  }
}

TEST(Fuzz, CloseRequestsEndTheGameFromAnywhere) {
  for (uint32_t seed = 100; seed <= 111; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    ScriptedHost host;
    host.idle_limit_us = 20'000'000;
    AddRandomInput(host, seed, 3000, true, true);
    int code = RunScenario(host);
    EXPECT_TRUE(code == 0 || code == 255) << code;
    if (code == 255) {
      EXPECT_EQ(host.console.substr(host.console.size() - 4), "^C\r\n");
    }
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
  Board.TilePos[88] = CellPos{330, 370};
  EXPECT_NE(testing_host::BoardFault(), "") << "a tile above the extra cell";
  Board = laid_out;
  Board.Hole = CellPos{11, 10};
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
