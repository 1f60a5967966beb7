#include "web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/audio_mix.h"
#include "common/cursor.h"
#include "common/frame_convert.h"
#include "common/pc_keys.h"
#include "platform/video.h"

namespace hosts::web {

using common::DecodeJournal;
using common::EncodeJournalEntry;
using common::JournalEntry;
using common::JournalReading;
using common::kJournalFields;
using common::kJournalMostEntries;
using platform::HostEvent;
using platform::HostEventKind;
using platform::kScreenHeight;
using platform::kScreenWidth;
using platform::MouseButton;

namespace {

// The page's side of the host lives in its script (the Page object); these
// are the calls into it.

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
// Resolves at the next input, after ms milliseconds, or, while the tab is
// hidden, once it shows again.
EM_ASYNC_JS(void, PageWaitInput, (double ms), { await Page.waitInput(ms); });
EM_JS(void, PageWake, (), { Page.wake(); });
// The journal the page kept of this game: the count of its numbers (0: none),
// the numbers copied into the module's memory, the game's start on the
// host's clock; dropped for a reason (JournalDrop); an entry more; played.
EM_JS(int, PageJournalCount, (), { return PageJournal.count(); });
EM_JS(void, PageJournalCopy, (int32_t* into), { PageJournal.copyInto(HEAP32, into >> 2); });
EM_JS(double, PageJournalStartUs, (), { return PageJournal.startUs(); });
EM_JS(void, PageJournalDrop, (int reason), { PageJournal.drop(reason); });
EM_JS(void, PageJournalAppend, (const int32_t* values, int count, double start_us), {
  PageJournal.append(HEAP32.slice(values >> 2, (values >> 2) + count), start_us);
});
EM_JS(void, PageJournalPlayed, (int entries, double ms), { PageJournal.played(entries, ms); });
// clang-format on

// A program that polls without ever waiting would freeze the page; after this
// long without a sleep, a poll lets the browser run once.
constexpr uint64_t kLongestBusyUs = 50000;
// Why a journal is dropped, as the page words it.
enum JournalDrop { kJournalDamaged = 0, kJournalTooLong = 1, kJournalNotPlayable = 2 };
// Polls in a row without a wait, while the journal plays, after which the
// clock moves on: to the next input, as a program that polls sees it come,
// or, with none left, as far as a busy stretch of the page goes.
constexpr int kReplayBusyPolls = 64;
// The journal has played once the program, with every input taken, waits at
// least this long (at rest, past what its last input started: a click, a
// clip), or once its clock has gone this much past the last input.
constexpr uint32_t kReplaySettledWaitUs = 100000;
constexpr uint64_t kReplayLongestTailUs = 5000000;
// Looks that found no input after a move (the end of the poll that took it,
// then one more poll) before a press behind the move may go; see WaitEvent.
constexpr int kEmptyPollsBeforePress = 2;

// The framebuffer as the canvas wants it: red, green, blue, alpha per pixel.
uint8_t rgba_frame[kScreenWidth * kScreenHeight * 4];

WebHost* the_host = nullptr;

// The palette as the canvas's pixels: red, green, blue, alpha in memory.
const common::ColorTable& RgbaColors() {
  static const common::ColorTable table = [] {
    common::ColorTable colors;
    for (int i = 0; i < 16; ++i) {
      const platform::Rgb& rgb = platform::kVgaPalette[i];
      colors.mapped[i] = rgb.r | rgb.g << 8 | rgb.b << 16 | 0xFFu << 24;
    }
    return colors;
  }();
  return table;
}

// Sends the page the cursor it draws: the shape every host shares, as RGBA,
// transparent around it.
void SendCursorImageToPage() {
  static uint8_t rgba[common::kCursorWidth * common::kCursorHeight * 4];
  for (int row = 0; row < common::kCursorHeight; ++row) {
    for (int column = 0; column < common::kCursorWidth; ++column) {
      uint8_t* to = rgba + (row * common::kCursorWidth + column) * 4;
      int pixel = common::CursorPixel(column, row);
      if (pixel == 0) continue;
      const platform::Rgb& rgb = platform::kVgaPalette[common::CursorColor(pixel)];
      to[0] = rgb.r;
      to[1] = rgb.g;
      to[2] = rgb.b;
      to[3] = 255;
    }
  }
  PageSetCursor(rgba, common::kCursorWidth, common::kCursorHeight);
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
  int usage = common::UsageOfDomCode(code);
  int character = AsciiCharacter(key);
  // AltGr comes as Control and Alt together, typing a character.
  bool alt_gr = ctrl != 0 && alt != 0 && character > ' ';
  common::KeyModifiers modifiers;
  modifiers.shift = shift != 0;
  modifiers.ctrl = ctrl != 0 && !alt_gr;
  modifiers.alt = alt != 0 && !alt_gr;
  // The keypad's keys name digits with Num Lock on, movements without.
  modifiers.num_lock = character >= 0;
  uint32_t layout_char = character > 0 ? static_cast<uint32_t>(LowerCase(character)) : 0;
  common::KeyResult result = common::TranslateKeyDown(usage, layout_char, modifiers);
  switch (result.action) {
    case common::KeyAction::Break:
      // Control-C copies instead while text of the page is selected.
      if (usage == common::UsageOfDomCode("KeyC") && PageHasSelection()) return 0;
      return kKeyBreak | kKeyKept;
    case common::KeyAction::Text:
      // With Control or Alt no text comes, as in the window.
      if (character < 0 || modifiers.ctrl || modifiers.alt) return 0;
      return kKeyProduced | kKeyKept | (character << 8) | result.scan_code;
    case common::KeyAction::Key: {
      int codes = kKeyProduced | (result.char_code << 8) | result.scan_code;
      // Control and a letter, reloading (F5), fullscreen (F11), the
      // developer tools (F12) and Tab, which moves between the screen and the
      // page's buttons, stay the browser's as well.
      bool browsers =
          (modifiers.ctrl && result.char_code >= 1 && result.char_code <= 26) ||
          usage == common::UsageOfDomCode("F5") || usage == common::UsageOfDomCode("F11") ||
          usage == common::UsageOfDomCode("F12") || usage == common::UsageOfDomCode("Tab");
      return browsers ? codes : codes | kKeyKept;
    }
    case common::KeyAction::ToggleFullscreen:
    case common::KeyAction::None:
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

MouseButton ButtonOf(int dom_button) {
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

HostEvent MouseEvent(HostEventKind kind, int16_t x, int16_t y, MouseButton button) {
  HostEvent event;
  event.kind = kind;
  event.x = x;
  event.y = y;
  event.button = button;
  return event;
}

EM_BOOL OnBlur(int /*type*/, const EmscriptenFocusEvent* /*focus*/, void* /*data*/) {
  the_host->SetButtonDown(~0, false);
  HostEvent event;
  event.kind = HostEventKind::FocusLost;
  the_host->Queue(event);
  return EM_FALSE;
}

}  // namespace

// The page's pointer events (mouse, touch and pen alike), in screen pixels
// clamped to the screen. Presses count only on the screen; the page captures
// the pointer while a button is held, so that moves and the release are
// followed over the whole page, as a window captures the mouse.
extern "C" {

EMSCRIPTEN_KEEPALIVE void WebPointerButton(int dom_button, int down, int x, int y) {
  if (the_host == nullptr || dom_button < 0 || dom_button > 2) return;
  MouseButton button = ButtonOf(dom_button);
  auto sx = static_cast<int16_t>(x);
  auto sy = static_cast<int16_t>(y);
  if (down != 0) {
    if (the_host->ButtonDown(ButtonBit(button))) return;
    the_host->SetButtonDown(ButtonBit(button), true);
    the_host->Press(button, sx, sy);
    return;
  }
  // Only the release of a press the screen took.
  if (!the_host->ButtonDown(ButtonBit(button))) return;
  the_host->SetButtonDown(ButtonBit(button), false);
  the_host->PointerAt(sx, sy);
  the_host->Queue(MouseEvent(HostEventKind::ButtonReleased, sx, sy, button));
}

// The page has blitted what the host handed over.
EMSCRIPTEN_KEEPALIVE void WebFrameShown() {
  if (the_host != nullptr) the_host->FrameShown();
}

EMSCRIPTEN_KEEPALIVE void WebPointerMove(int x, int y) {
  if (the_host == nullptr) return;
  auto sx = static_cast<int16_t>(x);
  auto sy = static_cast<int16_t>(y);
  if (sx == the_host->pointer_x() && sy == the_host->pointer_y()) return;
  the_host->PointerAt(sx, sy);
  the_host->Queue(MouseEvent(HostEventKind::PointerMoved, sx, sy, MouseButton::Left));
}

}  // extern "C"

void WebHost::Start() {
  the_host = this;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKeyDown);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnBlur);
  SendCursorImageToPage();
  PageSetAudioLevels(common::AudioMixer::kSpeakerLevel, common::AudioMixer::kCardLevel);
  LoadJournal();
  last_sleep_us_ = NowUs();
}

void WebHost::LoadJournal() {
  journal_start_us_ = NowUs();
  journal_.StartAt(journal_start_us_);
  int count = PageJournalCount();
  if (count <= 0) return;
  // Not even copied when it is longer than any game.
  if (static_cast<size_t>(count) > kJournalMostEntries * kJournalFields) {
    PageJournalDrop(kJournalTooLong);
    return;
  }
  std::vector<int32_t> values(static_cast<size_t>(count));
  PageJournalCopy(values.data());
  JournalReading reading = DecodeJournal(values.data(), values.size(), replay_);
  if (reading != JournalReading::Read) {
    PageJournalDrop(reading == JournalReading::TooLong ? kJournalTooLong : kJournalDamaged);
    replay_.clear();
    return;
  }
  journal_start_us_ = static_cast<uint64_t>(PageJournalStartUs());
  replay_now_us_ = journal_start_us_;
  replay_last_us_ = journal_start_us_;
  replay_next_ = 0;
  replay_next_us_ = replay_now_us_ + replay_[0].after_us;
  replay_began_ms_ = emscripten_get_now();
  replaying_ = true;
}

void WebHost::QueueDueInputs() {
  while (replay_next_ < replay_.size() && replay_next_us_ <= replay_now_us_) {
    const HostEvent& event = replay_[replay_next_].event;
    // The host's view of the pointer and the buttons, as the page's
    // callbacks keep it.
    switch (event.kind) {
      case HostEventKind::PointerMoved:
        PointerAt(event.x, event.y);
        break;
      case HostEventKind::ButtonPressed:
      case HostEventKind::ButtonReleased:
        PointerAt(event.x, event.y);
        SetButtonDown(ButtonBit(event.button), event.kind == HostEventKind::ButtonPressed);
        break;
      case HostEventKind::FocusLost:
        SetButtonDown(~0, false);
        break;
      default:
        break;
    }
    QueueForPc(event);
    replay_last_us_ = replay_next_us_;
    ++replay_next_;
    if (replay_next_ < replay_.size()) replay_next_us_ += replay_[replay_next_].after_us;
  }
}

bool WebHost::ReplayWaitEvent(HostEvent& event, uint32_t timeout_us, bool& taken) {
  QueueDueInputs();
  taken = TakeEvent(event);
  if (taken) {
    replay_busy_polls_ = 0;
    return true;
  }
  bool more = replay_next_ < replay_.size();
  if (!more && events_.Oldest() == nullptr &&
      (timeout_us >= kReplaySettledWaitUs ||
       replay_now_us_ >= replay_last_us_ + kReplayLongestTailUs)) {
    EndReplay();
    return false;
  }
  if (timeout_us == 0) {
    if (move_taken_) ++empty_polls_since_move_;
    if (++replay_busy_polls_ >= kReplayBusyPolls) {
      replay_busy_polls_ = 0;
      replay_now_us_ =
          more ? std::max(replay_now_us_, replay_next_us_) : replay_now_us_ + kLongestBusyUs;
    }
    return true;
  }
  replay_busy_polls_ = 0;
  // The wait passes at once: to its deadline, or to the next input within it.
  uint64_t deadline = replay_now_us_ + timeout_us;
  if (more && replay_next_us_ <= deadline) {
    replay_now_us_ = std::max(replay_now_us_, replay_next_us_);
    QueueDueInputs();
    taken = TakeEvent(event);
    if (taken) return true;
  }
  replay_now_us_ = deadline;
  return true;
}

void WebHost::EndReplay() {
  double took_ms = emscripten_get_now() - replay_began_ms_;
  replaying_ = false;
  clock_offset_us_ =
      static_cast<int64_t>(replay_now_us_) - static_cast<int64_t>(emscripten_get_now() * 1000.0);
  journal_.StartAt(replay_last_us_);
  last_sleep_us_ = NowUs();
  if (replay_framebuffer_ != nullptr) {
    Present(replay_framebuffer_, replay_dirty_, replay_cursor_);
    replay_dirty_ = platform::DirtyRegion{};
    replay_framebuffer_ = nullptr;
  }
  PageJournalPlayed(static_cast<int>(replay_.size()), took_ms);
  replay_.clear();
  replay_.shrink_to_fit();
  // The tab that kept the game went with its buttons: the PC lets them go.
  if (buttons_down_ != 0) {
    SetButtonDown(~0, false);
    HostEvent focus_lost;
    focus_lost.kind = HostEventKind::FocusLost;
    Queue(focus_lost);
  }
}

void WebHost::Queue(const HostEvent& event) {
  JournalEntry entries[2];
  int written = journal_.Note(NowUs(), event, buttons_down_ != 0, entries);
  for (int i = 0; i < written; ++i) {
    int32_t values[kJournalFields];
    EncodeJournalEntry(entries[i], values);
    PageJournalAppend(values, kJournalFields, static_cast<double>(journal_start_us_));
  }
  QueueForPc(event);
  PageWake();
}

void WebHost::QueueForPc(const HostEvent& event) {
  // Consecutive moves: only the last position matters.
  HostEvent* newest = events_.Newest();
  if (event.kind == HostEventKind::PointerMoved && newest != nullptr &&
      newest->kind == HostEventKind::PointerMoved) {
    *newest = event;
  } else {
    // Full only when the program stopped looking; then new input is dropped.
    events_.Push(event);
  }
}

void WebHost::Press(MouseButton button, int16_t x, int16_t y) {
  if (x != pointer_x_ || y != pointer_y_) {
    PointerAt(x, y);
    Queue(MouseEvent(HostEventKind::PointerMoved, x, y, MouseButton::Left));
  }
  Queue(MouseEvent(HostEventKind::ButtonPressed, x, y, button));
}

void WebHost::SetButtonDown(int button_bit, bool down) {
  if (down) {
    buttons_down_ |= button_bit;
  } else {
    buttons_down_ &= ~button_bit;
  }
}

uint64_t WebHost::NowUs() {
  if (replaying_) return replay_now_us_;
  return static_cast<uint64_t>(static_cast<int64_t>(emscripten_get_now() * 1000.0) +
                               clock_offset_us_);
}

void WebHost::Sleep(uint32_t ms) {
  PageWaitInput(ms);
  last_sleep_us_ = NowUs();
}

bool WebHost::PressHeld() {
  const HostEvent* oldest = events_.Oldest();
  return move_taken_ && oldest != nullptr && oldest->kind == HostEventKind::ButtonPressed;
}

bool WebHost::TakeEvent(HostEvent& event) {
  if (PressHeld()) return false;
  if (!events_.Pop(event)) return false;
  // A press and its release that arrive together (a tap) are kept apart by
  // the PC's mouse driver, which holds the release until the press is seen.
  move_taken_ = event.kind == HostEventKind::PointerMoved;
  empty_polls_since_move_ = 0;
  return true;
}

// A tap brings a move, a press and a release within a millisecond. Handed
// over together, the press would reach the PC in the same poll as the move,
// and a loop would take it for the place it knew before: the main loop, whose
// last call reads the button, tests the tiles at its earlier reading; the OK
// button's loop after the box has closed reads the new place and the button
// at once, and closes the box again. So a press right behind a move waits
// until the PC has taken the move, finished that poll and another without
// new input, and goes to wait: it waits only once its loops have read what
// the polls changed, so the press comes as from a hand that moved the mouse
// first and pressed a moment later.
bool WebHost::WaitEvent(HostEvent& event, uint32_t timeout_us) {
  if (timeout_us > 0 && move_taken_ && empty_polls_since_move_ >= kEmptyPollsBeforePress) {
    move_taken_ = false;
  }
  if (replaying_) {
    bool taken = false;
    if (ReplayWaitEvent(event, timeout_us, taken)) return taken;
  }
  if (TakeEvent(event)) return true;
  uint64_t now = NowUs();
  if (timeout_us == 0) {
    if (move_taken_) ++empty_polls_since_move_;
    if (now - last_sleep_us_ < kLongestBusyUs) return false;
    Sleep(0);
    return TakeEvent(event);
  }
  // One wait until the deadline, ended early by input: no rest step that
  // wakes the page while nothing happens.
  uint64_t deadline = now + timeout_us;
  while (now < deadline) {
    Sleep(static_cast<uint32_t>((deadline - now + 999) / 1000));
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
  unshown_ = platform::DirtyRegion{};
  replay_dirty_ = platform::DirtyRegion{};
  replay_framebuffer_ = nullptr;
  PageCloseScreen();
}

void WebHost::Present(const uint8_t* framebuffer, const platform::DirtyRegion& dirty,
                      platform::CursorState cursor) {
  if (!window_open_) return;
  // While the journal plays, only the last frame is shown.
  if (replaying_) {
    replay_dirty_.Add(dirty);
    replay_framebuffer_ = framebuffer;
    replay_cursor_ = cursor;
    return;
  }
  common::PixelTarget target{rgba_frame, kScreenWidth * 4, kScreenWidth, kScreenHeight, 4};
  for (int i = 0; i < dirty.count; ++i) {
    common::ConvertRect(framebuffer, dirty.rects[i], RgbaColors(), common::Letterbox{}, target);
  }
  // The page blits at its next animation frame one box: around the dirty
  // parts of all presents since its last blit.
  unshown_.Add(dirty);
  platform::ScreenRect box = unshown_.Bounds();
  PageQueueFrame(rgba_frame, box.x1, box.y1, box.x2, box.y2, cursor.visible ? 1 : 0, cursor.x,
                 cursor.y);
}

void WebHost::FrameShown() {
  unshown_ = platform::DirtyRegion{};
}

bool WebHost::OpenAudio() {
  if (!audio_asked_) {
    audio_asked_ = true;
    audio_available_ = PageAudioAvailable() != 0;
  }
  return audio_available_;
}

void WebHost::SpeakerTone(uint16_t hz, uint64_t time_us) {
  if (!audio_available_ || replaying_) return;
  PageTone(hz, static_cast<double>(time_us) / 1e6);
}

void WebHost::PlaySamples(const uint8_t* samples, size_t count, double rate_hz) {
  if (!audio_available_ || replaying_ || rate_hz <= 0) return;
  PagePlaySamples(samples, static_cast<int>(count), rate_hz);
}

bool WebHost::ConsoleOut(const char* bytes, size_t count) {
  PageConsoleWrite(bytes, static_cast<int>(count));
  return true;
}

void WebHost::Shutdown(int exit_code) {
  // A journal that ends the program cannot be the game the player left.
  if (replaying_) {
    EndReplay();
    PageJournalDrop(kJournalNotPlayable);
  }
  emscripten_html5_remove_all_event_listeners();
  if (audio_available_) PageTone(0, static_cast<double>(NowUs()) / 1e6);
  // A stop in graphics mode leaves the screen as it was, as the PC did, with
  // the report in the text panel above it.
  PageShutdown(exit_code);
}

}  // namespace hosts::web
