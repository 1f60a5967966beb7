// The whole program on the scripted host, fed host events decoded from the
// fuzzer's bytes: pointer moves, presses and releases of every button, keys,
// focus losses, the close button, Ctrl-C, standard input and pauses, on a
// machine whose card, audio output, window and console the first byte
// chooses. Every run ends, with an exit code the machine allows, and leaves
// the game whole: the board a permutation of its cells, every accepted move
// counted and clicked once and each the one the move rule gives, the
// cursor's hides and shows paired, the window showing the framebuffer, no
// file left open.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/dma.h"
#include "platform/ports.h"
#include "platform/sound_blaster.h"
#include "support/game_invariants.h"
#include "support/input_streams.h"
#include "support/scripted_host.h"

namespace {

// The machine, from the first byte.
constexpr uint8_t kProbeAnswers = 0x07;  // which of its first three resets the card answers
constexpr uint8_t kProbesAsTold = 0x08;  // without it, the card answers every reset
constexpr uint8_t kNoAudio = 0x10;       // no sound output: no card, no speaker heard
constexpr uint8_t kNoWindow = 0x20;      // no graphics can start
constexpr uint8_t kConsoleFails = 0x40;  // standard output cannot be written

constexpr uint16_t kResetPort = platform::kSoundBlasterBase + 0x6;
constexpr uint16_t kReadStatusPort = platform::kSoundBlasterBase + 0xE;
constexpr uint8_t kNoDataReady = 0x7F;
constexpr int kToldResets = 3;

// The emulated card, except that each of its first three resets, the
// start-up probes, finds it only when the machine says so (with the first
// probe failing, the second is never made, and the third is the second
// reset); the resets after them are answered as ever.
class CardAnsweringProbes : public platform::PortHook {
 public:
  explicit CardAnsweringProbes(uint8_t answers) : answers_(answers) {}

  uint8_t In(uint16_t port) override {
    if (port == kReadStatusPort && Refused()) return kNoDataReady;
    if (platform::IsSoundBlasterPort(port)) return platform::SoundBlasterIn(port);
    return 0xFF;  // nothing else answers
  }
  void Out(uint16_t port, uint8_t value) override {
    if (port == kResetPort) {
      if (value == 1) reset_held_ = true;
      if (value == 0 && reset_held_) {
        reset_held_ = false;
        ++resets_;
      }
    }
    if (platform::IsSoundBlasterPort(port)) {
      platform::SoundBlasterOut(port, value);
    } else if (platform::IsDmaPort(port)) {
      platform::DmaPortOut(port, value);
    }
  }

 private:
  bool Refused() const {
    return resets_ >= 1 && resets_ <= kToldResets && (answers_ & 1 << (resets_ - 1)) == 0;
  }
  uint8_t answers_;
  bool reset_held_ = false;
  int resets_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The game's folder, with its fonts and clips.
  if (chdir(GAME_DIR) != 0) fuzz_support::Fault("no game folder");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t machine = data[0];
  testing_host::RuleWatchingHost host;
  host.idle_limit_us = 20'000'000;
  // A burst of events at one instant costs a few polls each: only far more
  // than that counts as spinning.
  host.spin_limit_polls = 10'000 + 20 * size;
  host.audio_available = (machine & kNoAudio) == 0;
  host.window_available = (machine & kNoWindow) == 0;
  host.console_fails = (machine & kConsoleFails) != 0;
  uint64_t t = 50;
  testing_host::AddDecodedEvents(host, data + 1, size - 1, t);
  // Without a card the start-up prompt asks; P goes on with the speaker.
  host.TerminalBytes(t + 100, "p");
  testing_host::AddEnding(host, t, 3);

  int descriptors = fuzz_support::OpenDescriptors();
  CardAnsweringProbes card(machine & kProbeAnswers);
  int code = -1;
  try {
    code = testing_host::RunScenario(host, (machine & kProbesAsTold) != 0 ? &card : nullptr);
  } catch (const testing_host::ScriptExhausted& hang) {
    fuzz_support::Fault(std::string("the game hangs: ") + hang.what());
  } catch (const testing_host::ProgramSpins& spin) {
    fuzz_support::Fault(std::string("the game spins: ") + spin.what());
  }
  platform::SetPortHook(nullptr);

  bool allowed = code == 0 || code == 255 || (code == 1 && !host.window_available) ||
                 (code == 160 && host.console_fails);
  FUZZ_CHECK(allowed, "exit code " + std::to_string(code));
  FUZZ_CHECK(host.shutdown_code == code, "the host was not shut down with the exit code");
  long clicks = testing_host::ClicksHeard(host);
  std::string fault = testing_host::WholeGameFault(host, code, clicks);
  FUZZ_CHECK(fault.empty(), fault);
  // Every move the one the rule gives; after a quit, none of a press's moves
  // missing (a close or a break may come between them).
  if (code == 0) host.follower.Finish();
  FUZZ_CHECK(host.follower.Fault().empty(), host.follower.Fault());
  if (host.audio_available) {
    FUZZ_CHECK(host.follower.Moves() == clicks, "the rule's moves and the clicks differ");
  }
  FUZZ_CHECK(fuzz_support::OpenDescriptors() == descriptors, "a file left open");
  return 0;
}
