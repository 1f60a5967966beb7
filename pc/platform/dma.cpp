#include "platform/dma.h"

#include "platform/memory.h"

namespace platform {
namespace {

// Mode register fields.
constexpr uint8_t kModeChannelBits = 0x03;
constexpr uint8_t kModeTransferBits = 0x0C;
constexpr uint8_t kModeReadTransfer = 0x08;  // memory to the device
constexpr uint8_t kModeDecrement = 0x20;
constexpr uint8_t kModeAutoInit = 0x10;

// Single-channel mask register fields.
constexpr uint8_t kMaskSet = 0x04;

constexpr uint8_t kChannel = 1;
// Bytes that fill in where no memory lies: the open bus.
constexpr uint8_t kOpenBus = 0xFF;

struct Channel1 {
  bool masked = true;  // every channel is masked at power-on
  uint8_t mode = 0;
  // A write sets both the base and the current register; auto-initialisation
  // reloads the current ones from the base ones.
  uint16_t base_address = 0, address = 0;
  uint16_t base_count = 0, count = 0;  // bytes to move, less one
  uint8_t page = 0;
};

Channel1 channel;
// One byte pointer for the whole controller: low byte next when clear.
bool high_byte_next = false;

// Writes the byte of a 16-bit register that the flip-flop points at, and
// moves the flip-flop on.
void WriteRegisterByte(uint16_t& reg, uint8_t value) {
  if (high_byte_next) {
    reg = static_cast<uint16_t>((reg & 0x00FF) | (value << 8));
  } else {
    reg = static_cast<uint16_t>((reg & 0xFF00) | value);
  }
  high_byte_next = !high_byte_next;
}

}  // namespace

bool IsDmaPort(uint16_t port) {
  return port <= 0x0F || (port >= 0x81 && port <= 0x8F);
}

void DmaPortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x02:
      WriteRegisterByte(channel.base_address, value);
      channel.address = channel.base_address;
      break;
    case 0x03:
      WriteRegisterByte(channel.base_count, value);
      channel.count = channel.base_count;
      break;
    case 0x00:
    case 0x01:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07: {
      // Other channels' registers: ignored, but they share the flip-flop.
      uint16_t ignored = 0;
      WriteRegisterByte(ignored, value);
      break;
    }
    case 0x0A:
      if ((value & kModeChannelBits) == kChannel) channel.masked = (value & kMaskSet) != 0;
      break;
    case 0x0B:
      if ((value & kModeChannelBits) == kChannel) channel.mode = value;
      break;
    case 0x0C:
      high_byte_next = false;
      break;
    case 0x0D:  // master clear: as after power-on
      ResetDma();
      break;
    case 0x0F:  // all mask bits at once
      channel.masked = (value & (1 << kChannel)) != 0;
      break;
    case 0x83:
      channel.page = value;
      break;
    default:
      break;
  }
}

size_t DmaChannel1Fetch(uint8_t* out, size_t wanted) {
  if (channel.masked || (channel.mode & kModeTransferBits) != kModeReadTransfer) return 0;
  size_t left = static_cast<size_t>(channel.count) + 1;
  size_t count = wanted < left ? wanted : left;
  // The address counter runs inside the page: it never carries into it.
  uint32_t page_base = static_cast<uint32_t>(channel.page) << 16;
  bool decrement = (channel.mode & kModeDecrement) != 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* byte = PhysicalMemory(page_base | channel.address, 1);
    out[i] = byte != nullptr ? *byte : kOpenBus;
    channel.address =
        static_cast<uint16_t>(decrement ? channel.address - 1u : channel.address + 1u);
  }
  channel.count = static_cast<uint16_t>(channel.count - count);
  if (count == left) {
    // Terminal count: the channel starts over, or masks itself.
    if ((channel.mode & kModeAutoInit) != 0) {
      channel.address = channel.base_address;
      channel.count = channel.base_count;
    } else {
      channel.masked = true;
    }
  }
  return count;
}

void ResetDma() {
  channel = Channel1{};
  high_byte_next = false;
}

}  // namespace platform
