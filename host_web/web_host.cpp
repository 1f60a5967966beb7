#include "web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "platform/video.h"

namespace web_host {

using platform::HostEvent;
using platform::HostEventKind;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::MouseButton;

namespace {

// The page's side of the host lives in page.js (the Page object); these are
// the calls into it.

// clang-format off
EM_JS(int, PageOpenScreen, (), { return Page.openScreen() ? 1 : 0; });
EM_JS(void, PageCloseScreen, (), { Page.closeScreen(); });
EM_JS(void, PageConsoleWrite, (const char* bytes, int count), {
  Page.consoleWrite(HEAPU8.subarray(bytes, bytes + count));
});
EM_JS(void, PageQueueFrame, (const uint8_t* rgba, int x1, int y1, int x2, int y2,
                             int cursor_visible, int cursor_x, int cursor_y), {
  Page.queueFrame(rgba, x1, y1, x2, y2, cursor_visible !== 0, cursor_x, cursor_y);
});
EM_JS(int, PageToScreen, (int client_x, int client_y, int* x, int* y), {
  var p = Page.toScreen(client_x, client_y);
  HEAP32[x >> 2] = p.x;
  HEAP32[y >> 2] = p.y;
  return p.inside ? 1 : 0;
});
EM_JS(int, PageHasSelection, (), { return Page.hasSelection() ? 1 : 0; });
EM_JS(int, PageAudioAvailable, (), { return Page.audioAvailable() ? 1 : 0; });
EM_JS(void, PageTone, (int hz, double time_s), { Page.tone(hz, time_s); });
EM_JS(void, PagePlaySamples, (const uint8_t* samples, int count, double rate_hz), {
  Page.playSamples(HEAPU8.subarray(samples, samples + count), rate_hz);
});
EM_JS(void, PageShutdown, (int exit_code), { Page.shutdown(exit_code); });
// clang-format on

// The longest sleep between two looks at the input queue: events reach the
// queue while the program sleeps and are seen at the next wake-up. While the
// player is at it, a short step keeps every answer within a display frame;
// once the input has rested a while, a longer one keeps the idle page cheap
// (each wake-up costs the browser a timer task) and delays only the first
// event after the rest.
constexpr uint64_t kActiveStepMs = 8;
constexpr uint64_t kRestingStepMs = 50;
constexpr uint64_t kRestAfterUs = 1000000;
// A program that polls without ever waiting would freeze the page; after this
// long without a sleep, a poll lets the browser run once.
constexpr uint64_t kLongestBusyUs = 50000;

// The framebuffer as the canvas wants it: red, green, blue, alpha per pixel.
uint8_t rgba_frame[kScreenWidth * kScreenHeight * 4];

WebHost* the_host = nullptr;

// Set 1 scan codes of the US layout, by the key's position ("KeyA", "Digit1").
struct ScanCode {
  const char* code;
  uint8_t scan;
};
constexpr ScanCode kScanCodes[] = {
    {"Digit1", 2},     {"Digit2", 3},     {"Digit3", 4},       {"Digit4", 5},        {"Digit5", 6},
    {"Digit6", 7},     {"Digit7", 8},     {"Digit8", 9},       {"Digit9", 10},       {"Digit0", 11},
    {"Minus", 12},     {"Equal", 13},     {"KeyQ", 16},        {"KeyW", 17},         {"KeyE", 18},
    {"KeyR", 19},      {"KeyT", 20},      {"KeyY", 21},        {"KeyU", 22},         {"KeyI", 23},
    {"KeyO", 24},      {"KeyP", 25},      {"BracketLeft", 26}, {"BracketRight", 27}, {"KeyA", 30},
    {"KeyS", 31},      {"KeyD", 32},      {"KeyF", 33},        {"KeyG", 34},         {"KeyH", 35},
    {"KeyJ", 36},      {"KeyK", 37},      {"KeyL", 38},        {"Semicolon", 39},    {"Quote", 40},
    {"Backquote", 41}, {"Backslash", 43}, {"KeyZ", 44},        {"KeyX", 45},         {"KeyC", 46},
    {"KeyV", 47},      {"KeyB", 48},      {"KeyN", 49},        {"KeyM", 50},         {"Comma", 51},
    {"Period", 52},    {"Slash", 53},     {"Space", 57},
};

// Keys with a name instead of a character: their character code (0 for an
// extended key) and scan code.
struct NamedKey {
  const char* name;
  uint8_t char_code;
  uint8_t scan;
};
constexpr NamedKey kNamedKeys[] = {
    {"Escape", 27, 1},    {"Backspace", 8, 14}, {"Tab", 9, 15},        {"Enter", 13, 28},
    {"F1", 0, 59},        {"F2", 0, 60},        {"F3", 0, 61},         {"F4", 0, 62},
    {"F5", 0, 63},        {"F6", 0, 64},        {"F7", 0, 65},         {"F8", 0, 66},
    {"F9", 0, 67},        {"F10", 0, 68},       {"Home", 0, 71},       {"ArrowUp", 0, 72},
    {"PageUp", 0, 73},    {"ArrowLeft", 0, 75}, {"ArrowRight", 0, 77}, {"End", 0, 79},
    {"ArrowDown", 0, 80}, {"PageDown", 0, 81},  {"Insert", 0, 82},     {"Delete", 0, 83},
};

uint8_t ScanCodeOf(const char* code) {
  for (const ScanCode& entry : kScanCodes) {
    if (std::strcmp(entry.code, code) == 0) return entry.scan;
  }
  return 0;
}

// The character of a key that types one ASCII character; -1 for any other.
// Beyond ASCII the PC's keyboard gives the codes of its own code page, which
// the browser does not know.
int AsciiCharacter(const char* key) {
  auto* bytes = reinterpret_cast<const unsigned char*>(key);
  if (bytes[0] == 0 || bytes[0] >= 0x80 || bytes[1] != 0) return -1;
  return bytes[0];
}

HostEvent KeyEvent(uint8_t char_code, uint8_t scan) {
  HostEvent event;
  event.kind = HostEventKind::Key;
  event.char_code = char_code;
  event.scan_code = scan;
  return event;
}

// What a key press gives the PC: sets event and produced when the PC gets
// one. Returns whether the page keeps the key from the browser.
bool TranslateKey(const EmscriptenKeyboardEvent& key, HostEvent& event, bool& produced) {
  produced = false;
  if (key.altKey || key.metaKey) return false;  // the browser's and the desktop's shortcuts
  if (key.ctrlKey) {
    bool break_key = std::strcmp(key.key, "Pause") == 0 || std::strcmp(key.key, "Cancel") == 0;
    // Control-C breaks, unless the player is copying text from the page.
    if (std::strcmp(key.code, "KeyC") == 0 && !PageHasSelection()) break_key = true;
    if (break_key) {
      event = HostEvent{};
      event.kind = HostEventKind::Break;
      produced = true;
      return true;
    }
    // Control and a letter: its control code; the browser keeps its shortcut.
    int c = AsciiCharacter(key.key);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c >= 'A' && c <= 'Z') {
      event = KeyEvent(static_cast<uint8_t>(c & 0x1F), ScanCodeOf(key.code));
      produced = true;
    }
    return false;
  }
  for (const NamedKey& named : kNamedKeys) {
    if (std::strcmp(named.name, key.key) == 0) {
      uint8_t char_code = named.char_code;
      uint8_t scan = named.scan;
      if (scan == 15 && key.shiftKey) char_code = 0;  // Shift-Tab is extended
      event = KeyEvent(char_code, scan);
      produced = true;
      // Reloading stays the browser's.
      return scan != 63;
    }
  }
  int c = AsciiCharacter(key.key);
  if (c < 0) return false;
  event = KeyEvent(static_cast<uint8_t>(c), ScanCodeOf(key.code));
  produced = true;
  return true;
}

EM_BOOL OnKeyDown(int /*type*/, const EmscriptenKeyboardEvent* key, void* /*data*/) {
  HostEvent event;
  bool produced = false;
  bool keep = TranslateKey(*key, event, produced);
  if (produced) the_host->Queue(event);
  return keep ? EM_TRUE : EM_FALSE;
}

MouseButton ButtonOf(unsigned short dom_button) {
  switch (dom_button) {
    case 1:
      return MouseButton::Middle;
    case 2:
      return MouseButton::Right;
    default:
      return MouseButton::Left;
  }
}

int ButtonBit(MouseButton button) {
  return 1 << static_cast<int>(button);
}

// Where a mouse event points, in screen pixels, clamped to the screen;
// true when it lies over the screen.
bool ScreenPoint(const EmscriptenMouseEvent& mouse, int16_t& x, int16_t& y) {
  int sx = 0;
  int sy = 0;
  bool inside =
      PageToScreen(static_cast<int>(mouse.clientX), static_cast<int>(mouse.clientY), &sx, &sy) != 0;
  x = static_cast<int16_t>(sx);
  y = static_cast<int16_t>(sy);
  return inside;
}

HostEvent MouseEvent(HostEventKind kind, int16_t x, int16_t y, MouseButton button) {
  HostEvent event;
  event.kind = kind;
  event.x = x;
  event.y = y;
  event.button = button;
  return event;
}

// Presses count only on the screen; moves and releases are followed over the
// whole page while a button is held, as a window captures the mouse.
EM_BOOL OnMouseDown(int /*type*/, const EmscriptenMouseEvent* mouse, void* /*data*/) {
  if (mouse->button > 2) return EM_FALSE;
  int16_t x = 0;
  int16_t y = 0;
  if (!ScreenPoint(*mouse, x, y)) return EM_FALSE;
  MouseButton button = ButtonOf(mouse->button);
  the_host->SetButtonDown(ButtonBit(button), true);
  the_host->PointerAt(x, y);
  the_host->Queue(MouseEvent(HostEventKind::ButtonPressed, x, y, button));
  return EM_TRUE;
}

EM_BOOL OnMouseUp(int /*type*/, const EmscriptenMouseEvent* mouse, void* /*data*/) {
  if (mouse->button > 2) return EM_FALSE;
  MouseButton button = ButtonOf(mouse->button);
  // Only the release of a press the screen took.
  if (!the_host->ButtonDown(ButtonBit(button))) return EM_FALSE;
  int16_t x = 0;
  int16_t y = 0;
  ScreenPoint(*mouse, x, y);
  the_host->SetButtonDown(ButtonBit(button), false);
  the_host->PointerAt(x, y);
  the_host->Queue(MouseEvent(HostEventKind::ButtonReleased, x, y, button));
  return EM_FALSE;
}

EM_BOOL OnMouseMove(int /*type*/, const EmscriptenMouseEvent* mouse, void* /*data*/) {
  int16_t x = 0;
  int16_t y = 0;
  bool inside = ScreenPoint(*mouse, x, y);
  if (!inside && !the_host->AnyButtonDown()) return EM_FALSE;
  if (x == the_host->pointer_x() && y == the_host->pointer_y()) return EM_FALSE;
  the_host->PointerAt(x, y);
  the_host->Queue(MouseEvent(HostEventKind::PointerMoved, x, y, MouseButton::Left));
  return EM_FALSE;
}

EM_BOOL OnBlur(int /*type*/, const EmscriptenFocusEvent* /*focus*/, void* /*data*/) {
  the_host->SetButtonDown(~0, false);
  HostEvent event;
  event.kind = HostEventKind::FocusLost;
  the_host->Queue(event);
  return EM_FALSE;
}

}  // namespace

