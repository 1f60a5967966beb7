// Playing on the scripted host: how long a move takes from the release
// reaching the program to its frame reaching the host, and what one idle
// poll of the mouse costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/moves.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "shell/side_panel.h"
#include "support/scripted_host.h"

using testing_host::ScriptedHost;

namespace {

using Clock = std::chrono::steady_clock;

// Notes, in real time, when a release is handed to the program and when the
// next frame with drawing in it is presented.
class TimingHost : public ScriptedHost {
 public:
  std::vector<double> release_to_present_us;

  bool WaitEvent(platform::HostEvent& event, uint32_t timeout_us) override {
    bool got = ScriptedHost::WaitEvent(event, timeout_us);
    if (got && event.kind == platform::HostEventKind::ButtonReleased) {
      release_at_ = Clock::now();
      release_pending_ = true;
    }
    return got;
  }

  void Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
               platform::CursorState cursor) override {
    ScriptedHost::Present(framebuffer, dirty, cursor);
    if (release_pending_ && !dirty.Empty()) {
      std::chrono::duration<double, std::micro> took = Clock::now() - release_at_;
      release_to_present_us.push_back(took.count());
      release_pending_ = false;
    }
  }

 private:
  Clock::time_point release_at_{};
  bool release_pending_ = false;
};

// The machine as the main loop finds it: the first screen drawn, the mouse
// reset and its cursor shown.
void StartPlay(ScriptedHost& host) {
  if (chdir(GAME_DIR) != 0) return;
  host.idle_limit_us = UINT64_MAX / 2;
  testing_host::PowerOnWithGraphics(host);
  SetFillStyle(EmptyFill, 0);
  Bar(1, 1, GetMaxX(), GetMaxY());
  LayOutBoard();
  DrawSidePanel();
  MouseReset();
  MouseShow();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Tile 88 back and forth between the extra cell and its neighbour, one
// click each; the time counted is the program's real time from the release
// to the present of the drawn move, the click's virtual 10 ms not included.
void BM_ReleaseToPresentedMove(benchmark::State& state) {
  TimingHost host;
  StartPlay(host);
  for (auto _ : state) {
    ScreenPoint cell = Board.TilePos[88];
    // A frame interval after the last move, so that its frame is due at once.
    uint64_t t_ms = host.now_us / 1000 + 20;
    host.Press(t_ms, static_cast<int16_t>(cell.x + 20), static_cast<int16_t>(cell.y + 20));
    host.Release(t_ms + 1, static_cast<int16_t>(cell.x + 20), static_cast<int16_t>(cell.y + 20));
    while (!MouseLeftDown()) {
    }
    size_t before = host.release_to_present_us.size();
    TryMoveTile(88);
    while (host.release_to_present_us.size() == before) MouseLeftDown();
    state.SetIterationTime(host.release_to_present_us.back() / 1e6);
    if (host.tones.size() > 4096) host.tones.clear();
  }
  state.counters["median_us"] = Median(host.release_to_present_us);
  state.counters["moves"] = static_cast<double>(host.release_to_present_us.size());
}
BENCHMARK(BM_ReleaseToPresentedMove)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);

// One MouseLeftDown with nothing to report: the poll finds no input, nothing
// to present, and waits on the host, which returns at once.
void BM_IdlePoll(benchmark::State& state) {
  ScriptedHost host;
  StartPlay(host);
  // Past the quick polls after the start and the first present.
  for (int i = 0; i < 10; ++i) MouseLeftDown();
  uint64_t waits_before = host.wait_calls;
  for (auto _ : state) benchmark::DoNotOptimize(MouseLeftDown());
  state.counters["waits_per_poll"] =
      static_cast<double>(host.wait_calls - waits_before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdlePoll)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
