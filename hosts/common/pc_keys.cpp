#include "common/pc_keys.h"

#include <cstring>

#include "platform/pc_scan_codes.h"

namespace hosts::common {
namespace {

// USB HID usages of the keys handled here.
constexpr int kUsageA = 4, kUsageZ = 29;
constexpr int kUsage1 = 30, kUsage0 = 39;
constexpr int kUsageReturn = 40, kUsageEscape = 41, kUsageBackspace = 42, kUsageTab = 43;
constexpr int kUsageMinus = 45, kUsageEquals = 46;
constexpr int kUsageF1 = 58, kUsageF10 = 67, kUsageF11 = 68, kUsageF12 = 69;
constexpr int kUsagePause = 72;
constexpr int kUsageInsert = 73, kUsageUp = 82;
constexpr int kUsageKeypadEnter = 88, kUsageKeypad1 = 89, kUsageKeypadPeriod = 99;
constexpr int kUsageNonUsBackslash = 100;
constexpr int kUsageCancel = 155;

// The PC's scan codes (set 1) of the main block, by usage from A (4) on.
constexpr uint8_t kMainScanCodes[] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11,              // 1..9, 0
    28, 1,  14, 15, 57,                                  // Return, Escape, Backspace, Tab, Space
    12, 13, 26, 27, 43, 43, 39, 40, 41, 51, 52, 53,      // - = [ ] \ # ; ' ` , . /
};
constexpr int kMainFirst = kUsageA;
constexpr int kMainLast = kMainFirst + static_cast<int>(sizeof kMainScanCodes) - 1;

// The keypad from / (84) to . (99), with Num Lock on.
constexpr uint8_t kKeypadScanCodes[] = {53, 55, 74, 78, 28, 79, 80, 81,
                                        75, 76, 77, 71, 72, 73, 82, 83};
constexpr int kKeypadFirst = 84;

// The keypad's digits and point as grey keys, with Num Lock off: usage 89
// (1) to 99 (.), as grey keys in their usage order; -1 for 5, which gives nothing.
constexpr int kKeypadAsGrey[] = {4, 8, 5, 7, -1, 6, 1, 9, 2, 0, 3};

// The browser's names of the keys from A (usage 4) on, in usage order; the
// gaps are keys no browser names.
// clang-format off
constexpr const char* kDomCodes[] = {
    "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI", "KeyJ",
    "KeyK", "KeyL", "KeyM", "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT",
    "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ", "Digit1", "Digit2", "Digit3", "Digit4",
    "Digit5", "Digit6", "Digit7", "Digit8", "Digit9", "Digit0", "Enter", "Escape",
    "Backspace", "Tab", "Space", "Minus", "Equal", "BracketLeft", "BracketRight",
    "Backslash", "", "Semicolon", "Quote", "Backquote", "Comma", "Period", "Slash",
    "CapsLock", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "PrintScreen", "ScrollLock", "Pause", "Insert", "Home", "PageUp", "Delete", "End",
    "PageDown", "ArrowRight", "ArrowLeft", "ArrowDown", "ArrowUp", "NumLock",
    "NumpadDivide", "NumpadMultiply", "NumpadSubtract", "NumpadAdd", "NumpadEnter",
    "Numpad1", "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6", "Numpad7",
    "Numpad8", "Numpad9", "Numpad0", "NumpadDecimal", "IntlBackslash",
};
// clang-format on
static_assert(sizeof kDomCodes / sizeof kDomCodes[0] == kUsageNonUsBackslash - kUsageA + 1);

KeyResult Key(uint8_t char_code, uint8_t scan_code) {
  return KeyResult{KeyAction::Key, char_code, scan_code};
}

KeyResult Extended(uint8_t scan_code) {
  return Key(0, scan_code);
}

platform::PcShiftState ShiftState(KeyModifiers m) {
  return platform::PcShiftState{m.shift, m.ctrl, m.alt};
}

KeyResult Grey(int index, KeyModifiers m) {
  return Extended(platform::GreyKeyScanCode(static_cast<platform::GreyKey>(index), ShiftState(m)));
}

uint8_t MainScanCode(int usage) {
  if (usage >= kMainFirst && usage <= kMainLast) return kMainScanCodes[usage - kMainFirst];
  if (usage == kUsageNonUsBackslash) return 86;
  if (usage >= kKeypadFirst && usage <= kUsageKeypadPeriod) {
    return kKeypadScanCodes[usage - kKeypadFirst];
  }
  return 0;
}

}  // namespace

