// The host's clock: microseconds since the game started, on the monotonic
// clock, for the program's timing and the sound's.
#pragma once

#include <time.h>

#include <cstdint>

namespace hosts::desktop {

class HostClock {
 public:
  // The game's time zero; call once, first.
  void Start() { start_ns_ = MonotonicNs(); }
  // Safe on any thread once started (the audio callback reads it too).
  uint64_t NowUs() const { return (MonotonicNs() - start_ns_) / 1000; }

 private:
  static uint64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<uint64_t>(now.tv_nsec);
  }

  uint64_t start_ns_ = 0;
};

}  // namespace hosts::desktop
