#include "platform/keyboard.h"

namespace platform {
namespace {

// Sixteen slots, one always free, so fifteen keys of typeahead, as on the PC.
constexpr int kKeyboardSlots = 16;
PcKey keyboard_buffer[kKeyboardSlots];
int keyboard_head = 0;
int keyboard_tail = 0;
bool scan_code_held = false;
uint8_t held_scan_code = 0;

// Polls since a key was taken from the buffer, or came into it.
int polls_since_key_read = kPollsPerPass;

}  // namespace

void KeyboardPut(PcKey key) {
  // A pass's worth of polls go on without waiting, so that the main loop
  // comes to the key at once, whichever of its polls took it.
  polls_since_key_read = 0;
  int next = (keyboard_tail + 1) % kKeyboardSlots;
  if (next == keyboard_head) return;
  keyboard_buffer[keyboard_tail] = key;
  keyboard_tail = next;
}

bool KeyboardEmpty() {
  return keyboard_head == keyboard_tail;
}

PcKey KeyboardTake() {
  PcKey key = keyboard_buffer[keyboard_head];
  keyboard_head = (keyboard_head + 1) % kKeyboardSlots;
  polls_since_key_read = 0;
  return key;
}

void HoldScanCode(uint8_t scan_code) {
  scan_code_held = true;
  held_scan_code = scan_code;
}

bool ScanCodeHeld() {
  return scan_code_held;
}

uint8_t TakeHeldScanCode() {
  scan_code_held = false;
  // A read like any other: the keys behind it come one a pass, unwaited.
  polls_since_key_read = 0;
  return held_scan_code;
}

bool KeyboardSettled() {
  return polls_since_key_read >= kPollsPerPass;
}

void CountKeyboardPoll() {
  if (polls_since_key_read < kPollsPerPass) ++polls_since_key_read;
}

void ResetKeyboard() {
  keyboard_head = keyboard_tail = 0;
  scan_code_held = false;
  held_scan_code = 0;
  polls_since_key_read = kPollsPerPass;
}

}  // namespace platform