void WebHost::Start() {
  the_host = this;
  const char* screen = "#screen";
  emscripten_set_mousedown_callback(screen, nullptr, EM_FALSE, OnMouseDown);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouseUp);
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnMouseMove);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKeyDown);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnBlur);
  last_sleep_us_ = NowUs();
}

void WebHost::Queue(const HostEvent& event) {
  last_input_us_ = NowUs();
  // Consecutive moves: only the last position matters.
  HostEvent* newest = events_.Newest();
  if (event.kind == HostEventKind::PointerMoved && newest != nullptr &&
      newest->kind == HostEventKind::PointerMoved) {
    *newest = event;
    return;
  }
  // Full only when the program stopped looking; then new input is dropped.
  events_.Push(event);
}

void WebHost::SetButtonDown(int button_bit, bool down) {
  if (down) {
    buttons_down_ |= button_bit;
  } else {
    buttons_down_ &= ~button_bit;
  }
}

uint64_t WebHost::NowUs() {
  return static_cast<uint64_t>(emscripten_get_now() * 1000.0);
}

void WebHost::Sleep(uint32_t ms) {
  emscripten_sleep(ms);
  last_sleep_us_ = NowUs();
}

bool WebHost::TakeEvent(HostEvent& event) {
  // A press and its release that arrive together (a tap) are kept apart by
  // the PC's mouse driver, which holds the release until the press is seen.
  return events_.Pop(event);
}

