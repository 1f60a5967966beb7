#include "web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "host_common/audio_mix.h"
#include "host_common/cursor.h"
#include "host_common/frame_convert.h"
#include "host_common/pc_keys.h"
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
EM_JS(void, PageSetCursor, (const uint8_t* rgba, int width, int height), {
  Page.setCursor(HEAPU8.slice(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, PageSetAudioLevels, (double speaker, double card), {
  Page.setAudioLevels(speaker, card);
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

// The palette as the canvas's pixels: red, green, blue, alpha in memory.
const host::ColorTable& RgbaColors() {
  static const host::ColorTable table = [] {
    host::ColorTable colors;
    for (int i = 0; i < 16; ++i) {
      const platform::Rgb& rgb = platform::kVgaPalette[i];
      colors.mapped[i] = rgb.r | rgb.g << 8 | rgb.b << 16 | 0xFFu << 24;
    }
    return colors;
  }();
  return table;
}

// The mouse cursor the page draws: the shape every host shares, transparent
// around it.
void HandCursorToPage() {
  static uint8_t rgba[host::kCursorWidth * host::kCursorHeight * 4];
  for (int row = 0; row < host::kCursorHeight; ++row) {
    for (int column = 0; column < host::kCursorWidth; ++column) {
      uint8_t* to = rgba + (row * host::kCursorWidth + column) * 4;
      int pixel = host::CursorPixel(column, row);
      if (pixel == 0) continue;
      const platform::Rgb& rgb = platform::kVgaPalette[host::CursorColor(pixel)];
      to[0] = rgb.r;
      to[1] = rgb.g;
      to[2] = rgb.b;
      to[3] = 255;
    }
  }
  PageSetCursor(rgba, host::kCursorWidth, host::kCursorHeight);
}

// The character of a key that types one ASCII character; -1 for any other.
// Beyond ASCII the PC's keyboard gives the codes of its own code page, which
// the browser does not know.
int AsciiCharacter(const char* key) {
  auto* bytes = reinterpret_cast<const unsigned char*>(key);
  if (bytes[0] == 0 || bytes[0] >= 0x80 || bytes[1] != 0) return -1;
  return bytes[0];
}

int LowerCase(int c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// Bits of WebKeyCodes' answer.
constexpr int kKeyProduced = 1 << 16;  // the PC gets char_code (bits 8-15) and scan code (0-7)
constexpr int kKeyBreak = 1 << 17;     // the PC gets a break
constexpr int kKeyKept = 1 << 18;      // the page keeps the key from the browser

}  // namespace

// A key press of the page, by its DOM code and key, through the same
// translation as the window's keys. Exported, so that the page's test can
// ask it as the keyboard handler does.
extern "C" EMSCRIPTEN_KEEPALIVE int WebKeyCodes(const char* code, const char* key, int shift,
                                                int ctrl, int alt) {
  int usage = host::UsageOfDomCode(code);
  int character = AsciiCharacter(key);
  // AltGr comes as Control and Alt together, typing a character.
  bool alt_gr = ctrl != 0 && alt != 0 && character > ' ';
  host::KeyModifiers modifiers;
  modifiers.shift = shift != 0;
  modifiers.ctrl = ctrl != 0 && !alt_gr;
  modifiers.alt = alt != 0 && !alt_gr;
  // The keypad's keys name digits with Num Lock on, movements without.
  modifiers.num_lock = character >= 0;
  uint32_t layout_char = character > 0 ? static_cast<uint32_t>(LowerCase(character)) : 0;
  host::KeyResult result = host::TranslateKeyDown(usage, layout_char, modifiers);
  switch (result.action) {
    case host::KeyAction::Break:
      // Control-C copies instead while text of the page is selected.
      if (usage == host::UsageOfDomCode("KeyC") && PageHasSelection()) return 0;
      return kKeyBreak | kKeyKept;
    case host::KeyAction::Text:
      // With Control or Alt no text comes, as in the window.
      if (character < 0 || modifiers.ctrl || modifiers.alt) return 0;
      return kKeyProduced | kKeyKept | (character << 8) | result.scan_code;
    case host::KeyAction::Key: {
      int codes = kKeyProduced | (result.char_code << 8) | result.scan_code;
      // Control and a letter, reloading (F5), fullscreen (F11) and the
      // developer tools (F12) stay the browser's as well.
      bool browsers = (modifiers.ctrl && result.char_code >= 1 && result.char_code <= 26) ||
                      usage == host::UsageOfDomCode("F5") || usage == host::UsageOfDomCode("F11") ||
                      usage == host::UsageOfDomCode("F12");
      return browsers ? codes : codes | kKeyKept;
    }
    case host::KeyAction::ToggleFullscreen:
    case host::KeyAction::None:
      break;
  }
  return 0;
}

namespace {

EM_BOOL OnKeyDown(int /*type*/, const EmscriptenKeyboardEvent* key, void* /*data*/) {
  // The browser's and the desktop's own shortcuts.
  if (key->metaKey) return EM_FALSE;
  int codes = WebKeyCodes(key->code, key->key, key->shiftKey, key->ctrlKey, key->altKey);
  HostEvent event;
  if ((codes & kKeyBreak) != 0) {
    event.kind = HostEventKind::Break;
    the_host->Queue(event);
  } else if ((codes & kKeyProduced) != 0) {
    event.kind = HostEventKind::Key;
    event.char_code = static_cast<uint8_t>(codes >> 8);
    event.scan_code = static_cast<uint8_t>(codes);
    the_host->Queue(event);
  }
  return (codes & kKeyKept) != 0 ? EM_TRUE : EM_FALSE;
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
  HandCursorToPage();
  PageSetAudioLevels(host::AudioMixer::kSpeakerLevel, host::AudioMixer::kCardLevel);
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

bool WebHost::WaitEvent(HostEvent& event, uint32_t timeout_us) {
  if (events_.Pop(event)) return true;
  uint64_t now = NowUs();
  if (timeout_us == 0) {
    if (now - last_sleep_us_ < kLongestBusyUs) return false;
    Sleep(0);
    return events_.Pop(event);
  }
  uint64_t deadline = now + timeout_us;
  while (now < deadline) {
    uint64_t step_ms = now - last_input_us_ < kRestAfterUs ? kActiveStepMs : kRestingStepMs;
    // The wait in even steps: no short tail that wakes the page for nothing.
    uint64_t left_ms = (deadline - now + 999) / 1000;
    uint64_t steps = (left_ms + step_ms - 1) / step_ms;
    Sleep(static_cast<uint32_t>((left_ms + steps - 1) / steps));
    if (events_.Pop(event)) return true;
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
  host::PixelTarget target{rgba_frame, kScreenWidth * 4, kScreenWidth, kScreenHeight, 4};
  platform::ScreenRect bounds;
  for (int i = 0; i < dirty.count; ++i) {
    const platform::ScreenRect& r = dirty.rects[i];
    host::ConvertRect(framebuffer, r, RgbaColors(), host::Letterbox{}, target);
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
