#include "platform/sound_blaster.h"

#include <cstddef>

#include "platform/dma.h"
#include "platform/host.h"

namespace platform {
namespace {

// What an absent card, or a port the card leaves alone, gives: the open bus.
constexpr uint8_t kOpenBus = 0xFF;
constexpr uint8_t kStatusBit = 0x80;
// The other status bits read as set on the cards of the time.
constexpr uint8_t kStatusIdle = 0x7F;
constexpr uint8_t kResetAnswer = 0xAA;

constexpr uint8_t kSpeakerOn = 0xD1;
constexpr uint8_t kSpeakerOff = 0xD3;
constexpr uint8_t kSetTimeConstant = 0x40;
constexpr uint8_t kSingleCycleOutput = 0x14;

// The longest single-cycle block: a 16-bit length.
constexpr size_t kMaxBlock = 65536;

struct Dsp {
  // Whether a card answers: settled by each reset, none before the first.
  bool present = false;
  bool reset_held = false;  // 1 written to the reset port, 0 not yet
  bool data_waiting = false;
  uint8_t data = kOpenBus;
  bool speaker_on = false;
  uint8_t time_constant = 0;
  // The command whose data bytes are still coming, and those that came.
  uint8_t command = 0;
  uint8_t data_needed = 0;
  uint8_t data_bytes[2] = {};
  uint8_t data_count = 0;
};

Dsp dsp;
uint8_t block[kMaxBlock];

void FinishReset() {
  dsp = Dsp{};
  dsp.present = TheHost().OpenAudio();
  if (!dsp.present) return;
  dsp.data_waiting = true;
  dsp.data = kResetAnswer;
}

void PlayBlock(uint16_t length) {
  size_t wanted = static_cast<size_t>(length) + 1;
  size_t count = DmaChannel1Fetch(block, wanted);
  if (count == 0 || !dsp.speaker_on) return;
  double rate_hz = 1000000.0 / (256 - dsp.time_constant);
  TheHost().PlaySamples(block, count, rate_hz);
}

void RunCommand() {
  switch (dsp.command) {
    case kSpeakerOn:
      dsp.speaker_on = true;
      break;
    case kSpeakerOff:
      dsp.speaker_on = false;
      break;
    case kSetTimeConstant:
      dsp.time_constant = dsp.data_bytes[0];
      break;
    case kSingleCycleOutput:
      PlayBlock(static_cast<uint16_t>(dsp.data_bytes[0] | (dsp.data_bytes[1] << 8)));
      break;
    default:
      break;  // commands the program never sends: taken and ignored
  }
}

uint8_t DataBytesOf(uint8_t command) {
  switch (command) {
    case kSetTimeConstant:
      return 1;
    case kSingleCycleOutput:
      return 2;
    default:
      return 0;
  }
}

void WriteData(uint8_t value) {
  if (dsp.data_needed > 0) {
    dsp.data_bytes[dsp.data_count++] = value;
    if (--dsp.data_needed == 0) RunCommand();
    return;
  }
  dsp.command = value;
  dsp.data_count = 0;
  dsp.data_needed = DataBytesOf(value);
  if (dsp.data_needed == 0) RunCommand();
}

}  // namespace

bool IsSoundBlasterPort(uint16_t port) {
  return port >= kSoundBlasterBase && port <= kSoundBlasterBase + 0x0F;
}

uint8_t SoundBlasterIn(uint16_t port) {
  if (!dsp.present) return kOpenBus;
  switch (port - kSoundBlasterBase) {
    case 0x0A:  // read data
      dsp.data_waiting = false;
      return dsp.data;
    case 0x0C:  // write status: always ready, commands take no time here
      return kStatusIdle;
    case 0x0E:  // read status
      return dsp.data_waiting ? (kStatusIdle | kStatusBit) : kStatusIdle;
    default:
      return kOpenBus;
  }
}

void SoundBlasterOut(uint16_t port, uint8_t value) {
  switch (port - kSoundBlasterBase) {
    case 0x06:  // reset: 1, then 0
      if (value & 1) {
        dsp.reset_held = true;
      } else if (dsp.reset_held) {
        FinishReset();
      }
      break;
    case 0x0C:  // write data: a command or a command's data byte
      if (dsp.present && !dsp.reset_held) WriteData(value);
      break;
    default:
      break;
  }
}

void ResetSoundBlaster() {
  dsp = Dsp{};
}

}  // namespace platform