bool WebHost::WaitEvent(HostEvent& event, uint32_t timeout_us) {
  if (TakeEvent(event)) return true;
  uint64_t now = NowUs();
  if (timeout_us == 0) {
    if (now - last_sleep_us_ < kLongestBusyUs) return false;
    Sleep(0);
    return TakeEvent(event);
  }
  uint64_t deadline = now + timeout_us;
  while (now < deadline) {
    uint64_t step_ms = now - last_input_us_ < kRestAfterUs ? kActiveStepMs : kRestingStepMs;
    // The wait in even steps: no short tail that wakes the page for nothing.
    uint64_t left_ms = (deadline - now + 999) / 1000;
    uint64_t steps = (left_ms + step_ms - 1) / step_ms;
    Sleep(static_cast<uint32_t>((left_ms + steps - 1) / steps));
    if (TakeEvent(event)) return true;
    now = NowUs();
  }
  return false;
}

bool WebHost::OpenWindow() {
  window_open_ = PageOpenScreen() != 0;
  return window_open_;
}

void WebHost::CloseWindow() {
  if (!window_open_) return;
  window_open_ = false;
  PageCloseScreen();
}

void WebHost::Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
                      platform::CursorState cursor) {
  if (!window_open_) return;
  platform::ScreenRect bounds;
  for (int i = 0; i < dirty.count; ++i) {
    const platform::ScreenRect& r = dirty.rects[i];
    for (int y = r.y1; y <= r.y2; ++y) {
      const uint8_t* from = framebuffer + y * kScreenWidth;
      uint8_t* to = rgba_frame + (y * kScreenWidth + r.x1) * 4;
      for (int x = r.x1; x <= r.x2; ++x) {
        const platform::Rgb& rgb = platform::kVgaPalette[from[x] & 15];
        to[0] = rgb.r;
        to[1] = rgb.g;
        to[2] = rgb.b;
        to[3] = 255;
        to += 4;
      }
    }
    if (bounds.Empty()) {
      bounds = r;
    } else {
      if (r.x1 < bounds.x1) bounds.x1 = r.x1;
      if (r.y1 < bounds.y1) bounds.y1 = r.y1;
      if (r.x2 > bounds.x2) bounds.x2 = r.x2;
      if (r.y2 > bounds.y2) bounds.y2 = r.y2;
    }
  }
  // The page blits at its next animation frame, the dirty parts of all
  // presents since the last one together.
  PageQueueFrame(rgba_frame, bounds.x1, bounds.y1, bounds.x2, bounds.y2, cursor.visible ? 1 : 0,
                 cursor.x, cursor.y);
}

