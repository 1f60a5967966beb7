#include "platform/terminal_keys.h"

#include <cstring>

namespace platform {
namespace {

// Scan codes of the PC's extended keys.
constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
constexpr uint8_t kHome = 71, kEnd = 79, kPageUp = 73, kPageDown = 81;
constexpr uint8_t kInsert = 82, kDelete = 83;
constexpr uint8_t kF1 = 59;  // F1 to F10 are 59 to 68
constexpr uint8_t kF11 = 133, kF12 = 134;

PcKey Extended(uint8_t scan) {
  return PcKey{0, scan};
}

// The key of a final letter: "ESC [ A", "ESC O A", "ESC [ 1 ; 5 A" and so on.
bool LetterKey(uint8_t letter, PcKey& key) {
  switch (letter) {
    case 'A':
      key = Extended(kUp);
      return true;
    case 'B':
      key = Extended(kDown);
      return true;
    case 'C':
      key = Extended(kRight);
      return true;
    case 'D':
      key = Extended(kLeft);
      return true;
    case 'H':
      key = Extended(kHome);
      return true;
    case 'F':
      key = Extended(kEnd);
      return true;
    case 'P':
      key = Extended(kF1);
      return true;
    case 'Q':
      key = Extended(kF1 + 1);
      return true;
    case 'R':
      key = Extended(kF1 + 2);
      return true;
    case 'S':
      key = Extended(kF1 + 3);
      return true;
    default:
      return false;
  }
}

// The key of "ESC [ n ~".
bool TildeKey(int n, PcKey& key) {
  switch (n) {
    case 1:
    case 7:
      key = Extended(kHome);
      return true;
    case 2:
      key = Extended(kInsert);
      return true;
    case 3:
      key = Extended(kDelete);
      return true;
    case 4:
    case 8:
      key = Extended(kEnd);
      return true;
    case 5:
      key = Extended(kPageUp);
      return true;
    case 6:
      key = Extended(kPageDown);
      return true;
    case 11:
    case 12:
    case 13:
    case 14:
      key = Extended(static_cast<uint8_t>(kF1 + n - 11));
      return true;
    case 15:
      key = Extended(kF1 + 4);
      return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      key = Extended(static_cast<uint8_t>(kF1 + 5 + n - 17));
      return true;
    case 23:
      key = Extended(kF11);
      return true;
    case 24:
      key = Extended(kF12);
      return true;
    default:
      return false;
  }
}

PcKey Plain(uint8_t byte) {
  if (byte == 127) return PcKey{8, 14};    // the terminal's Backspace
  if (byte == '\n') return PcKey{13, 28};  // Enter
  return PcKey{byte, 0};
}

// Decodes the whole pending sequence once it is complete. Returns false while
// more bytes are needed; true when done, with *has_key telling if it was a key.
bool Complete(const TerminalKeyDecoder& d, PcKey& key, bool& has_key) {
  has_key = false;
  if (d.pending_count < 2) return false;
  uint8_t intro = d.pending[1];
  if (intro == 'O') {
    if (d.pending_count < 3) return false;
    has_key = LetterKey(d.pending[2], key);
    return true;
  }
  if (intro != '[') return false;  // handled by the caller as Alt+key
  if (d.pending_count < 3) return false;
  uint8_t last = d.pending[d.pending_count - 1];
  if (last >= 0x40 && last <= 0x7E) {
    if (last == '~') {
      int n = 0;
      for (int i = 2; i < d.pending_count - 1 && d.pending[i] >= '0' && d.pending[i] <= '9'; ++i) {
        n = n * 10 + (d.pending[i] - '0');
      }
      has_key = TildeKey(n, key);
    } else {
      has_key = LetterKey(last, key);
    }
    return true;
  }
  return false;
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
