// Days of play in one run of the whole program on the scripted host: random
// window input, made as it is taken, through ten million host events, with
// the game's invariants checked on the way and the heap in use read at
// points along it. The heap must be the same at the end as after the first
// thousand events: the program allocates nothing at run time, and nothing of
// the host grows with the events.
//
// Usage: pulvaneta_soak [EVENTS] (default 10000000), in the game folder.
// Prints its figures; exits 1 when an invariant breaks or the heap grew.
#include <malloc.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/moves.h"
#include "platform/host.h"
#include "support/game_invariants.h"
#include "support/input_streams.h"
#include "support/scripted_host.h"

namespace {

using platform::HostEvent;
using platform::HostEventKind;

constexpr uint64_t kDefaultEvents = 10'000'000;
constexpr uint64_t kFirstReading = 1000;
constexpr uint64_t kCheckEvery = 100'000;
constexpr uint64_t kReadingEvery = 1'000'000;
constexpr uint16_t kClickHz = 3000;

size_t HeapInUse() {
  return mallinfo2().uordblks;
}

void Fail(const std::string& what, uint64_t events) {
  std::printf("FAIL after %llu events: %s\n", static_cast<unsigned long long>(events),
              what.c_str());
  std::exit(1);
}

// The script lives in a fixed ring, filled with random events a batch at a
// time as the program takes them; what the host hears is counted, not kept.
class SoakHost : public testing_host::ScriptedHost {
 public:
  explicit SoakHost(uint64_t events) : target_events_(events), player_(20240613, false) {}

  uint64_t delivered = 0;
  long clicks = 0;
  long clips = 0;
  size_t heap_after_first = 0;
  size_t heap_at_end = 0;

  void At(uint64_t time_ms, const HostEvent& event) override {
    if (count_ == kRingSlots) Fail("the soak's script ring is full", delivered);
    ring_[(head_ + count_) % kRingSlots] = Timed{time_ms * 1000, event};
    ++count_;
  }

  bool WaitEvent(HostEvent& event, uint32_t timeout_us) override {
    Refill();
    if (count_ > 0 && ring_[head_].time_us <= now_us + timeout_us) {
      const Timed& next = ring_[head_];
      if (next.time_us > now_us) {
        waited_us += next.time_us - now_us;
        now_us = next.time_us;
      }
      event = next.event;
      head_ = (head_ + 1) % kRingSlots;
      --count_;
      Delivered();
      return true;
    }
    if (timeout_us == 0) return false;
    if (count_ == 0) Fail("the game still waits after the end of its script", delivered);
    ++wait_calls;
    now_us += timeout_us;
    waited_us += timeout_us;
    return false;
  }

  void SpeakerTone(uint16_t hz, uint64_t /*time_us*/) override {
    if (audio_open && hz == kClickHz) ++clicks;
  }
  void PlaySamples(const uint8_t* /*samples*/, size_t /*count*/, double /*rate_hz*/) override {
    if (audio_open) ++clips;
  }

 private:
  struct Timed {
    uint64_t time_us = 0;
    HostEvent event;
  };
  static constexpr int kRingSlots = 4096;
  static constexpr int kRefillBelow = 1024;
  static constexpr int kBatchDraws = 256;  // each adds at most three events

  void Refill() {
    if (ending_added_) return;
    if (delivered >= target_events_) {
      testing_host::AddEnding(*this, player_.time_ms());
      ending_added_ = true;
      return;
    }
    if (count_ < kRefillBelow) {
      player_.AddEvents(*this, kBatchDraws);
    }
  }

  void Delivered() {
    ++delivered;
    if (delivered == kFirstReading) heap_after_first = HeapInUse();
    if (delivered % kCheckEvery == 0) {
      std::string fault = testing_host::BoardFault();
      if (fault.empty()) fault = testing_host::MoveCountFault(clicks);
      if (!fault.empty()) Fail(fault, delivered);
    }
    if (delivered % kReadingEvery == 0) {
      std::printf("  %9llu events, %6.1f h of play: %ld moves, heap in use %zu bytes\n",
                  static_cast<unsigned long long>(delivered), now_us / 3.6e9, clicks, HeapInUse());
      std::fflush(stdout);
    }
    if (delivered == target_events_) heap_at_end = HeapInUse();
  }

  uint64_t target_events_;
  testing_host::RandomPlayer player_;
  bool ending_added_ = false;
  std::array<Timed, kRingSlots> ring_{};
  int head_ = 0;
  int count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  uint64_t events = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : kDefaultEvents;
  if (events < kFirstReading) events = kFirstReading;
  std::printf("Soak on the scripted host: %llu host events\n",
              static_cast<unsigned long long>(events));
  auto started = std::chrono::steady_clock::now();
  SoakHost host(events);
  int code = testing_host::RunScenario(host);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (code != 0) Fail("the game ended with exit code " + std::to_string(code), host.delivered);
  std::string fault = testing_host::WholeGameFault(host, code, host.clicks);
  if (!fault.empty()) Fail(fault, host.delivered);

  long growth = static_cast<long>(host.heap_at_end) - static_cast<long>(host.heap_after_first);
  std::printf("  events %llu in %.1f s of real time (%.2f us each), %.2f days of play\n",
              static_cast<unsigned long long>(host.delivered), seconds,
              seconds * 1e6 / static_cast<double>(host.delivered), host.now_us / 8.64e10);
  std::printf("  moves %ld (counter at the end %d), clips %ld, frames presented %d\n", host.clicks,
              MoveCount, host.clips, host.presents);
  std::printf("  heap in use after %llu events: %zu bytes; at the end: %zu bytes; growth %ld\n",
              static_cast<unsigned long long>(kFirstReading), host.heap_after_first,
              host.heap_at_end, growth);
  std::printf("  invariants: held at every check (every %llu events and at the end)\n",
              static_cast<unsigned long long>(kCheckEvery));
  if (growth != 0) {
    std::printf("FAIL: the heap grew\n");
    return 1;
  }
  std::printf("PASS\n");
  return 0;
}
