// The key translation that the window and the page share, fed key events
// with any modifiers, and any text as a browser's key code: every key it
// hands the PC is one the PC's keyboard has, what is not a key carries no
// codes, Num Lock changes only the keypad, a key code names a key of the
// table or none, and typed text gives printable characters only, never more
// than there is room for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/pc_keys.h"
#include "fuzz_support.h"

namespace {

using hosts::common::KeyAction;
using hosts::common::KeyModifiers;
using hosts::common::KeyResult;

// The keypad's digits and point, whose meaning Num Lock switches.
constexpr int kFirstKeypadDigit = 89, kKeypadPoint = 99;
// The keys a browser's key code can name: from A to the key left of Z that
// some layouts have.
constexpr int kFirstNamedUsage = 4, kLastNamedUsage = 100;
constexpr size_t kEventBytes = 7;

std::string Describe(int usage, uint32_t layout_char, KeyModifiers m) {
  return "usage " + std::to_string(usage) + " char " + std::to_string(layout_char) +
         (m.shift ? " shift" : "") + (m.ctrl ? " ctrl" : "") + (m.alt ? " alt" : "") +
         (m.num_lock ? " num-lock" : "");
}

bool Same(KeyResult a, KeyResult b) {
  return a.action == b.action && a.char_code == b.char_code && a.scan_code == b.scan_code;
}

void CheckKey(int usage, uint32_t layout_char, KeyModifiers m) {
  KeyResult r = hosts::common::TranslateKeyDown(usage, layout_char, m);
  std::string what = Describe(usage, layout_char, m);
  switch (r.action) {
    case KeyAction::Key:
      FUZZ_CHECK(r.char_code != 0 || r.scan_code != 0, what + ": a key without codes");
      break;
    case KeyAction::Text:
      FUZZ_CHECK(r.char_code == 0 && r.scan_code != 0, what + ": text without its scan code");
      break;
    case KeyAction::Break:
    case KeyAction::ToggleFullscreen:
    case KeyAction::None:
      FUZZ_CHECK(r.char_code == 0 && r.scan_code == 0, what + ": codes on what is no key");
      break;
    default:
      fuzz_support::Fault(what + ": no such action");
  }
  FUZZ_CHECK(Same(r, hosts::common::TranslateKeyDown(usage, layout_char, m)),
             what + ": not the same twice");
  if (usage < kFirstKeypadDigit || usage > kKeypadPoint) {
    KeyModifiers other = m;
    other.num_lock = !m.num_lock;
    FUZZ_CHECK(Same(r, hosts::common::TranslateKeyDown(usage, layout_char, other)),
               what + ": Num Lock changes a key off the keypad");
  }
}

void CheckText(const uint8_t* data, size_t size) {
  if (size == 0) return;
  int capacity = data[0] % 40;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  uint8_t out[40];
  std::memset(out, 0xEE, sizeof out);
  int written = hosts::common::TextToCharCodes(text.c_str(), out, capacity);
  FUZZ_CHECK(written >= 0 && written <= capacity, "text: " + std::to_string(written) + " codes");
  for (int i = capacity; i < static_cast<int>(sizeof out); ++i) {
    FUZZ_CHECK(out[i] == 0xEE, "text: written past the room given");
  }
  // The printable ASCII characters of the text up to its end, in order.
  std::vector<uint8_t> expected;
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (byte == 0 || static_cast<int>(expected.size()) == capacity) break;
    if (byte >= 32 && byte < 127) expected.push_back(byte);
  }
  FUZZ_CHECK(std::vector<uint8_t>(out, out + written) == expected, "text: not its printable ASCII");
}

// The text as a browser's KeyboardEvent.code, pressed with every set of
// modifiers the page can give.
void CheckDomCode(const uint8_t* data, size_t size) {
  if (size == 0) return;
  std::string code(reinterpret_cast<const char*>(data + 1), size - 1);
  int usage = hosts::common::UsageOfDomCode(code.c_str());
  FUZZ_CHECK(usage == 0 || (usage >= kFirstNamedUsage && usage <= kLastNamedUsage),
             "key code \"" + code + "\" names usage " + std::to_string(usage));
  if (usage == 0) return;
  for (int bits = 0; bits < 16; ++bits) {
    KeyModifiers m{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
    CheckKey(usage, 0, m);
  }
}

}  // namespace

// Key events of seven bytes each (usage: 2 bytes, signed, little-endian; the
// layout's character: 4 bytes; modifiers: 1 byte, bits shift, ctrl, alt,
// Num Lock), then, after the first event whose modifier byte has bit 7 set,
// typed text (its first byte the room given), which is also tried as a
// browser's key code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t pos = 0;
  while (pos + kEventBytes <= size) {
    const uint8_t* e = data + pos;
    pos += kEventBytes;
    auto usage = static_cast<int16_t>(e[0] | e[1] << 8);
    uint32_t layout_char = e[2] | e[3] << 8 | e[4] << 16 | static_cast<uint32_t>(e[5]) << 24;
    KeyModifiers m{(e[6] & 1) != 0, (e[6] & 2) != 0, (e[6] & 4) != 0, (e[6] & 8) != 0};
    CheckKey(usage, layout_char, m);
    if ((e[6] & 0x80) != 0) break;
  }
  CheckText(data + pos, size - pos);
  CheckDomCode(data + pos, size - pos);
  return 0;
}
