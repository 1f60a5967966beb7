/*
 * Checks the translation of key presses and typed text into PC key codes. TranslateKeyDown gets a
 * key's usage number, the character the layout puts on it and the modifiers, and answers with an
 * action, for some actions also with a character and scan code. One table covers it, and a new key
 * or rule is tested by adding a row. Text takes a separate way, through TextToCharCodes, which
 * turns UTF-8 into single-byte codes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/pc_keys.h"

using hosts::common::KeyAction;
using hosts::common::KeyModifiers;
using hosts::common::KeyResult;
using hosts::common::TranslateKeyDown;

namespace {

// USB HID usages, as the keyboard reports them.
enum Usage : int {
  // Letters run in alphabetical order from 4, so K, the eleventh, is 14. Digits run from 1 to 9
  // with 0 last, which makes k0 39 rather than 29; the keypad digits are ordered the same way,
  // from 89 to 98.
  kA = 4,
  kC = 6,
  kK = 14,
  kX = 27,
  k1 = 30,
  k0 = 39,
  kReturn = 40,
  kEscape = 41,
  kBackspace = 42,
  kTab = 43,
  kSpace = 44,
  kMinus = 45,
  kF1 = 58,
  kF4 = 61,
  kF10 = 67,
  kF11 = 68,
  kF12 = 69,
  kPause = 72,
  kInsert = 73,
  kHome = 74,
  kPageUp = 75,
  kDelete = 76,
  kEnd = 77,
  kPageDown = 78,
  kRight = 79,
  kLeft = 80,
  kDown = 81,
  kUp = 82,
  kKeypadEnter = 88,
  kKeypad1 = 89,
  kKeypad2 = 90,
  kKeypad3 = 91,
  kKeypad4 = 92,
  kKeypad5 = 93,
  kKeypad6 = 94,
  kKeypad7 = 95,
  kKeypad8 = 96,
  kKeypad9 = 97,
  kKeypad0 = 98,
  kKeypadPeriod = 99,
  kCancel = 155,
  kLeftShift = 225,
};

// The four flags are, in order, Shift, Ctrl, Alt and Num Lock.
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false, false};
constexpr KeyModifiers kCtrl{false, true, false, false};
constexpr KeyModifiers kAlt{false, false, true, false};
constexpr KeyModifiers kNumLock{false, false, false, true};

struct Case {
  const char* what;
  int usage;
  // What the active layout gives for the key, 0 for keys without a character. It can disagree with
  // the usage: one row has 'c' on the key at kX, and Ctrl with it must still be a break.
  uint32_t layout_char;
  KeyModifiers modifiers;
  KeyAction action;
  // Compared only for the Key and Text actions; the zeros in the other rows are fillers. A Key
  // with character code 0 is an extended key, told by its scan code alone. Text rows have 0 here
  // too, but with the scan code of the key.
  uint8_t char_code, scan_code;
};

// Modifiers select the code, not just a flag. Function keys run in blocks: F1 to F10 from 59, with
// Shift from 84, with Ctrl from 94 and with Alt from 104, so Ctrl+F10 is 94 + 9 = 103 and Alt+F4
// is 104 + 3 = 107. F11 and F12 lie outside these blocks, at 133 and 134. Ctrl with a letter gives
// its place in the alphabet, so Ctrl+K is 11, while Alt with a letter gives 0 and the plain scan
// code. Shift leaves the arrows alone, but Ctrl and Alt change their scan codes: Left is 75, 115
// or 155.
const Case kCases[] = {
    {"Escape", kEscape, 27, kNone, KeyAction::Key, 27, 1},
    {"Enter", kReturn, 13, kNone, KeyAction::Key, 13, 28},
    {"keypad Enter", kKeypadEnter, 13, kNone, KeyAction::Key, 13, 28},
    {"Ctrl+Enter", kReturn, 13, kCtrl, KeyAction::Key, 10, 28},
    {"Backspace", kBackspace, 8, kNone, KeyAction::Key, 8, 14},
    {"Tab", kTab, 9, kNone, KeyAction::Key, 9, 15},
    {"Shift+Tab", kTab, 9, kShift, KeyAction::Key, 0, 15},
    {"Up", kUp, 0, kNone, KeyAction::Key, 0, 72},
    {"Left", kLeft, 0, kNone, KeyAction::Key, 0, 75},
    {"Right", kRight, 0, kNone, KeyAction::Key, 0, 77},
    {"Down", kDown, 0, kNone, KeyAction::Key, 0, 80},
    {"Home", kHome, 0, kNone, KeyAction::Key, 0, 71},
    {"End", kEnd, 0, kNone, KeyAction::Key, 0, 79},
    {"Page Up", kPageUp, 0, kNone, KeyAction::Key, 0, 73},
    {"Page Down", kPageDown, 0, kNone, KeyAction::Key, 0, 81},
    {"Insert", kInsert, 0, kNone, KeyAction::Key, 0, 82},
    {"Delete", kDelete, 0, kNone, KeyAction::Key, 0, 83},
    {"Shift+Left", kLeft, 0, kShift, KeyAction::Key, 0, 75},
    {"Ctrl+Left", kLeft, 0, kCtrl, KeyAction::Key, 0, 115},
    {"Alt+Up", kUp, 0, kAlt, KeyAction::Key, 0, 152},
    {"Ctrl+Alt+Left: Alt wins, as in the BIOS", kLeft, 0, KeyModifiers{false, true, true, false},
     KeyAction::Key, 0, 155},
    {"F1", kF1, 0, kNone, KeyAction::Key, 0, 59},
    {"F10", kF10, 0, kNone, KeyAction::Key, 0, 68},
    {"F11", kF11, 0, kNone, KeyAction::Key, 0, 133},
    {"F12", kF12, 0, kNone, KeyAction::Key, 0, 134},
    {"Shift+F1", kF1, 0, kShift, KeyAction::Key, 0, 84},
    {"Ctrl+F10", kF10, 0, kCtrl, KeyAction::Key, 0, 103},
    {"Alt+F4", kF4, 0, kAlt, KeyAction::Key, 0, 107},
    {"Alt+F12", kF12, 0, kAlt, KeyAction::Key, 0, 140},
    {"Ctrl+A", kA, 'a', kCtrl, KeyAction::Key, 1, 30},
    {"Ctrl+K", kK, 'k', kCtrl, KeyAction::Key, 11, 37},
    {"Alt+X", kX, 'x', kAlt, KeyAction::Key, 0, 45},
    {"Alt+1", k1, '1', kAlt, KeyAction::Key, 0, 120},
    {"Alt+0", k0, '0', kAlt, KeyAction::Key, 0, 129},
    {"Alt+-", kMinus, '-', kAlt, KeyAction::Key, 0, 130},
    // The keypad without Num Lock: the grey keys printed on it.
    {"keypad 1 as End", kKeypad1, 0, kNone, KeyAction::Key, 0, 79},
    {"keypad 2 as Down", kKeypad2, 0, kNone, KeyAction::Key, 0, 80},
    {"keypad 3 as Page Down", kKeypad3, 0, kNone, KeyAction::Key, 0, 81},
    {"keypad 4 as Left", kKeypad4, 0, kNone, KeyAction::Key, 0, 75},
    {"keypad 5 without Num Lock", kKeypad5, 0, kNone, KeyAction::None, 0, 0},
    {"keypad 6 as Right", kKeypad6, 0, kNone, KeyAction::Key, 0, 77},
    {"keypad 7 as Home", kKeypad7, 0, kNone, KeyAction::Key, 0, 71},
    {"keypad 8 as Up", kKeypad8, 0, kNone, KeyAction::Key, 0, 72},
    {"keypad 9 as Page Up", kKeypad9, 0, kNone, KeyAction::Key, 0, 73},
    {"keypad 0 as Insert", kKeypad0, 0, kNone, KeyAction::Key, 0, 82},
    {"keypad . as Delete", kKeypadPeriod, 0, kNone, KeyAction::Key, 0, 83},
    {"keypad 8 with Num Lock types", kKeypad8, 0, kNumLock, KeyAction::Text, 0, 72},
    {"K types", kK, 'k', kNone, KeyAction::Text, 0, 37},
    {"Shift+K types", kK, 'k', kShift, KeyAction::Text, 0, 37},
    {"Space types", kSpace, ' ', kNone, KeyAction::Text, 0, 57},
    {"Ctrl+C", kC, 'c', kCtrl, KeyAction::Break, 0, 0},
    {"Ctrl+Break", kPause, 0, kCtrl, KeyAction::Break, 0, 0},
    {"Cancel", kCancel, 0, kNone, KeyAction::Break, 0, 0},
    {"Ctrl+C on a layout with C elsewhere", kX, 'c', kCtrl, KeyAction::Break, 0, 0},
    {"Alt+Enter", kReturn, 13, kAlt, KeyAction::ToggleFullscreen, 0, 0},
    {"Alt+keypad Enter", kKeypadEnter, 13, kAlt, KeyAction::ToggleFullscreen, 0, 0},
    {"Shift alone", kLeftShift, 0, kShift, KeyAction::None, 0, 0},
    {"Pause alone", kPause, 0, kNone, KeyAction::None, 0, 0},
};

TEST(PcKeys, KeyDown) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeyResult result = TranslateKeyDown(c.usage, c.layout_char, c.modifiers);
    // Cast to int so that a failure prints plain numbers for the two actions.
    EXPECT_EQ(static_cast<int>(result.action), static_cast<int>(c.action));
    if (c.action == KeyAction::Key || c.action == KeyAction::Text) {
      EXPECT_EQ(result.char_code, c.char_code);
      EXPECT_EQ(result.scan_code, c.scan_code);
    }
  }
}

TEST(PcKeys, TextKeepsPrintableAscii) {
  struct TextCase {
    const char* utf8;
    std::string codes;
  } cases[] = {
      {"k", "k"},
      {"P", "P"},
      {"a\xC3\xA9 b", "a b"},      // é has no code of its own here
      {"\xC5\xBD", ""},            // Ž
      {"~\x7F\t", "~"},            // control characters are keys, not text
      {"\xF0\x9F\x98\x80z", "z"},  // a four-byte character
  };
  // Characters outside printable ASCII vanish whole, without a substitute: the two bytes of é
  // leave "a b", and the four-byte character leaves only the z behind it. None of their bytes may
  // slip through as a code of its own.
  for (const TextCase& c : cases) {
    uint8_t out[32];
    int n = hosts::common::TextToCharCodes(c.utf8, out, static_cast<int>(sizeof out));
    // The string is built from the returned count, so the output needs no terminating zero, and a
    // count of 0 gives the empty string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.codes) << c.utf8;
  }
  uint8_t two[2];
  // Four characters for a buffer of two: the count stops at the room given, and the rest of the
  // text is dropped.
  EXPECT_EQ(hosts::common::TextToCharCodes("abcd", two, 2), 2);
}

}  // namespace
