// Turns the raw bytes of a terminal into the PC's key codes: a plain key is
// its character code, an extended key 0 followed by its scan code.
#pragma once

#include <cstdint>

namespace platform {

struct PcKey {
  uint8_t char_code = 0;
  uint8_t scan_code = 0;
};

// A lone Escape is told from the start of a sequence by the time that passes:
// after kEscapeTimeoutUs without a further byte it is the Escape key.
inline constexpr uint64_t kEscapeTimeoutUs = 30000;

struct TerminalKeyDecoder {
  uint8_t pending[16] = {};
  uint8_t pending_count = 0;
  uint64_t last_byte_us = 0;
};

// Feeds one byte; returns the number of keys completed (0 to 2) into keys.
int DecodeTerminalByte(TerminalKeyDecoder& decoder, uint8_t byte, uint64_t now_us, PcKey keys[2]);
// Called when no byte came for a while: a pending lone Escape becomes a key.
int DecodeTerminalTimeout(TerminalKeyDecoder& decoder, uint64_t now_us, PcKey keys[2]);
bool DecoderWaiting(const TerminalKeyDecoder& decoder);

}  // namespace platform
