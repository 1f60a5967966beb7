#include "platform/mouse_driver.h"

#include "platform/dos.h"

namespace platform {
namespace {

// Pointer and button events from the host, waiting to reach the driver.
constexpr int kQueueSize = 64;
HostEvent queue[kQueueSize];
int queue_head = 0;
int queue_count = 0;

int16_t pointer_x = 0;
int16_t pointer_y = 0;
bool left_down = false;
bool right_down = false;
bool middle_down = false;
// The cursor shows while the counter is 0; a reset sets it to -1.
int16_t cursor_counter = -1;
// Function 5 data of the left button, as a driver keeps it.
uint16_t left_press_count = 0;
int16_t left_press_x = 0;
int16_t left_press_y = 0;
// The left press last applied has not been reported by function 5 yet; the
// release behind it waits until it has been, or until kPollsHoldingRelease
// polls have passed: no loop of the program goes longer between two calls of
// function 5 when it calls function 5 at all.
constexpr int kPollsHoldingRelease = 3;
bool press_unreported = false;
int polls_since_press = 0;

int16_t Clamp(int16_t v, int16_t low, int16_t high) { return v < low ? low : v > high ? high : v; }

void SetPosition(int16_t x, int16_t y) {
  pointer_x = Clamp(x, 0, kScreenWidth - 1);
  pointer_y = Clamp(y, 0, kScreenHeight - 1);
}

HostEvent& QueueAt(int i) { return queue[(queue_head + i) % kQueueSize]; }

void DropHead() {
  queue_head = (queue_head + 1) % kQueueSize;
  --queue_count;
}

bool IsButtonChange(const HostEvent& e) {
  return e.kind == HostEventKind::ButtonPressed || e.kind == HostEventKind::ButtonReleased ||
         e.kind == HostEventKind::FocusLost;
}

void ApplyButton(const HostEvent& e) {
  if (e.kind == HostEventKind::FocusLost) {
    // Nobody will send the release of a button held while the focus left.
    if (left_down) {
      left_down = false;
    }
    right_down = middle_down = false;
    return;
  }
  SetPosition(e.x, e.y);
  bool down = e.kind == HostEventKind::ButtonPressed;
  switch (e.button) {
    case MouseButton::Left:
      if (down && !left_down) {
        ++left_press_count;
        left_press_x = pointer_x;
        left_press_y = pointer_y;
        press_unreported = true;
        polls_since_press = 0;
      }
      left_down = down;
      break;
    case MouseButton::Right:
      right_down = down;
      break;
    case MouseButton::Middle:
      middle_down = down;
      break;
  }
}

bool ReleaseHeldBack(const HostEvent& e) {
  bool releases_left = (e.kind == HostEventKind::ButtonReleased && e.button == MouseButton::Left) ||
                       e.kind == HostEventKind::FocusLost;
  return releases_left && left_down && press_unreported && polls_since_press < kPollsHoldingRelease;
}

uint16_t ButtonBits() {
  return static_cast<uint16_t>((left_down ? 1 : 0) | (right_down ? 2 : 0) | (middle_down ? 4 : 0));
}

}  // namespace

void MouseQueueEvent(const HostEvent& event) {
  if (event.kind == HostEventKind::PointerMoved && queue_count > 0) {
    // Consecutive moves collapse into the last one.
    HostEvent& last = QueueAt(queue_count - 1);
    if (last.kind == HostEventKind::PointerMoved) {
      last = event;
      return;
    }
  }
  if (queue_count == kQueueSize) {
    // Full: the oldest event is applied now rather than lost, moves and all.
    HostEvent& oldest = QueueAt(0);
    if (IsButtonChange(oldest)) {
      ApplyButton(oldest);
    } else {
      SetPosition(oldest.x, oldest.y);
    }
    DropHead();
  }
  queue[(queue_head + queue_count) % kQueueSize] = event;
  ++queue_count;
}

bool MouseQueueEmpty() { return queue_count == 0; }

void MouseTakeQueued() {
  if (press_unreported) ++polls_since_press;
  bool button_changed = false;
  while (queue_count > 0) {
    HostEvent& e = QueueAt(0);
    if (!IsButtonChange(e)) {
      SetPosition(e.x, e.y);
      DropHead();
      continue;
    }
    if (button_changed || ReleaseHeldBack(e)) break;
    ApplyButton(e);
    DropHead();
    button_changed = true;
  }
}

CursorState MouseCursor() {
  return CursorState{cursor_counter >= 0 ? true : false, pointer_x, pointer_y};
}

void MouseDriverInterrupt(Registers& regs) {
  switch (regs.ax) {
    case 0:  // reset: installed, two buttons, cursor hidden
      cursor_counter = -1;
      left_press_count = 0;
      regs.ax = 0xFFFF;
      regs.bx = 2;
      break;
    case 1:  // show cursor
      if (cursor_counter < 0) ++cursor_counter;
      break;
    case 2:  // hide cursor
      --cursor_counter;
      break;
    case 3:  // position and buttons
      Poll(false);
      regs.bx = ButtonBits();
      regs.cx = static_cast<uint16_t>(pointer_x);
      regs.dx = static_cast<uint16_t>(pointer_y);
      break;
    case 5: {  // button press data
      Poll(true);
      uint16_t which = regs.bx;
      regs.ax = ButtonBits();
      if (which == 0) {
        regs.bx = left_press_count;
        regs.cx = static_cast<uint16_t>(left_press_x);
        regs.dx = static_cast<uint16_t>(left_press_y);
        left_press_count = 0;
        if (left_down) press_unreported = false;
      } else {
        regs.bx = 0;
        regs.cx = static_cast<uint16_t>(pointer_x);
        regs.dx = static_cast<uint16_t>(pointer_y);
      }
      break;
    }
    default:
      break;
  }
}

void ResetMouseDriver() {
  queue_head = queue_count = 0;
  pointer_x = pointer_y = 0;
  left_down = right_down = middle_down = false;
  cursor_counter = -1;
  left_press_count = 0;
  left_press_x = left_press_y = 0;
  press_unreported = false;
  polls_since_press = 0;
}

}  // namespace platform