bool WebHost::OpenAudio() {
  if (!audio_asked_) {
    audio_asked_ = true;
    audio_available_ = PageAudioAvailable() != 0;
  }
  return audio_available_;
}

void WebHost::SpeakerTone(uint16_t hz, uint64_t time_us) {
  if (!audio_available_) return;
  PageTone(hz, static_cast<double>(time_us) / 1e6);
}

void WebHost::PlaySamples(const uint8_t* samples, size_t count, double rate_hz) {
  if (!audio_available_ || rate_hz <= 0) return;
  PagePlaySamples(samples, static_cast<int>(count), rate_hz);
  // The card's end, by the clock the PC asks with; the page plays them as
  // soon as its audio runs.
  samples_end_us_ = NowUs() + static_cast<uint64_t>(static_cast<double>(count) * 1e6 / rate_hz);
}

bool WebHost::SamplesPlaying() {
  return audio_available_ && NowUs() < samples_end_us_;
}

bool WebHost::ConsoleOut(const char* bytes, size_t count) {
  PageConsoleWrite(bytes, static_cast<int>(count));
  return true;
}

void WebHost::Shutdown(int exit_code) {
  emscripten_html5_remove_all_event_listeners();
  if (audio_available_) PageTone(0, static_cast<double>(NowUs()) / 1e6);
  // A stop in graphics mode leaves the screen as it was, as the PC did, with
  // the report in the text panel above it.
  PageShutdown(exit_code);
}

}  // namespace web_host
