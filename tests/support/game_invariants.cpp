#include "support/game_invariants.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "board/board.h"
#include "board/moves.h"
#include "platform/graph.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "shell/main_loop.h"
#include "support/screen_points.h"

namespace testing_host {

namespace {

constexpr uint16_t kClickHz = 3000;

std::string Cell(int x, int y) {
  return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// The grid's top-left cell; the grid has one column fewer than the
// arrangement, whose last column holds only the extra cell.
constexpr int kGridLeft = 10, kGridTop = 10;
constexpr int kGridColumns = BoardColumns - 1;

bool IsBoardCell(int x, int y) {
  int column = (x - kGridLeft) / CellSize, row = (y - kGridTop) / CellSize;
  bool in_grid = x >= kGridLeft && y >= kGridTop && (x - kGridLeft) % CellSize == 0 &&
                 (y - kGridTop) % CellSize == 0 && column < kGridColumns && row < BoardRows;
  return in_grid || (x == screen_points::kExtraCell.x && y == screen_points::kExtraCell.y);
}

}  // namespace

std::string BoardFault() {
  // Sorted, the 89 cells show any cell taken twice side by side.
  std::array<std::pair<int, int>, TileCount + 1> cells;
  cells[0] = {Board.Hole.x, Board.Hole.y};
  for (int n = 1; n <= TileCount; ++n) cells[n] = {Board.TilePos[n].x, Board.TilePos[n].y};
  for (auto [x, y] : cells) {
    if (!IsBoardCell(x, y)) return "something stands off the board at " + Cell(x, y);
  }
  std::sort(cells.begin(), cells.end());
  auto twice = std::adjacent_find(cells.begin(), cells.end());
  if (twice != cells.end())
    return "two of the hole and the tiles share " + Cell(twice->first, twice->second);
  return "";
}

std::string MoveCountFault(long clicks_heard) {
  // The counter wraps as a signed 16-bit number does.
  auto counted = static_cast<int16_t>(clicks_heard);
  if (MoveCount == counted) return "";
  return "the counter shows " + std::to_string(MoveCount) + " after " +
         std::to_string(clicks_heard) + " clicks";
}

long ClicksHeard(const ScriptedHost& host) {
  return std::count_if(host.tones.begin(), host.tones.end(),
                       [](const ToneEvent& tone) { return tone.hz == kClickHz; });
}

std::string EndOfGameFault(const ScriptedHost& host) {
  if (!platform::MouseCursor().visible) return "the cursor stayed hidden: a hide without its show";
  const uint8_t* framebuffer = platform::Framebuffer();
  if (host.presented.size() != size_t{platform::kScreenWidth} * platform::kScreenHeight ||
      !std::equal(host.presented.begin(), host.presented.end(), framebuffer)) {
    return "the window does not show the framebuffer";
  }
  return "";
}

std::string WholeGameFault(const ScriptedHost& host, int exit_code, long clicks_heard) {
  // The board is laid out before the window can deliver anything.
  bool played = host.window_opens > 0;
  if (!played) return "";
  std::string fault = BoardFault();
  if (fault.empty() && host.audio_available) fault = MoveCountFault(clicks_heard);
  if (fault.empty() && exit_code == 0) fault = EndOfGameFault(host);
  return fault;
}

bool RuleWatchingHost::WaitEvent(platform::HostEvent& event, uint32_t timeout_us) {
  // The Board is all zero until it has been laid out.
  if (Board.Hole.x != 0) follower.Watch(Board, PointerPos.x, PointerPos.y);
  return ScriptedHost::WaitEvent(event, timeout_us);
}

}  // namespace testing_host
