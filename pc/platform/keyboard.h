// The BIOS keyboard buffer, which the host's keys fill and ReadKey empties,
// and the scan code an extended key leaves for the next ReadKey.
#pragma once

#include <cstdint>

#include "platform/terminal_keys.h"

namespace platform {

// Polls in one pass of the program's main loop: after a key came or was read,
// this many polls go on without waiting, as more keys may follow one a pass.
inline constexpr int kPollsPerPass = 4;

// Puts a key into the buffer; a key typed into a full buffer is lost.
void KeyboardPut(PcKey key);
bool KeyboardEmpty();
PcKey KeyboardTake();

// The scan code that ReadKey gives at its next call after an extended key's 0.
void HoldScanCode(uint8_t scan_code);
bool ScanCodeHeld();
uint8_t TakeHeldScanCode();

// A pass's worth of polls have gone by since a key came or was read, so that
// a poll may wait for the host. CountKeyboardPoll counts one poll.
bool KeyboardSettled();
void CountKeyboardPoll();

void ResetKeyboard();

}  // namespace platform
