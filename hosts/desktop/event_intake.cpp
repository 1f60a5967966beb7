#include "event_intake.h"

#include <algorithm>

#include "button_place.h"
#include "common/pc_keys.h"
#include "sdl_library.h"
#include "terminal.h"
#include "x11_connection.h"

namespace hosts::desktop {
namespace {

using platform::HostEvent;
using platform::HostEventKind;
using platform::MouseButton;

// The longest single wait inside SDL: a Ctrl-C from the terminal is noticed
// within this time, since a signal handler cannot post an SDL event.
constexpr uint64_t kWindowWaitSliceUs = 100'000;
// The display connection is pumped at least this often even when nothing
// says it has news: SDL keeps the screensaver away from inside its pump.
constexpr uint64_t kPumpAtLeastEveryUs = 1'000'000;
// After the window changed size or place, how long and how often the
// pointer's place is read again.
constexpr uint64_t kPointerRecheckForUs = 2'000'000;
constexpr uint64_t kPointerRecheckEveryUs = 20'000;
// Text mode's waits at least this long take a step of the window's
// preparation.
constexpr uint64_t kPrepareInWaitUs = 5'000;

// Whole milliseconds of a wait, rounded down: the rest is slept precisely, so
// that a Delay ends on time rather than up to a millisecond late.
int WaitMs(uint64_t timeout_us) {
  return static_cast<int>(timeout_us / 1000);
}

bool IsWindowEvent(HostEventKind kind) {
  return kind != HostEventKind::TerminalByte && kind != HostEventKind::TerminalEnd &&
         kind != HostEventKind::Break;
}

}  // namespace

// The event queue: a fixed ring, so that no event costs an allocation.

void EventIntake::QueueSimple(HostEventKind kind) {
  HostEvent event;
  event.kind = kind;
  Queue(event);
}

void EventIntake::QueueKey(uint8_t char_code, uint8_t scan_code) {
  HostEvent event;
  event.kind = HostEventKind::Key;
  event.char_code = char_code;
  event.scan_code = scan_code;
  Queue(event);
}

void EventIntake::QueuePointer(HostEventKind kind, int window_x, int window_y, MouseButton button) {
  HostEvent event;
  event.kind = kind;
  event.button = button;
  window_.WindowToScreen(window_x, window_y, event.x, event.y);
  queued_x_ = event.x;
  queued_y_ = event.y;
  Queue(event);
}

void EventIntake::WindowOpened() {
  buttons_held_ = 0;
  pointer_known_ = false;
  int x = 0, y = 0;
  if (window_.PointerOverWindow(x, y)) {
    QueuePointer(HostEventKind::PointerMoved, x, y, MouseButton::Left);
  }
  // After the one look at the global pointer position.
  X11UseCorePointerEvents(window_.X11());
}

void EventIntake::PlacePointerAfterChange() {
  // A window manager may move the window again after telling its new size,
  // and tell nothing of that: the place is read again for a while.
  pointer_recheck_until_us_ = clock_.NowUs() + kPointerRecheckForUs;
  RecheckPointer();
}

void EventIntake::RecheckPointer() {
  int x = 0, y = 0;
  // A held button keeps the pointer's place from the motions it captures.
  if (buttons_held_ != 0 || !window_.PointerOverWindow(x, y)) return;
  // The server answers for the window as it is now; SDL sizes the window
  // only once it has read the configure, which may still wait in its queue
  // (mutter 48 resizes the window twice into full screen and twice back).
  // The same place in the window is another screen point once it has.
  int16_t screen_x = 0, screen_y = 0;
  window_.WindowToScreen(x, y, screen_x, screen_y);
  if (pointer_known_ && x == pointer_x_ && y == pointer_y_ && screen_x == queued_x_ &&
      screen_y == queued_y_) {
    return;
  }
  pointer_known_ = true;
  pointer_x_ = x;
  pointer_y_ = y;
  QueuePointer(HostEventKind::PointerMoved, x, y, MouseButton::Left);
}

void EventIntake::WindowClosing() {
  if (buttons_held_ != 0) sdl::CaptureMouse(SDL_FALSE);
  buttons_held_ = 0;
}

bool EventIntake::InputGaveNothing() const {
  return terminal_ended_ && !terminal_gave_bytes_ && !StdinIsTerminal();
}

void EventIntake::WindowClosed() {
  queue_.Filter([](const HostEvent& event) { return !IsWindowEvent(event.kind); });
}

// Keys. A key pressed comes first as a key-down, then, if it types
// something, as text; the PC's code is made from one of the two.

void EventIntake::TakeKeyDown(const SDL_KeyboardEvent& key) {
  uint16_t mod = key.keysym.mod;
  common::KeyModifiers modifiers;
  modifiers.shift = (mod & KMOD_SHIFT) != 0;
  modifiers.ctrl = (mod & KMOD_CTRL) != 0;
  modifiers.alt = (mod & KMOD_LALT) != 0;
  modifiers.num_lock = (mod & KMOD_NUM) != 0;
  SDL_Keycode sym = key.keysym.sym;
  uint32_t layout_char = sym >= 0 && sym < 128 ? static_cast<uint32_t>(sym) : 0;
  // Right Alt + Enter toggles too: AltGr types nothing with Enter.
  if ((mod & KMOD_RALT) && (key.keysym.scancode == SDL_SCANCODE_RETURN ||
                            key.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
    modifiers.alt = true;
  }
  common::KeyResult result = common::TranslateKeyDown(key.keysym.scancode, layout_char, modifiers);
  swallow_text_ = result.action != common::KeyAction::Text;
  text_scan_code_ = result.scan_code;
  switch (result.action) {
    case common::KeyAction::Key:
      QueueKey(result.char_code, result.scan_code);
      break;
    case common::KeyAction::Break:
      if (!key.repeat) QueueSimple(HostEventKind::Break);
      break;
    case common::KeyAction::ToggleFullscreen:
      if (!key.repeat) window_.ToggleFullscreen();
      break;
    case common::KeyAction::Text:
    case common::KeyAction::None:
      break;
  }
}

void EventIntake::TakeText(const char* text) {
  if (swallow_text_) return;
  uint8_t codes[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  int count = common::TextToCharCodes(text, codes, static_cast<int>(sizeof codes));
  for (int i = 0; i < count; ++i) {
    QueueKey(codes[i], text_scan_code_);
    text_scan_code_ = 0;  // the key's code goes with its first character only
  }
}

// The window and the pointer.

void EventIntake::TakeWindowEvent(const SDL_WindowEvent& window_event) {
  switch (window_event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (buttons_held_ != 0) sdl::CaptureMouse(SDL_FALSE);
      buttons_held_ = 0;
      QueueSimple(HostEventKind::FocusLost);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
      // A window shown at once: its frame is known now.
      window_.FitFrame();
      window_.RepaintAll();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      window_.RepaintAll();
      PlacePointerAfterChange();
      break;
    case SDL_WINDOWEVENT_MOVED:
      PlacePointerAfterChange();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // A window manager may frame the window after showing it (Weston
      // 14's, on a busy machine), and gives it the focus after: the fit
      // waits for the frame.
      window_.FitFrame();
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      window_.UpdateFrameInterval();
      break;
    default:
      break;
  }
}

void EventIntake::TakeButton(const SDL_MouseButtonEvent& event, bool down) {
  MouseButton button = MouseButton::Left;
  if (event.button == SDL_BUTTON_RIGHT) {
    button = MouseButton::Right;
  } else if (event.button == SDL_BUTTON_MIDDLE) {
    button = MouseButton::Middle;
  } else if (event.button != SDL_BUTTON_LEFT) {
    return;
  }
  uint32_t bit = 1u << static_cast<unsigned>(button);
  // Held buttons keep the mouse ours, so a release outside the window
  // still comes here.
  if (down) {
    if (buttons_held_ == 0) sdl::CaptureMouse(SDL_TRUE);
    buttons_held_ |= bit;
  } else {
    buttons_held_ &= ~bit;
    if (buttons_held_ == 0) sdl::CaptureMouse(SDL_FALSE);
  }
  ButtonPlaceFacts facts;
  facts.press = down;
  facts.names_window = event.windowID != 0;
  facts.motion_known = pointer_known_;
  facts.motion = {pointer_x_, pointer_y_};
  facts.event = {event.x, event.y};
  if (!facts.names_window) {
    facts.told_over_window = told_over_window_;
    facts.told = told_;
    facts.system_over_window = window_.PointerOverWindow(facts.system.x, facts.system.y);
  }
  ButtonPlace place = PlaceButton(facts);
  skip_press_motion_ = place.skip_press_motion;
  if (place.replaces_motion) {
    pointer_known_ = true;
    pointer_x_ = place.point.x;
    pointer_y_ = place.point.y;
  }
  QueuePointer(down ? HostEventKind::ButtonPressed : HostEventKind::ButtonReleased, place.point.x,
               place.point.y, button);
}

void EventIntake::TakeSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (skip_press_motion_ && event.motion.state != 0) {
        skip_press_motion_ = false;
        break;
      }
      pointer_known_ = true;
      pointer_x_ = event.motion.x;
      pointer_y_ = event.motion.y;
      QueuePointer(HostEventKind::PointerMoved, event.motion.x, event.motion.y, MouseButton::Left);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TakeButton(event.button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_KEYDOWN:
      TakeKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      TakeText(event.text.text);
      break;
    case SDL_WINDOWEVENT:
      TakeWindowEvent(event.window);
      break;
    case SDL_QUIT:
      window_.EndIfDisplayLost();
      QueueSimple(HostEventKind::CloseRequested);
      break;
    default:
      break;
  }
}

// The intake: SDL's queue, Xlib's past it, the terminal.

void EventIntake::TakeSdlQueue() {
  SDL_Event event;
  // Leave room: one SDL event gives at most a few of ours.
  while (queue_.Free() > SDL_TEXTINPUTEVENT_TEXT_SIZE &&
         sdl::PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    TakeSdlEvent(event);
  }
}

void EventIntake::PumpWindowEvents() {
  // Before SDL takes them: what the X server's events say of the pointer.
  X11PointerTold told = X11PointerToldInQueue(window_.X11());
  if (told.kind != X11PointerTold::Kind::None) {
    told_over_window_ = told.kind == X11PointerTold::Kind::Over;
    told_ = {told.x, told.y};
  }
  sdl::PumpEvents();
  last_pump_us_ = clock_.NowUs();
  TakeSdlQueue();
}

void EventIntake::TakeXlibMotions(X11Source source) {
  X11Motions motions = X11TakeMotions(window_.X11(), source);
  if (motions.count > 0) {
    // Kept inside the window unless the mouse is captured, as SDL does.
    int width = 0, height = 0;
    window_.Size(width, height);
    bool clip = buttons_held_ == 0 && width > 0 && height > 0;
    for (int i = 0; i < motions.count; ++i) {
      int x = clip ? std::clamp(motions.x[i], 0, width - 1) : motions.x[i];
      int y = clip ? std::clamp(motions.y[i], 0, height - 1) : motions.y[i];
      told_over_window_ = true;
      told_ = {x, y};
      skip_press_motion_ = false;
      if (pointer_known_ && x == pointer_x_ && y == pointer_y_) continue;
      pointer_known_ = true;
      pointer_x_ = x;
      pointer_y_ = y;
      QueuePointer(HostEventKind::PointerMoved, x, y, MouseButton::Left);
    }
  }
  if (motions.others_waiting) PumpWindowEvents();
}

void EventIntake::ReadTerminal(uint64_t timeout_us) {
  uint8_t bytes[kReadChunk];
  size_t got = 0;
  bool read_input = !terminal_ended_ && queue_.Free() >= static_cast<int>(kReadChunk);
  switch (TerminalWait(timeout_us, read_input, bytes, sizeof bytes, got)) {
    case TerminalWaitResult::Bytes:
      terminal_gave_bytes_ = true;
      for (size_t i = 0; i < got; ++i) {
        HostEvent event;
        event.kind = HostEventKind::TerminalByte;
        event.byte = bytes[i];
        Queue(event);
      }
      break;
    case TerminalWaitResult::End:
      terminal_ended_ = true;
      QueueSimple(HostEventKind::TerminalEnd);
      break;
    case TerminalWaitResult::Interrupt:
    case TerminalWaitResult::Timeout:
      break;
  }
}

// The wait.

void EventIntake::WaitForDisplay(uint64_t sleep_us, uint64_t now) {
  const X11Link& x11 = window_.X11();
  // The shortcut's one rule: Xlib's queue is looked at before every sleep.
  // Anything that waited for a reply (SDL's calls, a present, the pump) may
  // have read events into it that the socket then no longer shows, and a
  // sleep on the socket would leave them there.
  if (X11EventsQueued(x11)) {
    TakeXlibMotions(X11Source::Queue);
    return;
  }
  if (sleep_us == 0) return;
  // While the picture changes, the display is read once a refresh, just
  // before the next present may be made, rather than at every pointer
  // motion, each of which would wake the game: that present shows all that
  // came meanwhile, as early as it could have anyway. A press in that time
  // is taken up to one refresh later.
  uint64_t read_at = window_.LastShownUs() + window_.FrameIntervalUs();
  if (now < read_at) {
    InterruptibleSleep(std::min(sleep_us, read_at - now));
  } else if (!WaitReadable(x11.fd, sleep_us)) {
    // Otherwise the socket tells when more comes, and a signal wakes the
    // wait as well.
    return;
  }
  TakeXlibMotions(X11Source::Socket);
}

bool EventIntake::Wait(HostEvent& event, uint32_t timeout_us) {
  uint64_t deadline = clock_.NowUs() + timeout_us;
  bool first = true;
  for (;;) {
    if (TakeInterrupt()) {
      event = HostEvent{};
      event.kind = HostEventKind::Break;
      return true;
    }
    if (queue_.Pop(event)) return true;
    uint64_t now = clock_.NowUs();
    uint64_t left = deadline > now ? deadline - now : 0;
    if (!first && left == 0) return false;
    first = false;
    if (left > 0 && audio_.RestDue(now)) start_.Audio().RestWhenSilent();
    // A wait long enough to pass the output's rest time wakes for it.
    uint64_t sleep_us = std::min(left, audio_.RestWaitUs(now));
    if (!window_.IsOpen()) {
      // Text mode's waits (the sound card's probes, the prompt) make the
      // window ready meanwhile, so that graphics only have to show it.
      if (sleep_us >= kPrepareInWaitUs && start_.PrepareWindowStep()) continue;
      // Standard input is read only while no window is shown: in graphics
      // mode, and at a prompt the window asks, the keys come from the window.
      ReadTerminal(sleep_us);
      continue;
    }
    // SDL's pump, which reads the connection again and again, runs at least
    // once a while, and on X11 otherwise only for events other than pointer
    // motions (TakeXlibMotions); the rest of the time only what SDL holds is
    // taken.
    if (now - last_pump_us_ >= kPumpAtLeastEveryUs) {
      PumpWindowEvents();
    } else {
      TakeSdlQueue();
    }
    // The pump may have read a buffer's release that a held frame waited for.
    window_.ShowHeldFrame();
    if (queue_.Count() > 0) continue;
    if (now < pointer_recheck_until_us_) {
      RecheckPointer();
      if (queue_.Count() > 0) continue;
      sleep_us = std::min(sleep_us, kPointerRecheckEveryUs);
    }
    if (window_.X11().fd >= 0) {
      WaitForDisplay(sleep_us, now);
      continue;
    }
    if (left == 0) continue;
    uint64_t slice = std::min(sleep_us, kWindowWaitSliceUs);
    SDL_Event sdl_event;
    if (WaitMs(slice) == 0) {
      InterruptibleSleep(slice);
    } else if (sdl::WaitEventTimeout(&sdl_event, WaitMs(slice))) {
      last_pump_us_ = clock_.NowUs();
      TakeSdlEvent(sdl_event);
    }
  }
}

}  // namespace hosts::desktop
