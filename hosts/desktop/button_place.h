// Where a mouse button's event is placed in the window. SDL gives a button
// the place of the last motion it saw; a button that comes with no window
// (SDL 3 under SDL 2's layer: it drops the motion of the pointer's entering,
// finds at the press that its own place, where the pointer left, is off the
// window, and lets go of the window) comes at that stale place. There the
// place the X server's events last told is taken, or else the system's
// pointer.
#pragma once

namespace hosts::desktop {

struct WindowPoint {
  int x = 0, y = 0;
};

struct ButtonPlaceFacts {
  bool press = true;         // a press, not a release
  bool names_window = true;  // the event carries the window's id
  bool motion_known = false;
  WindowPoint motion;  // the place of the last motion taken
  WindowPoint event;   // the event's own place
  // Only read for an event that names no window.
  bool told_over_window = false;  // the X server's last word: over the window
  WindowPoint told;               // at this place
  bool system_over_window = false;
  WindowPoint system;  // the system's pointer, in the window's coordinates
};

struct ButtonPlace {
  WindowPoint point;
  bool replaces_motion = false;  // the place the motions told is out of date
  // SDL's next motion with a button held is made of the press's place as
  // the X server gives it with the press, not a motion of the pointer, and
  // is not taken: Xwayland 24 moves its pointer at a press after an entering
  // by the entering's relative motion once more, and keeps it there until
  // the pointer moves (the system's pointer is wrong as well).
  bool skip_press_motion = false;
};

ButtonPlace PlaceButton(const ButtonPlaceFacts& facts);

}  // namespace hosts::desktop
