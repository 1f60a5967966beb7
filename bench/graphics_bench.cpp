// Drawing into the framebuffer: the whole board as at start-up, one tile, one
// stroked label, and what reading a stroked font costs when it is selected
// for the first time after a reset.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>

#include "board/board.h"
#include "board/tiles.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/video.h"
#include "support/screen_points.h"
#include "support/scripted_host.h"

namespace {

// Graphics up in the game folder, where the fonts are.
struct GraphicsUp {
  testing_host::ScriptedHost host;
  GraphicsUp() {
    if (chdir(GAME_DIR) != 0) std::abort();
    testing_host::PowerOnWithGraphics(host);
  }
  ~GraphicsUp() { platform::ResetMachine(); }
};

void BM_LayOutBoard(benchmark::State& state) {
  GraphicsUp graphics;
  for (auto _ : state) {
    LayOutBoard();
    benchmark::DoNotOptimize(platform::Framebuffer());
  }
}
BENCHMARK(BM_LayOutBoard);

void BM_DrawTile(benchmark::State& state) {
  GraphicsUp graphics;
  for (auto _ : state) {
    DrawTile(88, screen_points::kExtraCell.x, screen_points::kExtraCell.y);
    benchmark::DoNotOptimize(platform::Framebuffer());
  }
}
BENCHMARK(BM_DrawTile);

void BM_StrokedTileLabel(benchmark::State& state) {
  GraphicsUp graphics;
  SetTextStyle(1, 0, 3);
  SetColor(1);
  for (auto _ : state) {
    OutTextXY(334, 415, "88.");
    benchmark::DoNotOptimize(platform::Framebuffer());
  }
}
BENCHMARK(BM_StrokedTileLabel);

// The price of reading the font file anew at every selection.
void BM_ReadStrokedFont(benchmark::State& state) {
  GraphicsUp graphics;
  for (auto _ : state) {
    platform::ResetText();
    SetTextStyle(1, 0, 3);
  }
}
BENCHMARK(BM_ReadStrokedFont);

}  // namespace
