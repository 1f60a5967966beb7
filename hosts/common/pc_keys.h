// The keys of a desktop or a browser to the PC's keyboard codes. Keys are
// named by their USB HID usage (which SDL's scancodes are, and to which the
// browser's key codes map), so this knows nothing of SDL or the browser.
#pragma once

#include <cstdint>

namespace hosts::common {

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;  // the left Alt: the right one may be AltGr, which types text
  bool num_lock = false;
};

enum class KeyAction : uint8_t {
  Text,              // the key's character comes as text; scan_code goes with it
  Key,               // char_code and scan_code, as the PC gives them
  Break,             // Ctrl-C, Ctrl-Break
  ToggleFullscreen,  // Alt+Enter, the host's own
  None,              // no PC key (a modifier alone, Caps Lock...)
};

struct KeyResult {
  KeyAction action = KeyAction::None;
  uint8_t char_code = 0;
  uint8_t scan_code = 0;
};

// A key pressed (or repeated). usage: its USB HID usage; layout_char: the
// lower-case character the keyboard layout puts on it (0 if none), so that
// Ctrl+letter follows the layout.
KeyResult TranslateKeyDown(int usage, uint32_t layout_char, KeyModifiers modifiers);

// The USB HID usage of the key a browser names by its KeyboardEvent.code
// ("KeyA", "ArrowLeft", "F12"), so that the page's keys go through the same
// translation as the window's; 0 for a code without one.
int UsageOfDomCode(const char* code);

// Typed text (UTF-8) to character codes: printable ASCII only, as the PC's
// keyboard gives no others. Returns how many were written (at most capacity).
int TextToCharCodes(const char* utf8, uint8_t* out, int capacity);

}  // namespace hosts::common
