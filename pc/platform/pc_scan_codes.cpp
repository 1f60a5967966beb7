#include "platform/pc_scan_codes.h"

namespace platform {
namespace {

struct GreyCodes {
  uint8_t plain, ctrl, alt;
};
constexpr GreyCodes kGreyCodes[] = {
    {82, 146, 162},  // Insert
    {71, 119, 151},  // Home
    {73, 132, 153},  // Page Up
    {83, 147, 163},  // Delete
    {79, 117, 159},  // End
    {81, 118, 161},  // Page Down
    {77, 116, 157},  // Right
    {75, 115, 155},  // Left
    {80, 145, 160},  // Down
    {72, 141, 152},  // Up
};

}  // namespace

uint8_t GreyKeyScanCode(GreyKey key, PcShiftState state) {
  const GreyCodes& codes = kGreyCodes[static_cast<int>(key)];
  return state.alt ? codes.alt : state.ctrl ? codes.ctrl : codes.plain;
}

uint8_t FunctionKeyScanCode(int number, PcShiftState state) {
  // F1 to F10 are 59 to 68 alone, then 84, 94, 104 with Shift, Ctrl, Alt;
  // F11 and F12 came later and got 133 and 134, then 135, 137, 139.
  if (number <= 10) {
    int base = state.alt ? 104 : state.ctrl ? 94 : state.shift ? 84 : 59;
    return static_cast<uint8_t>(base + number - 1);
  }
  int base = state.alt ? 139 : state.ctrl ? 137 : state.shift ? 135 : 133;
  return static_cast<uint8_t>(base + number - 11);
}

}  // namespace platform
