// The desktop host's conversion of a whole frame from palette indices to
// window pixels (XRGB8888), at scale 1 and 2: the cost of a full repaint.
// A move repaints far less: a 40 x 40 cell and the counter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "common/frame_convert.h"

namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

hosts::common::ColorTable XrgbColors() {
  hosts::common::ColorTable colors;
  for (uint32_t i = 0; i < 16; ++i) colors.mapped[i] = 0xFF000000u | (i * 0x00101010u);
  return colors;
}

void ConvertFullFrame(benchmark::State& state, int scale, platform::ScreenRect rect) {
  std::vector<uint8_t> frame(kScreenWidth * kScreenHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
  const int width = kScreenWidth * scale, height = kScreenHeight * scale;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  hosts::common::PixelTarget target{reinterpret_cast<uint8_t*>(pixels.data()), width * 4, width,
                                    height, 4};
  hosts::common::ColorTable colors = XrgbColors();
  hosts::common::Letterbox box = hosts::common::FitFrame(width, height);
  for (auto _ : state) {
    hosts::common::ConvertRect(frame.data(), rect, colors, box, target);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  int64_t screen_pixels = (rect.x2 - rect.x1 + 1) * (rect.y2 - rect.y1 + 1);
  state.SetItemsProcessed(state.iterations() * screen_pixels);
  state.SetBytesProcessed(state.iterations() * screen_pixels * scale * scale * 4);
}

void BM_ConvertFullFrame(benchmark::State& state) {
  ConvertFullFrame(state, static_cast<int>(state.range(0)), platform::ScreenRect{0, 0, 639, 479});
}
BENCHMARK(BM_ConvertFullFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One cell of a move, with its border: what most frames of play convert.
void BM_ConvertCell(benchmark::State& state) {
  ConvertFullFrame(state, static_cast<int>(state.range(0)),
                   platform::ScreenRect{290, 410, 329, 449});
}
BENCHMARK(BM_ConvertCell)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
