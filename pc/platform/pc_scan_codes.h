// The scan codes that the PC's keyboard BIOS gives for its extended keys,
// alone and with a shift key held, for every source of keys: the window's
// and the terminal's.
#pragma once

#include <cstdint>

namespace platform {

struct PcShiftState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// In the order of their USB HID usages, Insert (73) to Up (82).
enum class GreyKey : uint8_t { Insert, Home, PageUp, Delete, End, PageDown, Right, Left, Down, Up };

// As the BIOS tests them: Alt first, then Ctrl; Shift changes no grey key.
uint8_t GreyKeyScanCode(GreyKey key, PcShiftState state);
// number: 1 to 12.
uint8_t FunctionKeyScanCode(int number, PcShiftState state);

}  // namespace platform
