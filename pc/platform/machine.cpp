#include "platform/machine.h"

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_driver.h"
#include "platform/open_files.h"
#include "platform/ports.h"
#include "platform/terminal_keys.h"
#include "platform/video.h"

namespace platform {
namespace {

bool break_pending = false;
// Polls since the pending break came: a pass's worth go on without waiting,
// so that the main loop reaches the keyboard at once; a loop that reads no
// keys then waits as ever instead of spinning until it ends.
int polls_since_break = 0;
bool terminal_ended = false;
TerminalKeyDecoder terminal_decoder;

uint64_t last_present_us = 0;
// What changed since the last frame, waiting for the next one.
DirtyRegion held_dirty;
bool presented_once = false;
CursorState presented_cursor;

// Longest wait for input in one poll. Input wakes the wait at once; this only
// bounds how long a missed wake-up could last.
constexpr uint32_t kIdleWaitUs = 1000000;
// Polls after a button change in which the program is still answering it
// (fewer than the mouse needs to settle, so that a poll never waits with a
// frame held): meanwhile a frame that only moves the cursor waits for the
// answer's drawing, which would otherwise be held a frame interval behind it.
constexpr int kAnswerPolls = 4;
int answer_polls = 0;
// The last wait's deadline, and when it ended: a busy machine ends a wait
// late, and what the program does straight after belongs at the deadline.
uint64_t wait_deadline_us = 0;
uint64_t wait_ended_us = 0;
bool waited = false;
// How soon after a wait's end the program's next step still counts as done
// straight after it (the PC runs the few instructions between in far less).
constexpr uint64_t kStraightAfterWaitUs = 1000;

void TakeHostEvent(const HostEvent& event) {
  switch (event.kind) {
    case HostEventKind::PointerMoved:
    case HostEventKind::ButtonPressed:
    case HostEventKind::ButtonReleased:
    case HostEventKind::FocusLost:
      MouseQueueEvent(event);
      break;
    case HostEventKind::Key:
      KeyboardPut(PcKey{event.char_code, event.scan_code});
      break;
    case HostEventKind::TerminalByte: {
      PcKey keys[2];
      int n = DecodeTerminalByte(terminal_decoder, event.byte, TheHost().NowUs(), keys);
      for (int i = 0; i < n; ++i) KeyboardPut(keys[i]);
      break;
    }
    case HostEventKind::TerminalEnd:
      terminal_ended = true;
      break;
    case HostEventKind::Break:
      break_pending = true;
      polls_since_break = 0;
      break;
    case HostEventKind::CloseRequested:
      // The window's close button ends the program at once, from any loop.
      BreakStop();
  }
}

// Takes every event the host has queued without waiting; true if any came.
bool DrainHostEvents() {
  bool any = false;
  HostEvent event;
  while (TheHost().WaitEvent(event, 0)) {
    TakeHostEvent(event);
    any = true;
  }
  return any;
}

bool FrameChanged(const DirtyRegion& dirty, CursorState cursor) {
  if (!dirty.Empty()) return true;
  if (cursor.visible != presented_cursor.visible) return true;
  return cursor.visible && (cursor.x != presented_cursor.x || cursor.y != presented_cursor.y);
}

void PresentNow(CursorState cursor, uint64_t now_us) {
  if (!presented_once) {
    held_dirty = DirtyRegion{};
    held_dirty.Add(ScreenRect{0, 0, kScreenWidth - 1, kScreenHeight - 1});
  }
  TheHost().Present(Framebuffer(), held_dirty, cursor);
  held_dirty = DirtyRegion{};
  presented_cursor = cursor;
  presented_once = true;
  last_present_us = now_us;
}

// Time until a changed frame may be presented; 0 when it may be now.
uint32_t PresentIfDue() {
  if (!GraphicsActive()) return kIdleWaitUs;
  held_dirty.Add(TakeDirtyRegion());
  CursorState cursor = MouseCursor();
  if (presented_once && !FrameChanged(held_dirty, cursor)) return kIdleWaitUs;
  if (presented_once && answer_polls > 0 && held_dirty.Empty()) return kIdleWaitUs;
  Host& host = TheHost();
  uint64_t now = host.NowUs();
  uint64_t interval = host.FrameIntervalUs();
  if (presented_once && now < last_present_us + interval) {
    return static_cast<uint32_t>(last_present_us + interval - now);
  }
  PresentNow(cursor, now);
  return kIdleWaitUs;
}

uint32_t WaitBound(uint32_t present_wait) {
  uint32_t wait = present_wait;
  if (DecoderWaiting(terminal_decoder)) {
    uint64_t now = TheHost().NowUs();
    uint64_t due = terminal_decoder.last_byte_us + kEscapeTimeoutUs;
    uint32_t left = due > now ? static_cast<uint32_t>(due - now) : 0;
    if (left < wait) wait = left;
  }
  return wait;
}

void CheckEscapeTimeout() {
  if (!DecoderWaiting(terminal_decoder)) return;
  PcKey keys[2];
  int n = DecodeTerminalTimeout(terminal_decoder, TheHost().NowUs(), keys);
  for (int i = 0; i < n; ++i) KeyboardPut(keys[i]);
}

}  // namespace

void Poll() {
  bool any = DrainHostEvents();
  uint32_t present_wait = PresentIfDue();
  // Right after a key was read more may follow in the buffer, one per pass of
  // the main loop: the polls of a few passes go on without waiting. A loop
  // that reads no keys still waits, whatever the buffer holds.
  bool keys_settled = KeyboardSettled();
  CountKeyboardPoll();
  bool break_fresh = break_pending && polls_since_break < kPollsPerPass;
  if (break_fresh) ++polls_since_break;
  if (!any && MouseSettled() && keys_settled && !break_fresh) {
    uint32_t wait = WaitBound(present_wait);
    HostEvent event;
    if (TheHost().WaitEvent(event, wait)) {
      TakeHostEvent(event);
      DrainHostEvents();
    }
  }
  CheckEscapeTimeout();
  if (MouseTakeQueued()) {
    answer_polls = kAnswerPolls;
  } else if (answer_polls > 0) {
    --answer_polls;
  }
  PresentIfDue();
}

void PresentLastFrame() {
  if (!GraphicsActive()) return;
  held_dirty.Add(TakeDirtyRegion());
  CursorState cursor = MouseCursor();
  if (presented_once && !FrameChanged(held_dirty, cursor)) return;
  PresentNow(cursor, TheHost().NowUs());
}

void WaitUntil(uint64_t deadline_us) {
  Host& host = TheHost();
  for (;;) {
    uint32_t present_wait = PresentIfDue();
    uint64_t now = host.NowUs();
    if (now >= deadline_us) {
      waited = true;
      wait_deadline_us = deadline_us;
      wait_ended_us = now;
      return;
    }
    uint64_t left = deadline_us - now;
    uint32_t wait = WaitBound(present_wait);
    if (left < wait) wait = static_cast<uint32_t>(left);
    HostEvent event;
    if (host.WaitEvent(event, wait)) TakeHostEvent(event);
    CheckEscapeTimeout();
  }
}

uint64_t ProgramNowUs() {
  uint64_t now = TheHost().NowUs();
  if (waited && now - wait_ended_us < kStraightAfterWaitUs) {
    return wait_deadline_us + (now - wait_ended_us);
  }
  return now;
}

bool TerminalInputEnded() {
  return terminal_ended && !DecoderWaiting(terminal_decoder);
}

bool KeysAfterTerminalEnd() {
  if (!TheHost().KeysInstead()) return false;
  terminal_ended = false;
  return true;
}

bool BreakPending() {
  return break_pending;
}

void BreakStop() {
  break_pending = false;
  static const char kCaret[] = "^C\r\n";
  TheHost().ConsoleOut(kCaret, sizeof kCaret - 1);
  throw ProgramExit{255};
}

int RunProgram(void (*program_main)()) {
  int code = 0;
  try {
    program_main();
  } catch (const ProgramExit& stop) {
    code = stop.code;
  }
  // Whatever stopped the program, no file of its stays open.
  CloseOpenHandles();
  TheHost().Shutdown(code);
  return code;
}

void ResetMachine() {
  CloseOpenHandles();
  ResetKeyboard();
  break_pending = false;
  polls_since_break = 0;
  terminal_ended = false;
  terminal_decoder = TerminalKeyDecoder{};
  last_present_us = 0;
  answer_polls = 0;
  waited = false;
  held_dirty = DirtyRegion{};
  presented_once = false;
  presented_cursor = CursorState{};
  ResetVideo();
  ResetMouseDriver();
  ResetPorts();
  ResetMemory();
}

}  // namespace platform
