#include "platform/terminal_keys.h"

#include <cstring>

#include "platform/pc_scan_codes.h"

namespace platform {
namespace {

PcKey Grey(GreyKey key, PcShiftState state) {
  return PcKey{0, GreyKeyScanCode(key, state)};
}

PcKey Function(int number, PcShiftState state) {
  return PcKey{0, FunctionKeyScanCode(number, state)};
}

// The modifier parameter of xterm's sequences ("ESC [ 1 ; 5 D" is Ctrl+Left):
// 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8 (taken as Alt).
PcShiftState ShiftState(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  return PcShiftState{(bits & 1) != 0, (bits & 4) != 0, (bits & 10) != 0};
}

// The key of a final letter: "ESC [ A", "ESC O A", "ESC [ 1 ; 5 A" and so on.
bool LetterKey(uint8_t letter, PcShiftState state, PcKey& key) {
  switch (letter) {
    case 'A':
      key = Grey(GreyKey::Up, state);
      return true;
    case 'B':
      key = Grey(GreyKey::Down, state);
      return true;
    case 'C':
      key = Grey(GreyKey::Right, state);
      return true;
    case 'D':
      key = Grey(GreyKey::Left, state);
      return true;
    case 'H':
      key = Grey(GreyKey::Home, state);
      return true;
    case 'F':
      key = Grey(GreyKey::End, state);
      return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      key = Function(letter - 'P' + 1, state);
      return true;
    default:
      return false;
  }
}

// The key of "ESC [ n ~" or "ESC [ n ; m ~".
bool TildeKey(int n, PcShiftState state, PcKey& key) {
  switch (n) {
    case 1:
    case 7:
      key = Grey(GreyKey::Home, state);
      return true;
    case 2:
      key = Grey(GreyKey::Insert, state);
      return true;
    case 3:
      key = Grey(GreyKey::Delete, state);
      return true;
    case 4:
    case 8:
      key = Grey(GreyKey::End, state);
      return true;
    case 5:
      key = Grey(GreyKey::PageUp, state);
      return true;
    case 6:
      key = Grey(GreyKey::PageDown, state);
      return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      key = Function(n - 10, state);
      return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      key = Function(n - 11, state);
      return true;
    case 23:
    case 24:
      key = Function(n - 12, state);
      return true;
    default:
      return false;
  }
}

// The numbers between the introducer and the final byte, "n" or "n ; m":
// the first two, 0 where absent.
void Parameters(const uint8_t* bytes, int count, int& first, int& second) {
  first = second = 0;
  int* number = &first;
  for (int i = 0; i < count; ++i) {
    if (bytes[i] == ';') {
      if (number == &second) return;
      number = &second;
    } else if (bytes[i] >= '0' && bytes[i] <= '9' && *number < 1000) {
      *number = *number * 10 + (bytes[i] - '0');
    }
  }
}

PcKey Plain(uint8_t byte) {
  if (byte == 127) return PcKey{8, 14};    // the terminal's Backspace
  if (byte == '\n') return PcKey{13, 28};  // Enter
  // Ctrl+@ (Ctrl+Space, Ctrl+2): the PC's keyboard has no character 0 and
  // gives it as the extended key 3 instead.
  if (byte == 0) return PcKey{0, 3};
  return PcKey{byte, 0};
}

// Decodes the whole pending sequence once it is complete. Returns false while
// more bytes are needed; true when done, with *has_key telling if it was a key.
bool Complete(const TerminalKeyDecoder& d, PcKey& key, bool& has_key) {
  has_key = false;
  if (d.pending_count < 3) return false;
  uint8_t intro = d.pending[1];
  uint8_t last = d.pending[d.pending_count - 1];
  // The Linux console's F1 to F5: "ESC [ [ A" to "ESC [ [ E".
  if (intro == '[' && d.pending[2] == '[') {
    if (d.pending_count < 4) return false;
    has_key = last >= 'A' && last <= 'E';
    if (has_key) key = Function(last - 'A' + 1, PcShiftState{});
    return true;
  }
  // Parameters and intermediates come before the final byte.
  if (last < 0x40 || last > 0x7E) return false;
  int first = 0, second = 0;
  Parameters(d.pending + 2, d.pending_count - 3, first, second);
  if (intro == 'O') {
    // Some terminals put the modifier straight after the O: "ESC O 5 D".
    has_key = LetterKey(last, ShiftState(first), key);
  } else if (last == '~') {
    has_key = TildeKey(first, ShiftState(second), key);
  } else {
    has_key = LetterKey(last, ShiftState(second), key);
  }
  return true;
}

}  // namespace

bool DecoderWaiting(const TerminalKeyDecoder& decoder) {
  return decoder.pending_count > 0;
}

int DecodeTerminalByte(TerminalKeyDecoder& d, uint8_t byte, uint64_t now_us, PcKey keys[2]) {
  d.last_byte_us = now_us;
  if (d.pending_count == 0) {
    if (byte == 27) {
      d.pending[d.pending_count++] = byte;
      return 0;
    }
    if (byte >= 0x80) return 0;  // no PC key for the bytes of other characters
    keys[0] = Plain(byte);
    return 1;
  }
  if (d.pending_count == 1) {
    if (byte == '[' || byte == 'O') {
      d.pending[d.pending_count++] = byte;
      return 0;
    }
    // Escape followed by something that starts no sequence: the Escape key,
    // then the byte on its own.
    d.pending_count = 0;
    keys[0] = PcKey{27, 1};
    if (byte == 27) {
      d.pending[d.pending_count++] = byte;
      return 1;
    }
    if (byte >= 0x80) return 1;
    keys[1] = Plain(byte);
    return 2;
  }
  if (d.pending_count == static_cast<int>(sizeof d.pending)) {
    d.pending_count = 0;  // too long to be a key: dropped
    return 0;
  }
  d.pending[d.pending_count++] = byte;
  PcKey key;
  bool has_key = false;
  if (!Complete(d, key, has_key)) return 0;
  d.pending_count = 0;
  if (!has_key) return 0;
  keys[0] = key;
  return 1;
}

int DecodeTerminalTimeout(TerminalKeyDecoder& d, uint64_t now_us, PcKey keys[2]) {
  if (d.pending_count == 0 || now_us < d.last_byte_us + kEscapeTimeoutUs) return 0;
  int n = 0;
  if (d.pending_count == 1) {
    keys[n++] = PcKey{27, 1};
  } else if (d.pending_count == 2) {
    // Escape and one more byte with nothing after: Alt and a key, as the
    // terminal sends it; the PC would see the key alone after Escape.
    keys[n++] = PcKey{27, 1};
    keys[n++] = Plain(d.pending[1]);
  }
  d.pending_count = 0;
  return n;
}

}  // namespace platform