KeyResult TranslateKeyDown(int usage, uint32_t layout_char, KeyModifiers m) {
  bool enter = usage == kUsageReturn || usage == kUsageKeypadEnter;
  if (enter && m.alt) return KeyResult{KeyAction::ToggleFullscreen, 0, 0};
  if ((m.ctrl && (layout_char == 'c' || usage == kUsagePause)) || usage == kUsageCancel) {
    return KeyResult{KeyAction::Break, 0, 0};
  }

  if (usage >= kUsageF1 && usage <= kUsageF10) {
    return Extended(platform::FunctionKeyScanCode(usage - kUsageF1 + 1, ShiftState(m)));
  }
  if (usage == kUsageF11 || usage == kUsageF12) {
    return Extended(platform::FunctionKeyScanCode(usage - kUsageF11 + 11, ShiftState(m)));
  }
  if (usage >= kUsageInsert && usage <= kUsageUp) return Grey(usage - kUsageInsert, m);
  if (usage >= kUsageKeypad1 && usage <= kUsageKeypadPeriod && !m.num_lock) {
    int index = kKeypadAsGrey[usage - kUsageKeypad1];
    if (index < 0) return KeyResult{};
    return Grey(index, m);
  }

  uint8_t scan = MainScanCode(usage);
  switch (usage) {
    case kUsageEscape:
      return Key(27, scan);
    case kUsageReturn:
    case kUsageKeypadEnter:
      return Key(m.ctrl ? 10 : 13, 28);
    case kUsageBackspace:
      return Key(m.ctrl ? 127 : 8, scan);
    case kUsageTab:
      return m.shift ? Extended(scan) : Key(9, scan);
    default:
      break;
  }
  if (m.ctrl && layout_char >= 'a' && layout_char <= 'z') {
    return Key(static_cast<uint8_t>(layout_char - 'a' + 1), scan);
  }
  if (m.alt) {
    // Alt with a letter gives the key's scan code; with the top row's digits,
    // - and =, the codes 120 to 131.
    if (usage >= kUsageA && usage <= kUsageZ) return Extended(scan);
    if (usage >= kUsage1 && usage <= kUsage0) {
      return Extended(static_cast<uint8_t>(120 + usage - kUsage1));
    }
    if (usage == kUsageMinus) return Extended(130);
    if (usage == kUsageEquals) return Extended(131);
  }
  if (scan == 0) return KeyResult{};
  return KeyResult{KeyAction::Text, 0, scan};
}

int UsageOfDomCode(const char* code) {
  if (code == nullptr || code[0] == 0) return 0;
  for (int i = 0; i < static_cast<int>(sizeof kDomCodes / sizeof kDomCodes[0]); ++i) {
    if (std::strcmp(kDomCodes[i], code) == 0) return kUsageA + i;
  }
  return 0;
}

int TextToCharCodes(const char* utf8, uint8_t* out, int capacity) {
  int written = 0;
  for (const char* p = utf8; *p != 0 && written < capacity; ++p) {
    auto byte = static_cast<uint8_t>(*p);
    // Bytes of longer UTF-8 sequences are all 128 or above: skipped whole.
    if (byte >= 32 && byte < 127) out[written++] = byte;
  }
  return written;
}

}  // namespace hosts::common
