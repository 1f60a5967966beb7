// The terminal key decoder, fed any bytes as a terminal sends them: once as
// a burst, a millisecond apart, and once slowly, the escape time-out passing
// after every byte. Every key it gives is one the PC's keyboard has, it never
// holds more than it has room for, and nothing stays pending once the time-out
// has passed; plain bytes come through one key each, unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/terminal_keys.h"

namespace {

using platform::PcKey;
using platform::TerminalKeyDecoder;

constexpr uint8_t kEscape = 27;
constexpr uint8_t kFirstOtherCharacterByte = 0x80;

void CheckKeys(const PcKey* keys, int count, const char* pass) {
  FUZZ_CHECK(count >= 0 && count <= 2, std::string(pass) + ": " + std::to_string(count) + " keys");
  for (int i = 0; i < count; ++i) {
    // An extended key is its scan code; no key gives 0 twice.
    FUZZ_CHECK(keys[i].char_code != 0 || keys[i].scan_code != 0,
               std::string(pass) + ": a key with neither a character nor a scan code");
  }
}

void CheckDecoder(const TerminalKeyDecoder& decoder, const char* pass) {
  FUZZ_CHECK(decoder.pending_count <= sizeof decoder.pending,
             std::string(pass) + ": " + std::to_string(decoder.pending_count) + " bytes pending");
}

// Plain bytes: neither an escape nor part of another character.
bool IsPlain(uint8_t byte) {
  return byte != kEscape && byte < kFirstOtherCharacterByte;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint64_t kByteGapUs = 1000;
  PcKey keys[2];

  TerminalKeyDecoder burst;
  uint64_t now = 1'000'000;
  for (size_t i = 0; i < size; ++i) {
    int count = platform::DecodeTerminalByte(burst, data[i], now, keys);
    CheckKeys(keys, count, "burst");
    CheckDecoder(burst, "burst");
    now += kByteGapUs;
    count = platform::DecodeTerminalTimeout(burst, now, keys);
    CheckKeys(keys, count, "burst time-out");
  }
  int count = platform::DecodeTerminalTimeout(burst, now + platform::kEscapeTimeoutUs, keys);
  CheckKeys(keys, count, "burst end");
  FUZZ_CHECK(!platform::DecoderWaiting(burst), "burst: still pending after the time-out");

  TerminalKeyDecoder slow;
  for (size_t i = 0; i < size; ++i) {
    count = platform::DecodeTerminalByte(slow, data[i], now, keys);
    CheckKeys(keys, count, "slow");
    if (IsPlain(data[i])) {
      // The terminal's Enter and Backspace bytes stand for the PC's.
      uint8_t expected = data[i] == '\n' ? 13 : data[i] == 127 ? 8 : data[i];
      FUZZ_CHECK(count == 1 && keys[0].char_code == expected,
                 "slow: plain byte " + std::to_string(data[i]) + " not passed on");
    }
    now += platform::kEscapeTimeoutUs;
    count = platform::DecodeTerminalTimeout(slow, now, keys);
    CheckKeys(keys, count, "slow time-out");
    FUZZ_CHECK(!platform::DecoderWaiting(slow), "slow: still pending after the time-out");
  }
  return 0;
}
