#include "platform/mouse_driver.h"

#include <cstdint>

#include "platform/event_ring.h"

namespace platform {
namespace {

// Pointer and button events from the host, waiting to reach the driver.
HostEventRing<64> queue;

int16_t pointer_x = 0;
int16_t pointer_y = 0;

// Buttons in the order of function 5's BX and of the bits of function 3's BX:
// left, right, middle.
constexpr int kButtons = 3;
bool button_down[kButtons] = {false, false, false};
// Function 5 data per button, as a driver keeps it: presses since the last
// call (cleared by the call) and where the last press was.
uint16_t press_count[kButtons] = {0, 0, 0};
int16_t press_x[kButtons] = {0, 0, 0};
int16_t press_y[kButtons] = {0, 0, 0};

// The cursor shows while the counter is 0; a reset sets it to -1.
int16_t cursor_counter = -1;

// The left press last applied has not been reported by function 5 yet; the
// release behind it waits until it has been, or until kPollsHoldingRelease
// polls have passed. The longest way from the poll that takes a press to the
// next call of function 5 is four polls: the keyboard and the pointer in a
// pass of the main loop, then the pointer and the button in a push button's
// loop. Six leaves room, and a loop that never asks for the button (the About
// box away from its OK button) still gets the release soon after.
constexpr int kPollsHoldingRelease = 6;
bool press_unreported = false;
int polls_since_press = 0;

// A loop of the program reads what a poll changed only at one of its next
// polls: a main loop pass with a press on the board makes four, and a change
// taken at the last poll of a pass (the pointer onto a push button with the
// left button held) reaches the button's first test of the left button at
// the fifth. Until that many polls have gone by without a change, the driver
// is not settled and a poll does not wait for the host: a wait there would
// report the button as the next event leaves it, and the press would go
// unseen.
constexpr int kPollsToSettle = 5;
int polls_since_change = kPollsToSettle;

// A press behind a move waits until the move has settled: on the PC a hand
// presses a button some milliseconds after the pointer arrives, thousands of
// loop passes, so every loop has seen the pointer's new place first. Taken in
// one poll, a jump and a press at once would reach the loop the pointer just
// left (the About box's OK button after the box has closed), which would take
// the press as its own, and the loop the pointer went to would never see it.
int polls_since_move = kPollsToSettle;

int ButtonIndex(MouseButton button) {
  switch (button) {
    case MouseButton::Left:
      return 0;
    case MouseButton::Right:
      return 1;
    case MouseButton::Middle:
      return 2;
  }
  return 0;
}

int16_t Clamp(int16_t v, int16_t low, int16_t high) {
  return v < low ? low : v > high ? high : v;
}

void SetPosition(int16_t x, int16_t y) {
  pointer_x = Clamp(x, 0, kScreenWidth - 1);
  pointer_y = Clamp(y, 0, kScreenHeight - 1);
}

void MovePointer(int16_t x, int16_t y) {
  int16_t old_x = pointer_x;
  int16_t old_y = pointer_y;
  SetPosition(x, y);
  if (pointer_x != old_x || pointer_y != old_y) polls_since_move = 0;
}

bool IsButtonChange(const HostEvent& e) {
  return e.kind == HostEventKind::ButtonPressed || e.kind == HostEventKind::ButtonReleased ||
         e.kind == HostEventKind::FocusLost;
}

void ApplyButton(const HostEvent& e) {
  if (e.kind == HostEventKind::FocusLost) {
    // Nobody will send the release of a button held while the focus left.
    for (bool& down : button_down) down = false;
    return;
  }
  SetPosition(e.x, e.y);
  int b = ButtonIndex(e.button);
  bool down = e.kind == HostEventKind::ButtonPressed;
  if (down && !button_down[b]) {
    ++press_count[b];
    press_x[b] = pointer_x;
    press_y[b] = pointer_y;
    if (b == 0) {
      press_unreported = true;
      polls_since_press = 0;
    }
  }
  button_down[b] = down;
}

void ApplyEvent(const HostEvent& e) {
  if (IsButtonChange(e)) {
    ApplyButton(e);
  } else {
    MovePointer(e.x, e.y);
  }
}

bool ReleaseHeldBack(const HostEvent& e) {
  bool releases_left = (e.kind == HostEventKind::ButtonReleased && e.button == MouseButton::Left) ||
                       e.kind == HostEventKind::FocusLost;
  return releases_left && button_down[0] && press_unreported &&
         polls_since_press < kPollsHoldingRelease;
}

uint16_t ButtonBits() {
  return static_cast<uint16_t>((button_down[0] ? 1 : 0) | (button_down[1] ? 2 : 0) |
                               (button_down[2] ? 4 : 0));
}

}  // namespace

void MouseQueueEvent(const HostEvent& event) {
  HostEvent* last = queue.Newest();
  if (event.kind == HostEventKind::PointerMoved && last != nullptr &&
      last->kind == HostEventKind::PointerMoved) {
    // Consecutive moves collapse into the last one.
    *last = event;
    return;
  }
  if (queue.Free() == 0) {
    // Full: the oldest event is applied now rather than lost.
    ApplyEvent(*queue.Oldest());
    queue.DropOldest();
    polls_since_change = 0;
  }
  queue.Push(event);
}

bool MouseSettled() {
  return queue.Count() == 0 && polls_since_change >= kPollsToSettle;
}

bool MouseTakeQueued() {
  if (press_unreported && polls_since_press < kPollsHoldingRelease) ++polls_since_press;
  if (polls_since_move < kPollsToSettle) ++polls_since_move;
  bool changed = false;
  bool button_changed = false;
  bool press_waiting = false;
  while (queue.Count() > 0) {
    const HostEvent& e = *queue.Oldest();
    if (IsButtonChange(e)) {
      if (button_changed || ReleaseHeldBack(e)) break;
      if (e.kind == HostEventKind::ButtonPressed && polls_since_move < kPollsToSettle) {
        press_waiting = true;
        break;
      }
      button_changed = true;
    }
    ApplyEvent(e);
    queue.DropOldest();
    changed = true;
  }
  if (changed) {
    polls_since_change = 0;
  } else if (polls_since_change < kPollsToSettle) {
    ++polls_since_change;
  }
  return button_changed || press_waiting;
}

CursorState MouseCursor() {
  return CursorState{cursor_counter >= 0, pointer_x, pointer_y};
}

void MouseDriverInterrupt(Registers& regs) {
  switch (regs.ax) {
    case 0:  // reset: installed, two buttons, cursor hidden, no presses
      cursor_counter = -1;
      for (uint16_t& count : press_count) count = 0;
      regs.ax = 0xFFFF;
      regs.bx = 2;
      break;
    case 1:  // show cursor: one step back towards visible, never beyond
      if (cursor_counter < 0) ++cursor_counter;
      break;
    case 2:  // hide cursor: one step further from visible
      if (cursor_counter > INT16_MIN) --cursor_counter;
      break;
    case 3:  // position and buttons
      regs.bx = ButtonBits();
      regs.cx = static_cast<uint16_t>(pointer_x);
      regs.dx = static_cast<uint16_t>(pointer_y);
      break;
    case 5: {  // buttons, and the press data of the button in BX
      uint16_t which = regs.bx;
      regs.ax = ButtonBits();
      if (which < kButtons) {
        regs.bx = press_count[which];
        regs.cx = static_cast<uint16_t>(press_x[which]);
        regs.dx = static_cast<uint16_t>(press_y[which]);
        press_count[which] = 0;
        if (which == 0 && button_down[0]) press_unreported = false;
      } else {
        regs.bx = 0;
        regs.cx = regs.dx = 0;
      }
      break;
    }
    default:
      break;
  }
}

void ResetMouseDriver() {
  queue.Clear();
  pointer_x = pointer_y = 0;
  for (int b = 0; b < kButtons; ++b) {
    button_down[b] = false;
    press_count[b] = 0;
    press_x[b] = press_y[b] = 0;
  }
  cursor_counter = -1;
  press_unreported = false;
  polls_since_press = 0;
  polls_since_change = kPollsToSettle;
  polls_since_move = kPollsToSettle;
}

}  // namespace platform
